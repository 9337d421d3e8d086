# The Debian package, made by CPack: glacitype_<version>_amd64.deb, its
# dependencies found by dpkg-shlibdeps from the libraries the program links,
# and those named below.
# Configure with -DCMAKE_INSTALL_PREFIX=/usr for it (scripts/package does).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glacitype)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transceiver for a very slow Hellschreiber text mode")
set(CPACK_PACKAGE_DESCRIPTION
    "Glacitype sends and receives a very slow Hellschreiber text mode for\n"
    "weak-signal work on the amateur bands. It listens through the sound card,\n"
    "shows a narrow waterfall and a ten-band Hell picture read by eye, sends\n"
    "typed text, text files and CQ calls with a Morse identification, keys the\n"
    "transmitter through a serial port's RTS and DTR lines, records and shows\n"
    "the receive spectrum, and runs scheduled recordings and beacons. The\n"
    "unattended station runs with no window as a systemd user service.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "The Glacitype developers <glacitype@users.noreply.github.com>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the window is designed in, and Hamlib, which the program loads
# when a rig is used rather than links (dpkg-shlibdeps does not see it).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libhamlib4 (>= 4.5)")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)

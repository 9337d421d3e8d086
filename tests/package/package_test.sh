#!/usr/bin/env bash
# The Debian package made from this build tree: its name and contents, its
# metainfo, desktop entry and unit file, lintian with no error (warnings
# listed), and the program installed from it into a scratch root runs.
#   package_test.sh BUILD_DIR
set -euo pipefail
build="$1"
if ! command -v dpkg-deb >/dev/null; then
  echo "dpkg-deb is not installed: the package test is skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
umask 022

version="$("$build/src/app/glacitype" --version | awk '{ print $2 }')"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb="$work/out/glacitype_${version}_amd64.deb"
[ -f "$deb" ] || { echo "no $deb"; ls "$work/out"; exit 1; }
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "depends: $(dpkg-deb -f "$deb" Depends)"

dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/glacitype /usr/libexec/glacitype/glacitype /usr/share/applications/glacitype.desktop \
            /usr/share/icons/hicolor/scalable/apps/glacitype.svg \
            /usr/share/icons/hicolor/48x48/apps/glacitype.png \
            /usr/share/icons/hicolor/128x128/apps/glacitype.png \
            /usr/share/metainfo/io.github.glacitype.Glacitype.metainfo.xml \
            /usr/share/man/man1/glacitype.1.gz /usr/lib/systemd/user/glacitype-station.service \
            /usr/share/doc/glacitype/copyright /usr/share/doc/glacitype/changelog.gz; do
  grep -qx "$path" "$work/contents" || { echo "missing from the package: $path"; cat "$work/contents"; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6" || { echo "Depends lacks the Qt libraries"; exit 1; }
# Hamlib is needed whether or not dpkg-shlibdeps sees the program link it.
dpkg-deb -f "$deb" Depends | grep -q "libhamlib4" || { echo "Depends lacks Hamlib"; exit 1; }

root="$work/root"
dpkg-deb -x "$deb" "$root"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.glacitype.Glacitype.metainfo.xml"
desktop-file-validate "$root/usr/share/applications/glacitype.desktop"
grep -qx "ExecStart=/usr/bin/glacitype station" "$root/usr/lib/systemd/user/glacitype-station.service" \
  || { echo "the unit does not start the installed program"; exit 1; }
for png in 48 128; do
  file "$root/usr/share/icons/hicolor/${png}x${png}/apps/glacitype.png" | grep -q "PNG image data, $png x $png" \
    || { echo "the $png px icon is not a $png x $png PNG"; exit 1; }
done
zcat "$root/usr/share/man/man1/glacitype.1.gz" >"$work/glacitype.1"
for text in "glacitype send" "glacitype grab" "glacitype station" "ORVGLAC.INI" "glacitype.conf" "RTS" "\-\-rx\-file"; do
  grep -qF -- "$text" "$work/glacitype.1" || { echo "the manual page lacks $text"; exit 1; }
done

lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
if grep -q '^E:' "$work/lintian"; then
  echo "lintian errors:"; cat "$work/lintian"; exit 1
fi
echo "lintian warnings: $(grep -c '^W:' "$work/lintian" || true)"
grep '^W:' "$work/lintian" || true

# The installed program, run from the scratch root.
[ "$("$root/usr/bin/glacitype" --version)" = "glacitype $version" ] || { echo "wrong --version"; exit 1; }
"$root/usr/bin/glacitype" send --text "CQ" -o "$work/cq.wav"
head -c 4 "$work/cq.wav" | grep -q RIFF && [ "$(stat -c %s "$work/cq.wav")" -gt 44 ] \
  || { echo "send wrote no WAV file"; exit 1; }
echo "installed glacitype --version and send: ok"

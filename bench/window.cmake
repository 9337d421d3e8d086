# Start-up to the window shown, on an X display.
pkg_check_modules(XCB IMPORTED_TARGET xcb)
if(XCB_FOUND)
  add_executable(window_startup_bench ${CMAKE_CURRENT_LIST_DIR}/window_startup_bench.cpp)
  target_link_libraries(window_startup_bench PRIVATE PkgConfig::XCB)
else()
  message(STATUS "xcb not found: window_startup_bench is not built")
endif()

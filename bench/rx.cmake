# The receive step per block, beside the same step on FFTW's transform as a
# yardstick, and the analyse subcommand over a full recording's length.
pkg_check_modules(FFTW3F IMPORTED_TARGET fftw3f)
if(FFTW3F_FOUND)
  add_executable(receive_step_bench ${CMAKE_CURRENT_LIST_DIR}/receive_step_bench.cpp)
  target_link_libraries(receive_step_bench PRIVATE glacitype_rx glacitype_cli glacitype_wave
    benchmark::benchmark PkgConfig::FFTW3F)
else()
  message(STATUS "fftw3f not found: receive_step_bench is not built")
endif()

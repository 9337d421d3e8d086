# The grab subcommand over a 45-minute WAV.
add_executable(grab_bench ${CMAKE_CURRENT_LIST_DIR}/grab_bench.cpp)
target_link_libraries(grab_bench PRIVATE glacitype_cli_qt benchmark::benchmark)

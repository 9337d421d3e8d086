# The recording viewer's two pictures of a full recording.
add_executable(viewer_bench ${CMAKE_CURRENT_LIST_DIR}/viewer_bench.cpp)
target_link_libraries(viewer_bench PRIVATE glacitype_recording benchmark::benchmark)

# Taking one character out of the transmit box, as the refill does once a
# block, over texts of one long line up to the 1 MiB that "&Send File" loads.
add_executable(transmit_box_bench ${CMAKE_CURRENT_LIST_DIR}/transmit_box_bench.cpp)
target_include_directories(transmit_box_bench PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(transmit_box_bench PRIVATE glacitype_appcore benchmark::benchmark)

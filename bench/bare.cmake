# A bare Qt window, the yardstick for the program's start-up: Qt Widgets only, none of Pelumo's
# libraries, so its time is what Qt alone costs.
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets)

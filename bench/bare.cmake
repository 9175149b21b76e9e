# A bare Qt window, the yardstick for the program's start-up: Qt Widgets only, none of Pelumo's
# libraries, so its time is what Qt alone costs. The second one has the program's menu bar, the
# third links libmpv as well.
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare/bare_window.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets)

add_executable(bench_bare_window_menus ${CMAKE_CURRENT_LIST_DIR}/bare/bare_window.cpp)
target_compile_definitions(bench_bare_window_menus PRIVATE PELUMO_BARE_WITH_MENUS)
target_link_libraries(bench_bare_window_menus PRIVATE Qt6::Widgets)

if(TARGET PkgConfig::MPV)
    add_executable(bench_bare_window_mpv ${CMAKE_CURRENT_LIST_DIR}/bare/bare_window.cpp)
    target_compile_definitions(bench_bare_window_mpv PRIVATE PELUMO_BARE_WITH_MPV)
    target_link_libraries(bench_bare_window_mpv PRIVATE Qt6::Widgets PkgConfig::MPV)
endif()

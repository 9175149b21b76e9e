# Tests of the Qt binding and of the program's own Qt side (src/app) on the offscreen platform.
file(GLOB PELUMO_QT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/qt/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/*_test.cpp)
if(PELUMO_QT_TESTS)
    # One application object for the whole run: the tests have their own main.
    find_package(Qt6 REQUIRED COMPONENTS Test)
    add_executable(qt_tests ${PELUMO_QT_TESTS}
        ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/qt/qt_test_main.cpp)
    target_link_libraries(qt_tests PRIVATE pelumo_app pelumo_test_support Qt6::Test GTest::gtest)
    pelumo_isolate_tests(qt_tests)
    gtest_discover_tests(qt_tests DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS qt ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT ${PELUMO_TEST_TIMEOUT})
    # The font list is read once a process, so the font check runs in a program of its own,
    # against fonts the test chooses.
    add_executable(font_probe ${CMAKE_CURRENT_SOURCE_DIR}/toolkit/qt/font_probe_main.cpp)
    target_link_libraries(font_probe PRIVATE pelumo_qt)
    add_dependencies(qt_tests font_probe)
    target_compile_definitions(qt_tests PRIVATE PELUMO_FONT_PROBE="$<TARGET_FILE:font_probe>")
endif()

# Tests of the real engine with null outputs on tiny media.
# The program's main window on the real engine (tests/app/engine) runs with them.
file(GLOB PELUMO_ENGINE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/player/mpv/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/app/engine/*_test.cpp)
if(PELUMO_ENGINE_TESTS AND TARGET pelumo_mpv)
    # Its own main: the player is a widget and needs one application object for the whole run.
    add_executable(engine_tests ${PELUMO_ENGINE_TESTS}
        ${CMAKE_CURRENT_SOURCE_DIR}/player/mpv/engine_main.cpp)
    target_link_libraries(engine_tests PRIVATE pelumo_mpv pelumo_app pelumo_test_support GTest::gtest)
    target_compile_definitions(engine_tests PRIVATE
        PELUMO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
    pelumo_isolate_tests(engine_tests)
    gtest_discover_tests(engine_tests DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS engine ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT ${PELUMO_TEST_TIMEOUT})
endif()

# Screen tests: the real program under Xvfb, driven as a user would. Each has its own X server,
# window manager, HOME and bus, so they run side by side; a lock keeps apart only the tests that
# share something beyond their own folders.
file(GLOB PELUMO_SCREEN_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/screen/test_*.py)
foreach(test ${PELUMO_SCREEN_TESTS})
    get_filename_component(name ${test} NAME_WE)
    add_test(NAME screen.${name}
        COMMAND ${PELUMO_TEST_LAUNCHER} ${Python3_EXECUTABLE} ${test}
                --program $<TARGET_FILE:pelumo> --out ${CMAKE_CURRENT_BINARY_DIR}/screen)
    # 77: the test cannot run here (no X server tools, no window manager, program not built).
    # Each starts servers and programs of its own, under the sanitizers too: twice the time.
    math(EXPR timeout "2 * ${PELUMO_TEST_TIMEOUT}")
    set_tests_properties(screen.${name} PROPERTIES LABELS screen TIMEOUT ${timeout}
        SKIP_RETURN_CODE 77)
endforeach()
# It makes a system user and plants folders under that user's fixed names in the shared /tmp (it
# also takes a lock of the machine's own there, against other build trees running it).
if(TEST screen.test_runtime_folder)
    set_tests_properties(screen.test_runtime_folder PROPERTIES RESOURCE_LOCK system_users)
endif()
# Both install the build's own tree, which writes its install manifest into the build folder.
foreach(name test_install test_package)
    if(TEST screen.${name})
        set_tests_properties(screen.${name} PROPERTIES RESOURCE_LOCK build_install)
    endif()
endforeach()

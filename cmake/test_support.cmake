# The harness the behaviour tests and the benchmarks share (tests/support/: the virtual clock, the
# scripted desktop, the snapshots with their Google Test printers). Made here rather than in
# tests/, so that the benchmarks build without the tests.
find_package(GTest REQUIRED)
file(GLOB PELUMO_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(pelumo_test_support STATIC ${PELUMO_SUPPORT_SOURCES})
target_link_libraries(pelumo_test_support PUBLIC pelumo_core GTest::gtest GTest::gmock)
target_include_directories(pelumo_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)

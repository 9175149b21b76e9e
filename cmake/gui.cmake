# The Qt binding, the real player and the program.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MPV IMPORTED_TARGET mpv)
pkg_check_modules(FLUIDSYNTH IMPORTED_TARGET fluidsynth)

set(CMAKE_AUTOMOC ON)

file(GLOB PELUMO_QT_SOURCES CONFIGURE_DEPENDS src/toolkit/qt/*.cpp src/toolkit/qt/*.h)
add_library(pelumo_qt STATIC ${PELUMO_QT_SOURCES} ${CMAKE_SOURCE_DIR}/src/toolkit/failure.h)
set_target_properties(pelumo_qt PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(pelumo_qt PUBLIC pelumo_core Qt6::Widgets)

file(GLOB PELUMO_MPV_SOURCES CONFIGURE_DEPENDS src/player/mpv/*.cpp src/player/mpv/*.h)
if(PELUMO_MPV_SOURCES)
    add_library(pelumo_mpv STATIC ${PELUMO_MPV_SOURCES})
    target_link_libraries(pelumo_mpv PUBLIC pelumo_qt PkgConfig::MPV PkgConfig::FLUIDSYNTH)
endif()

file(GLOB PELUMO_APP_SOURCES CONFIGURE_DEPENDS src/app/*.cpp src/app/*.h)
if(PELUMO_APP_SOURCES)
    add_executable(pelumo ${PELUMO_APP_SOURCES})
    target_link_libraries(pelumo PRIVATE pelumo_qt)
    if(TARGET pelumo_mpv)
        target_link_libraries(pelumo PRIVATE pelumo_mpv)
        target_compile_definitions(pelumo PRIVATE PELUMO_HAVE_MPV)
    endif()
    install(TARGETS pelumo RUNTIME DESTINATION bin)
endif()

# Forwarding of later starts and the session-bus services.
include(${CMAKE_SOURCE_DIR}/cmake/desktop.cmake)

include(${CMAKE_SOURCE_DIR}/cmake/install.cmake)

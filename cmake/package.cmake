# The Debian package (cpack -G DEB; the package preset configures, builds and packs in one go:
# cmake --workflow --preset package). Include after the install rules.
#
# The package installs under the build's own prefix, since the program knows its install folder
# from it (cmake/install.cmake): a Debian package is built with CMAKE_INSTALL_PREFIX=/usr.

# The Debian package that ships a library the program opens at run time: the owner of the file the
# loader would open ('soname', beside the development link 'library'), or by Debian's naming rule
# (libmpv.so.2: libmpv2; libfoo2.so.1: libfoo2-1) where dpkg does not know the file.
function(pelumo_debian_package out library soname)
    set(package "")
    find_program(PELUMO_DPKG_QUERY dpkg-query)
    if(PELUMO_DPKG_QUERY AND library)
        get_filename_component(folder "${library}" DIRECTORY)
        execute_process(COMMAND ${PELUMO_DPKG_QUERY} -S "${folder}/${soname}"
            OUTPUT_VARIABLE owner ERROR_QUIET RESULT_VARIABLE failed)
        if(NOT failed AND owner MATCHES "^([^:, ]+)")
            set(package "${CMAKE_MATCH_1}")
        endif()
    endif()
    if(NOT package AND soname MATCHES "^(lib.+)\\.so\\.([0-9]+)$")
        set(stem "${CMAKE_MATCH_1}")
        set(number "${CMAKE_MATCH_2}")
        if(stem MATCHES "[0-9]$")
            set(package "${stem}-${number}")
        else()
            set(package "${stem}${number}")
        endif()
        string(TOLOWER "${package}" package)
        string(REPLACE "_" "-" package "${package}")
    endif()
    set(${out} "${package}" PARENT_SCOPE)
endfunction()

# The program links neither libmpv nor FluidSynth (src/player/mpv/engine_library.h), so
# dpkg-shlibdeps cannot see them: the package names them itself, with the oldest release that
# has the library the program opens. libmpv.so.2 (client API 2.0, which gui.cmake asks for) came
# with mpv 0.35.0, libfluidsynth.so.3 with FluidSynth 2.2.0; every entry point the program opens
# is older than either, by Debian's symbols files of libmpv2 and libfluidsynth3.
set(PELUMO_MPV_MINIMUM 0.35.0)
set(PELUMO_FLUIDSYNTH_MINIMUM 2.2.0)
set(PELUMO_ENGINE_PACKAGES "" CACHE STRING
    "Debian packages of the engine libraries opened at run time (found with dpkg when empty)")
set(engine_packages "${PELUMO_ENGINE_PACKAGES}")
if(NOT engine_packages AND PELUMO_MPV_LIBRARY AND PELUMO_FLUIDSYNTH_LIBRARY)
    list(GET MPV_LINK_LIBRARIES 0 mpv_path)
    list(GET FLUIDSYNTH_LINK_LIBRARIES 0 synth_path)
    pelumo_debian_package(mpv_package "${mpv_path}" "${PELUMO_MPV_LIBRARY}")
    pelumo_debian_package(synth_package "${synth_path}" "${PELUMO_FLUIDSYNTH_LIBRARY}")
    string(CONCAT engine_packages "${mpv_package} (>= ${PELUMO_MPV_MINIMUM}), "
                                  "${synth_package} (>= ${PELUMO_FLUIDSYNTH_MINIMUM})")
endif()
message(STATUS "Package depends on the engine's: ${engine_packages}")

# The package's version and its history come from data/changelog, Debian's changelog of the
# package: its latest entry is this version with the package's own revision after the dash.
file(STRINGS ${CMAKE_SOURCE_DIR}/data/changelog PELUMO_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT PELUMO_CHANGELOG_TOP MATCHES "^pelumo \\(([^)-]+)-([^)]+)\\) ")
    message(FATAL_ERROR "data/changelog does not begin with an entry 'pelumo (VERSION-REVISION)'")
endif()
set(PELUMO_PACKAGE_REVISION "${CMAKE_MATCH_2}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "data/changelog's latest entry is ${CMAKE_MATCH_1}, the project "
                        "${PROJECT_VERSION}: add an entry for ${PROJECT_VERSION}")
endif()

# Debian's documents of the package: the machine-readable copyright file and the changelog,
# compressed without a name or time stamp as the manual page is.
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(PELUMO_GZIP)
    set(PELUMO_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.Debian.gz)
    add_custom_command(OUTPUT ${PELUMO_CHANGELOG}
        COMMAND ${PELUMO_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${PELUMO_CHANGELOG}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
        COMMENT "Compressing the package's changelog")
    add_custom_target(pelumo_changelog ALL DEPENDS ${PELUMO_CHANGELOG})
    install(FILES ${PELUMO_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
    install(FILES ${CMAKE_SOURCE_DIR}/data/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME changelog.Debian)
endif()

# The one lintian tag that does not apply to a package made outside Debian's archive.
install(FILES ${CMAKE_SOURCE_DIR}/data/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelumo)

# A stripped install also drops the compiler's version notes, as Debian's dh_strip does.
if(TARGET pelumo AND CMAKE_STRIP)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pelumo\")
        endif()")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelumo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELUMO_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/pelumo/pelumo")
set(CPACK_PACKAGE_VENDOR "Pelumo developers")
set(CPACK_PACKAGE_CONTACT "Pelumo developers <maintainers@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small media player with a playlist and a Japanese interface")
# The long description, wrapped as Debian's control files want it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pelumo plays music and videos from a playlist: the video on the left, the\n"
    "list on the right. Lists come from .m3u files or from files dropped on the\n"
    "window; a track plays when selected and the next follows by itself, in\n"
    "order or at random. The window can hide the control bar and the list, stay\n"
    "on top, go full screen and fit itself to the video, and a tray icon turns\n"
    "like a disc while music plays.\n"
    "\n"
    "It plays wav, mp3, MIDI, avi, mpg and mpeg files through libmpv and\n"
    "FluidSynth. Its menus and messages are in Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the linker found (Qt and the C++ run time), from dpkg-shlibdeps (dpkg-dev), after the
# engine's packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${engine_packages}")
# Japanese captions need a CJK font, MIDI files a General MIDI sound font; Qt's Wayland platform,
# and Qt's Japanese translation (the standard buttons of boxes, the file dialogs, the text fields'
# menus), without which those texts stay English.
string(CONCAT CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-noto-cjk | fonts-ipafont-gothic, "
    "timgm6mb-soundfont | fluid-soundfont-gm | musescore-general-soundfont, "
    "qt6-wayland, qt6-translations-l10n")

include(CPack)

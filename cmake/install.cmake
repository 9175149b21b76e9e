# Install layout (GNUInstallDirs): the program in bin, its desktop entry in share/applications, the
# disc icon in the hicolor theme, the AppStream metainfo in share/metainfo and the manual page in
# man1. Nothing else is installed for it.
include(GNUInstallDirs)

if(TARGET pelumo)
    install(TARGETS pelumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The program knows the folder it is installed in: run from there, it keeps set.ini and Plist.m3u
# in the per-user configuration folder even where it could write beside itself (as root). A copy
# installed elsewhere (cmake --install --prefix) is a copy like any other.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/toolkit/qt/qt_paths.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS PELUMO_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}")

# The desktop entry and the AppStream component share the program's id, which the program gives
# as its desktop file name (the Wayland app id, the MPRIS desktop entry).
install(FILES ${PELUMO_DESKTOP_ENTRY}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/io.github.pelumo.Pelumo.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/pelumo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/scalable/apps/pelumo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page, compressed as Debian keeps them (-n: no name or time stamp in the header, so
# that the same page makes the same bytes).
find_program(PELUMO_GZIP gzip)
if(PELUMO_GZIP)
    set(PELUMO_MAN_PAGE ${CMAKE_BINARY_DIR}/pelumo.1.gz)
    add_custom_command(OUTPUT ${PELUMO_MAN_PAGE}
        COMMAND ${PELUMO_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/data/pelumo.1 > ${PELUMO_MAN_PAGE}
        DEPENDS ${CMAKE_SOURCE_DIR}/data/pelumo.1
        COMMENT "Compressing the manual page")
    add_custom_target(pelumo_man_page ALL DEPENDS ${PELUMO_MAN_PAGE})
else()
    set(PELUMO_MAN_PAGE ${CMAKE_SOURCE_DIR}/data/pelumo.1)
endif()
install(FILES ${PELUMO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

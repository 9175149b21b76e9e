# Install layout: the program in bin, its desktop entry in share/applications and the disc icon in
# the hicolor theme. An installed program's folder is not writable, so it keeps set.ini and
# Plist.m3u in the per-user configuration folder; nothing else is installed for it.
include(GNUInstallDirs)

if(TARGET pelumo)
    install(TARGETS pelumo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${CMAKE_SOURCE_DIR}/data/pelumo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/${size}x${size}/apps/pelumo.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/hicolor/scalable/apps/pelumo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

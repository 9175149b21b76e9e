# Desktop integration: a second start hands its files to the running instance over a local
# socket (QtNetwork, in the Qt binding); the tray asks the session bus whether it shows as a
# StatusNotifierItem (QtDBus, in the Qt binding); the program offers its controls on the session
# bus and holds off the screensaver. Include after the targets of gui.cmake exist.
find_package(Qt6 REQUIRED COMPONENTS Network DBus)
target_link_libraries(pelumo_qt PUBLIC Qt6::Network Qt6::DBus)
if(TARGET pelumo_app)
    target_link_libraries(pelumo_app PUBLIC Qt6::DBus)
endif()

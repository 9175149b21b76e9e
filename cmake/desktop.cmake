# Desktop integration: a second start hands its files to the running instance over a local
# socket (QtNetwork, in the Qt binding), and the program offers its controls on the session bus
# and holds off the screensaver (QtDBus, in the program only). Include after the targets of
# gui.cmake exist.
find_package(Qt6 REQUIRED COMPONENTS Network DBus)
target_link_libraries(pelumo_qt PUBLIC Qt6::Network)
if(TARGET pelumo)
    target_link_libraries(pelumo PRIVATE Qt6::DBus)
endif()

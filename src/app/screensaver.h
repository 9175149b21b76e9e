#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>
#include <string>

#include "player/media_player.h"
#include "toolkit/form.h"

namespace app {

// True for the files whose picture is watched: the video extensions of the track start (mpg,
// mpeg, avi, after lower-casing), taken from the text after the last dot of the file name.
bool isVideoFile(const std::string& path);

// Whether the screensaver is to be held off: a video plays while the window is on screen
// (normal, maximized, or with the player in full screen). A window minimized into the tray, a
// pause, a stop, an end and audio alone release it.
bool screensaverHeld(player::PlayState playState, const std::string& fileName,
                     toolkit::WindowState windowState, bool windowVisible);

// The freedesktop ScreenSaver inhibit on the session bus. Calls go out without blocking the
// window; a cookie that arrives after the hold was dropped is given back at once. A bus without
// the service leaves nothing held and says nothing.
class ScreenSaverInhibitor : public QObject {
    Q_OBJECT
public:
    explicit ScreenSaverInhibitor(QDBusConnection bus, QObject* parent = nullptr);
    // Gives a held cookie back before the connection goes.
    ~ScreenSaverInhibitor() override;

    void setHeld(bool held);
    // Gives a held cookie back and waits briefly for the call to go out (the program is ending).
    void release();

private:
    void inhibit();
    void uninhibit(bool wait);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};

} // namespace app

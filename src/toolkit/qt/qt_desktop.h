#pragma once

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "toolkit/qt/qt_clock.h"
#include "toolkit/services.h"

namespace toolkit::qt {

// The desktop services on Qt Widgets. Every modal call runs through the clock's runModal, so the
// toolkit timers tick while it is open.
class QtDesktop : public Desktop {
public:
    explicit QtDesktop(QtClock& clock);
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    MsgAnswer messageBox(const MessageBoxSpec& request) override;
    FileDialogResult openFileDialog(const FileDialogSpec& request) override;
    FileDialogResult saveFileDialog(const FileDialogSpec& request) override;
    void setTopmost(std::int32_t windowHandle, bool topmost) override;
    std::optional<ScreenArea> availableArea(std::int32_t windowHandle) override;
    void popupMenu(MenuItem& menu) override;
    bool trayNotify(TrayRequest request, const TrayIconState& icon) override;
    bool trayAvailable() override;
    void yieldEvents() override;
    void endProgram() override;
    bool previousInstance() override;
    void reportProblem(const std::string& text) override;

    // The windows the z-order call can reach, by handle: what puts that window on top or
    // releases it (the form binding registers itself).
    void registerWindow(std::int32_t handle, QWidget* window, std::function<void(bool)> topmost);
    void unregisterWindow(std::int32_t handle);

    // The picture behind a picture handle (a null icon for an unknown handle).
    QIcon pictureIcon(Picture picture) const;

    // The popup that the tray's right click opens (the program's own model of it). Where the tray
    // is a StatusNotifierItem, it is also the menu the item offers on the session bus, for the
    // host to show itself. Null takes the model away: the offered menu then runs nothing.
    void setTrayMenu(MenuItem* menu);

    // A press on the tray icon: the left button or the right one.
    std::function<void(TrayClick)> onTrayClick;
    // The single-instance test; without it no other instance is seen.
    std::function<bool()> previousInstanceCheck;
    // Whether the tray shows as a StatusNotifierItem rather than in an XEmbed notification area;
    // without it, the test Qt makes for itself (see statusNotifierHost()).
    std::function<bool()> statusNotifierCheck;

    bool ended() const { return ended_; }
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }

    // The modal dialogs' window: the main window when it shows.
    QWidget* dialogParent() const;

private:
    struct Window {
        QPointer<QWidget> widget;
        std::function<void(bool)> topmost;
    };
    FileDialogResult fileDialog(const FileDialogSpec& request, bool save);
    void trayClicked(TrayClick click);
    void offerTrayMenu();
    void refreshTrayMenu();

    QtClock& clock_;
    std::map<std::int32_t, Window> windows_;
    MenuItem* trayMenu_ = nullptr;
    // The menu offered with a StatusNotifierItem, and which model item each action stands for.
    // Qt's tray keeps a pointer into it, so it goes only after the tray has gone.
    std::unique_ptr<QMenu> offeredMenu_;
    std::map<QAction*, MenuItem*> offeredItems_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool statusNotifier_ = false;
    Picture trayPicture_ = Picture::None;
    bool ended_ = false;
};

// Whether Qt makes its tray icons StatusNotifierItems: on X11 and Wayland, where the session bus
// has a StatusNotifierWatcher with a host registered. Asked once, at the first call, as Qt asks
// once per process.
bool statusNotifierHost();

// The name filter Qt shows for a description/pattern pair ("ﾌﾟﾚｲﾘｽﾄ(*.m3u)", "*.m3u").
QString nameFilter(const FileFilter& f);

} // namespace toolkit::qt

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QKeyEvent;
class QWindow;

namespace player::mpv {

// The full-screen display: a window of its own that takes the picture and the control bar while
// the display size is full screen. The bar lies over the bottom of the picture: it shows when the
// pointer moves (or a button or the wheel is used) and hides again hideAfterMs later without
// movement, while the pointer is not over it and no menu or drag of its is open, or at once when
// the pointer leaves the window; the pointer is hidden while the bar is. The bar sits in a native
// window of its own above the picture, so that it shows over a picture that is a native window
// itself (the OpenGL picture, the software one that the X server draws).
//
// Every key goes to 'key' first, whatever has the focus; Esc that it leaves, and the window
// manager's close, ask to leave full screen ('leave'); the window itself stays for later. A
// right-click on the picture opens the player's menu ('menu', at the pointer).
class FullScreenWindow : public QObject {
    Q_OBJECT
public:
    static constexpr int hideAfterMs = 2000;

    struct Callbacks {
        std::function<void()> leave;
        std::function<void(const QPoint& globalPos)> menu;
        std::function<bool(const QKeyEvent& key)> key;
    };
    explicit FullScreenWindow(Callbacks callbacks);
    ~FullScreenWindow() override;

    // Moves 'picture' and 'bar' into the window and shows it full screen, with the focus; the bar
    // hidden until the pointer moves.
    void show(QWidget* picture, QWidget* bar);
    // The picture that takes the place of the one held (which its owner then deletes).
    void holdPicture(QWidget* picture);
    // Gives the picture and the bar back to 'owner', the picture shown there; the window stays up
    // until hide().
    void giveBack(QWidget* owner);
    void hide();
    // Whether the window holds the picture now.
    bool holdsPicture() const;
    // Whether the bar shows over the picture now.
    bool barShown() const { return barShown_; }
    QWidget* window() const { return window_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a window of the application is this window or one inside it (a native picture).
    bool isOurs(QObject* object) const;
    void pointerUsed();
    void showBar();
    void hideBar();
    void hideWhenIdle();
    void placeBar();

    std::unique_ptr<QWidget> window_;
    QWidget* overlay_; // the bar's native window, a child of window_
    QPointer<QWidget> picture_;
    QPointer<QWidget> bar_;
    Callbacks callbacks_;
    QTimer hideTimer_;
    QPoint lastPointer_;
    bool barShown_ = false;
};

} // namespace player::mpv

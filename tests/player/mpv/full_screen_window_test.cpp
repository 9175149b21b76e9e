// The full-screen window on its own: what it does with the picture, the bar, the pointer and the
// keys, on the offscreen platform, with events sent as the platform sends them (to the window).
#include "player/mpv/full_screen_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QWindow>
#include <chrono>
#include <vector>

#include "player/mpv/engine_support.h"

namespace player::mpv {
namespace {

using namespace std::chrono_literals;
using testing::waitFor;

// Holds the window under test with a picture and a bar that first belong to another widget, and
// records what the window reports back. The window is declared last because its callbacks use the
// counters and flags above it: it is built after them and destroyed before them.
struct FullScreen : ::testing::Test {
    QWidget owner;
    QWidget* picture = new QWidget(&owner);
    QWidget* bar = new QWidget(&owner);
    QSlider* slider = new QSlider(Qt::Horizontal, bar);
    std::vector<int> keys;
    int leaves = 0;
    bool useKeys = true;
    FullScreenWindow window{{[this] { ++leaves; }, [](const QPoint&) {},
                             [this](const QKeyEvent& key) {
                                 keys.push_back(key.key());
                                 // True means the program used the key. Escape is reported as
                                 // unused whatever useKeys says, so the window's own handling of
                                 // it can be seen.
                                 return useKeys && key.key() != Qt::Key_Escape;
                             }}};

    void SetUp() override {
        bar->setMinimumHeight(30);
        slider->setGeometry(0, 0, 100, 30);
        // The pointer's place is fixed before the window opens, so a test knows which position
        // counts as no move.
        QCursor::setPos(10, 10);
        window.show(picture, bar);
        // Showing is asynchronous, and keyboard focus only takes effect in an active window, so no
        // test starts before activation.
        ASSERT_TRUE(waitFor([&] { return window.window()->isActiveWindow(); }, 2s));
    }
    QWindow* handle() { return window.window()->windowHandle(); }
    // Moves the real cursor as well as sending the event, so that code reading either one sees the
    // same place. The event goes to the native window handle, and Qt passes it on to the widget
    // underneath, as with real input.
    void moveTo(QPoint at) {
        QCursor::setPos(at);
        QMouseEvent move(QEvent::MouseMove, window.window()->mapFromGlobal(at), at, Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle(), &move);
    }
    bool pointerHidden() { return window.window()->cursor().shape() == Qt::BlankCursor; }
    // The overlay the bar lies in: its parent, over the bottom of the window.
    QWidget* overlay() { return bar->parentWidget(); }
};

TEST_F(FullScreen, TheWindowTakesThePictureAndTheBarWithThePointerAndTheBarHidden) {
    EXPECT_TRUE(window.window()->isFullScreen());
    EXPECT_TRUE(window.holdsPicture());
    EXPECT_EQ(picture->parentWidget(), window.window());
    ASSERT_NE(overlay(), nullptr);
    EXPECT_EQ(overlay()->parentWidget(), window.window());
    EXPECT_TRUE(overlay()->testAttribute(Qt::WA_NativeWindow)) << "above a native picture";
    EXPECT_EQ(overlay()->geometry().bottom(), window.window()->rect().bottom());
    EXPECT_EQ(overlay()->width(), window.window()->width());
    EXPECT_FALSE(window.barShown());
    EXPECT_FALSE(overlay()->isVisible());
    EXPECT_TRUE(pointerHidden());

    window.giveBack(&owner);
    EXPECT_EQ(picture->parentWidget(), &owner);
    EXPECT_EQ(bar->parentWidget(), &owner);
    EXPECT_FALSE(window.holdsPicture());
    EXPECT_FALSE(pointerHidden()) << "the pointer back";
}

// The bar has to stay for at least 1.5 s after a move and be gone within 4 s, which leaves room
// for a slow machine without fixing the exact delay.
TEST_F(FullScreen, AMoveShowsTheBarAndThePointerAndStillnessHidesThemAgain) {
    moveTo({10, 10});
    EXPECT_FALSE(window.barShown()) << "no move: the pointer stands where it stood";
    moveTo({200, 200});
    EXPECT_TRUE(window.barShown());
    EXPECT_TRUE(overlay()->isVisible());
    EXPECT_FALSE(pointerHidden());
    const auto shown = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor([&] { return !window.barShown(); }, 4s));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, 1500ms) << "not at once";
    EXPECT_TRUE(pointerHidden());
    EXPECT_FALSE(overlay()->isVisible());

    // A press or the wheel shows it as well.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 200), QPointF(200, 200),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle(), &press);
    EXPECT_TRUE(window.barShown());
}

TEST_F(FullScreen, ThePointerOnTheBarKeepsItAndTheFocusLeavesItWhenItHides) {
    moveTo({200, 200});
    ASSERT_TRUE(window.barShown());
    slider->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), slider);
    const QPoint onBar = overlay()->mapToGlobal(overlay()->rect().center());
    moveTo(onBar);
    // waitFor returns false only once the full 3 s have passed with the bar still shown, so this
    // line always takes that long when it succeeds.
    EXPECT_FALSE(waitFor([&] { return !window.barShown(); }, 3s)) << "kept while on it";
    // Leaving the bar lets the hiding go ahead again; the focus is checked only after that.
    moveTo({200, 200});
    EXPECT_TRUE(waitFor([&] { return !window.barShown(); }, 4s));
    EXPECT_NE(QApplication::focusWidget(), slider) << "no key goes to a hidden slider";
}

TEST_F(FullScreen, EveryKeyGoesToTheProgramFirstAndEscLeavesWhenItIsNotUsed) {
    slider->setFocus();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_F11, Qt::Key_Escape}) {
        // Sent to the window handle while the slider has the focus, so a key the window did not
        // catch first would end up at the slider.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(handle(), &press);
    }
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Space, Qt::Key_Right, Qt::Key_F11, Qt::Key_Escape}));
    // A focused horizontal slider would step from 0 to 1 on the Right key, so 0 shows the key was
    // held back.
    EXPECT_EQ(slider->value(), 0) << "a key the program used goes no further";
    // Of the four keys only Escape was reported as unused, hence one leave.
    EXPECT_EQ(leaves, 1);
    useKeys = false;
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(handle(), &right);
    // Right is now unused too, yet the count stays at 1: an unused key does not by itself leave
    // full screen.
    EXPECT_EQ(leaves, 1);
}

} // namespace
} // namespace player::mpv

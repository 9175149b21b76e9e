// The player's keys in the main window as the program binds it, on the fake player.
#include "playback/player_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "app/bound_main_window.h"
#include "app/main_window_binding.h"
#include "player/fake/fake_player.h"
#include "support/scripted_desktop.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_test_util.h"

namespace {

using player::PlayState;

// Two 60-second tracks in the list, the first playing; the window is shown by hand and the list
// has the focus.
struct KeysWindow : support::BoundMainWindow {

    // A method returning void, as the ASSERT macros need, and so not a constructor. The fixture
    // calls it once, the table test at the end once for each case's own window.
    void setUp() {
        player.defaultScript.durationMs = 60000;
        for (const char* path : {"/music/a.wav", "/music/b.wav"}) {
            files.files[path] = "";
            // Skips the 7 characters of "/music/", so that "/music/a.wav" gets the title "a.wav".
            m.playlist.append(path, path + 7);
        }
        m.mainForm.move(1500, 1500);
        m.mainForm.show();
        // Selecting runs the track start before it returns, so the script's length and the files
        // have to be in place by now.
        m.titleList.setListIndex(0);
        qttest::settle();
        focus(list());
        ASSERT_EQ(player.fileName(), "/music/a.wav");
    }
    QMainWindow* main() { return binding.form().window(); }
    QListView* list() { return binding.form().listBinding(m.titleList)->view(); }
    // Activates the window first, as only an active window gives a widget the application's focus,
    // and lets the events run before checking. A failed ASSERT leaves only this function; the
    // caller goes on.
    void focus(QWidget* w) {
        main()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        qttest::settle();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Typed at the window and not at a widget, so that Qt itself picks the shortcut or the
        // focused widget that gets the key.
        QTest::keyClick(main()->windowHandle(), key, mods);
        qttest::settle();
    }
    // A key that has no text, which QTest cannot type: the event as the platform delivers it.
    void pressNamed(Qt::Key key) {
        // Only a press, with no release and an empty text. sendEvent delivers before it returns
        // and does not take the event over, so it can live on the stack.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(main()->windowHandle(), &event);
        qttest::settle();
    }
};

// A fatal failure in setUp makes googletest skip the test's body, so the tests below can count on
// the first track being open.
struct KeysFixture : ::testing::Test, KeysWindow {
    void SetUp() override { setUp(); }
};

TEST_F(KeysFixture, SpaceWithTheListFocusedPausesAndPlaysAgain) {
    const struct {
        PlayState before, after;
    } cases[] = {{PlayState::Playing, PlayState::Paused},
                 {PlayState::Paused, PlayState::Playing},
                 {PlayState::Stopped, PlayState::Playing}};
    for (const auto& c : cases) {
        // Sets the state by hand, so that no row of the table depends on what the one before it
        // left.
        player.setState(c.before);
        press(Qt::Key_Space);
        EXPECT_EQ(player.playState(), c.after) << int(c.before);
        EXPECT_EQ(m.titleList.listIndex(), 0) << "the list does not take the key";
    }
}

TEST_F(KeysFixture, LeftAndRightSeekFiveSeconds) {
    // Paused, so that the position moves only by the keys and can be compared exactly: from 20 to
    // 25, 30, then back to 25 and 20.
    player.pause();
    player.seek(20);
    const struct {
        Qt::Key key;
        double position;
    } presses[] = {
        {Qt::Key_Right, 25}, {Qt::Key_Right, 30}, {Qt::Key_Left, 25}, {Qt::Key_Left, 20}};
    for (const auto& p : presses) {
        press(p.key);
        EXPECT_DOUBLE_EQ(player.position(), p.position);
    }
    // A track that cannot seek takes the key and stays where it is.
    player.script("/music/b.wav", {.durationMs = 60000, .seekable = false});
    // The start reads the script, which is why it is set before this row is selected.
    m.titleList.setListIndex(1);
    focus(list());
    press(Qt::Key_Right);
    EXPECT_EQ(player.position(), 0);
    EXPECT_EQ(m.titleList.listIndex(), 1);
}

// The keyboard's media keys and F11 reach the program as the named keys, whatever has the focus.
TEST_F(KeysFixture, TheMediaKeysAndF11AreNamedKeys) {
    // Starts on the second row, so that the previous-track key has a row to go back to.
    m.titleList.setListIndex(1);
    // The rows run in sequence, each from the state the last one left: the play key comes while
    // b.wav plays and so pauses it, and the toggle key then resumes it.
    const struct {
        Qt::Key key;
        PlayState state;
        const char* file;
    } presses[] = {
        {Qt::Key_MediaPlay, PlayState::Paused, "/music/b.wav"},
        {Qt::Key_MediaTogglePlayPause, PlayState::Playing, "/music/b.wav"},
        {Qt::Key_MediaPause, PlayState::Paused, "/music/b.wav"},
        {Qt::Key_MediaStop, PlayState::Stopped, "/music/b.wav"},
        {Qt::Key_MediaPrevious, PlayState::Playing, "/music/a.wav"},
    };
    for (const auto& p : presses) {
        // The focus goes to a button before every key, to show that the list need not have it.
        focus(binding.form().widget(m.clearButton));
        pressNamed(p.key);
        EXPECT_EQ(player.playState(), p.state) << p.key;
        EXPECT_EQ(player.fileName(), p.file) << p.key;
    }
    // The next-track key is judged by the growth of the request count, since the starts above may
    // have raised it already.
    const int requests = m.advanceQueue.requests();
    pressNamed(Qt::Key_MediaNext);
    EXPECT_EQ(m.advanceQueue.requests(), requests + 1);
    // The fake player's file is audio by its name, and the full-screen item follows it.
    m.fullScreenItem.setEnabled(true);
    pressNamed(Qt::Key_F11);
    EXPECT_EQ(player.displaySize(), player::DisplaySize::FullScreen);
}

TEST(Keys, TheListsKeysTheButtonsSpaceAndTheMenuShortcutsStay) {
    // One key press and the check of its outcome; both get the same window.
    struct Case {
        const char* name;
        std::function<void(KeysWindow&)> act;
        std::function<bool(KeysWindow&)> holds;
    };
    const std::vector<Case> cases = {
        {"Down moves the selection and starts its track",
         [](KeysWindow& f) { f.press(Qt::Key_Down); },
         [](KeysWindow& f) {
             return f.m.titleList.listIndex() == 1 && f.player.fileName() == "/music/b.wav";
         }},
        {"Ctrl+N switches random play",
         [](KeysWindow& f) { f.press(Qt::Key_N, Qt::ControlModifier); },
         [](KeysWindow& f) { return !f.m.randomPlayItem.checked(); }},
        {"Space on the focused all-clear button presses it",
         [](KeysWindow& f) {
             // Space pauses when the list has the focus; here it has to press the button instead.
             f.focus(f.binding.form().widget(f.m.clearButton));
             f.press(Qt::Key_Space);
         },
         [](KeysWindow& f) {
             // The empty list shows that the button was pressed, and the state still being Playing
             // shows that the same key did not also pause the player.
             return f.m.titleList.listCount() == 0 && f.player.playState() == PlayState::Playing;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for every case, as the acts leave lasting changes such as another selected
        // row, random play off or an emptied list.
        KeysWindow f;
        f.setUp();
        c.act(f);
        EXPECT_TRUE(c.holds(f));
    }
}

} // namespace

/*
 * Checks how the tray icon follows the player and the window, by reading the requests that the
 * scripted desktop records in trayCalls. Each test builds its own Harness, so calls, clock and
 * window start fresh. The tests call the shell functions directly, click the tray host or the
 * show/hide item, or advance the virtual clock so that the timers do the work. The record last
 * sent stays in state.trayIcon, and the removal sends it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tray_icon.h"
#include "support/harness.h"
#include "toolkit/utf8.h"

namespace {

using toolkit::TrayRequest;

using toolkit::Picture;
using toolkit::TrayClick;
constexpr Picture disc = Picture::Disc;
constexpr Picture mirrored = Picture::DiscMirrored;

// Keeps the pictures of the Update requests alone, in the order sent, so that Add and Remove calls
// do not shift the expected sequences.
std::vector<Picture> modifiedIcons(const support::ScriptedDesktop& d) {
    std::vector<Picture> icons;
    for (const auto& [message, icon] : d.trayCalls)
        if (message == TrayRequest::Update)
            icons.push_back(icon.picture);
    return icons;
}

} // namespace

TEST(TrayIcon, AddShowsTheDiscWithTheCaptionAsTheTip) {
    support::Harness h;
    shell::addTrayIcon(h.m());
    ASSERT_EQ(h.desktop.trayCalls.size(), 1u);
    const auto& [message, t] = h.desktop.trayCalls[0];
    EXPECT_EQ(message, TrayRequest::Add);
    EXPECT_EQ(t.picture, disc);
    EXPECT_EQ(t.tip, u"Pelumo");
    EXPECT_EQ(h.m().state.trayIcon.tip, t.tip);
}

TEST(TrayIcon, DeleteSendsTheStoredRecordUnchanged) {
    support::Harness h;
    shell::addTrayIcon(h.m());
    shell::turnTrayDisc(h.m());
    // The caption changes after the last update and before the removal, so the old tip can only
    // come from the stored record, not from a new reading of the window.
    h.m().mainForm.setCaption("later caption");
    shell::removeTrayIcon(h.m());
    ASSERT_EQ(h.desktop.trayCalls.size(), 3u);
    const auto& [message, t] = h.desktop.trayCalls[2];
    EXPECT_EQ(message, TrayRequest::Remove);
    EXPECT_EQ(t.picture, mirrored);
    EXPECT_EQ(t.tip, u"Pelumo");
}

TEST(TrayIcon, TheDiscTurnsOnEveryTickWhilePlayingAndTheTipFollowsTheCaption) {
    support::Harness h;
    shell::addTrayIcon(h.m());
    h.player.open("/music/a.mp3");
    ASSERT_EQ(h.player.playState(), player::PlayState::Playing);
    // Set after the icon was added, so the new tip can reach the tray only through a tick's
    // update.
    h.m().mainForm.setCaption("a.mp3 : Pelumo");
    // Four turns of 300 ms fit in 1200 ms; the first gives the mirrored disc because the add
    // showed the plain one.
    h.clock.advance(1200);
    EXPECT_EQ(modifiedIcons(h.desktop), (std::vector<Picture>{mirrored, disc, mirrored, disc}));
    EXPECT_EQ(h.desktop.trayCalls.back().second.tip, u"a.mp3 : Pelumo");
}

TEST(TrayIcon, ATickBeforeTheAddShowsTheSecondPicture) {
    support::Harness h;
    shell::turnTrayDisc(h.m());
    EXPECT_EQ(modifiedIcons(h.desktop), std::vector<Picture>{mirrored});
}

// What the tip shows of the caption: all of it up to 63 UTF-16 units, never half of a pair.
TEST(TrayIcon, TheTipIsTheCaptionCutAfter63Units) {
    const std::string pair = "\xF0\x9F\x8E\xB5"; // U+1F3B5, two UTF-16 units
    const std::u16string pair16 = u"\U0001F3B5";
    struct Case {
        const char* what;
        std::string caption;
        std::u16string kept;
    };
    // The two pair cases sit on either side of the limit: 61 + 2 = 63 units keep the pair, while
    // 62 + 2 = 64 would split it, so the whole pair goes and 62 units stay. Malformed UTF-8 gives
    // one U+FFFD for each bad byte here. The literal after \xFF is split because a hex escape
    // takes in every hex digit that follows, and b is one.
    const std::vector<Case> cases = {
        {"empty", "", u""},
        {"short", "Pelumo", u"Pelumo"},
        {"japanese", "曲名ﾃｽﾄ : Pelumo", u"曲名ﾃｽﾄ : Pelumo"},
        {"63 units fit", std::string(63, 'a'), std::u16string(63, u'a')},
        {"64 units are cut", std::string(64, 'a'), std::u16string(63, u'a')},
        {"long caption", std::string(200, 'b'), std::u16string(63, u'b')},
        {"pair that fits", std::string(61, 'a') + pair, std::u16string(61, u'a') + pair16},
        {"pair across the cut", std::string(62, 'a') + pair, std::u16string(62, u'a')},
        {"overlong form", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"cut sequence", "a\xE6\x9B", u"a\uFFFD\uFFFD"},
        {"malformed byte",
         "a\xFF"
         "b",
         u"a\uFFFD"
         u"b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shell::trayTip(c.caption), c.kept);
    }
}

TEST(TrayIcon, TheRightButtonOpensThePopupAndTheLeftOneHidesTheWindow) {
    support::Harness h;
    auto& m = h.m();
    m.trayHost.trayClicked(TrayClick::Right);
    EXPECT_EQ(h.desktop.popups, std::vector<std::string>{"trayMenu"});
    EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Normal);
    m.trayHost.trayClicked(TrayClick::Left);
    EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Minimized);
    EXPECT_FALSE(m.mainForm.visible());
}

TEST(TrayIcon, ShowHideHidesANormalWindowAndRestoresItsRememberedState) {
    for (toolkit::WindowState remembered :
         {toolkit::WindowState::Normal, toolkit::WindowState::Maximized}) {
        SCOPED_TRACE(static_cast<int>(remembered));
        support::Harness h;
        auto& m = h.m();
        m.mainForm.setWindowState(remembered);
        // The remembered state is set by hand to agree with the window, so the second click has a
        // known state to return to.
        m.state.windowStateToRestore = remembered;
        m.trayHost.trayClicked(TrayClick::Left);
        EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Minimized);
        EXPECT_FALSE(m.mainForm.visible());
        m.trayShowHideItem.click();
        EXPECT_EQ(m.mainForm.windowState(), remembered);
        EXPECT_TRUE(m.mainForm.visible());
    }
}

TEST(TrayIcon, WithoutATrayShowHideMinimizesWithoutHiding) {
    support::Harness h;
    h.desktop.trayPresent = false;
    auto& m = h.m();
    // With no tray icon to bring it back, a hidden window would be hard to reach, so it is
    // minimized but stays visible.
    m.trayShowHideItem.click();
    EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Minimized);
    EXPECT_TRUE(m.mainForm.visible());
    m.trayShowHideItem.click();
    EXPECT_EQ(m.mainForm.windowState(), toolkit::WindowState::Normal);
    EXPECT_TRUE(m.mainForm.visible());
}

TEST(TrayIcon, AfterStartUpTheDiscTurnsOnlyWhilePlayingAndKeepsItsLastPicture) {
    support::Harness h;
    h.start("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n", "/music/a.mp3\r\n/music/b.mp3\r\n");
    ASSERT_EQ(h.desktop.trayCalls.size(), 1u);
    EXPECT_EQ(h.desktop.trayCalls[0].first, TrayRequest::Add);
    // The first tick starts a track.
    h.clock.advance(5);
    ASSERT_EQ(h.player.playState(), player::PlayState::Playing);
    h.clock.advance(900);
    const std::vector<Picture> playing = modifiedIcons(h.desktop);
    ASSERT_EQ(playing.size(), 3u);
    EXPECT_EQ(playing, (std::vector<Picture>{mirrored, disc, mirrored}));
    // The tip shows the caption.
    EXPECT_EQ(h.desktop.trayCalls.back().second.tip,
              toolkit::utf8ToUtf16(h.m().mainForm.caption()));

    h.player.setState(player::PlayState::Paused);
    h.clock.advance(1500);
    EXPECT_EQ(modifiedIcons(h.desktop), playing);
    EXPECT_EQ(h.m().state.trayIcon.picture, mirrored);
    // The timer itself is off, so the picture holds because no ticks come, not because they are
    // ignored.
    EXPECT_FALSE(h.m().blinkTimer.enabled());

    // Enabling starts a new period at the next poll tick.
    h.player.setState(player::PlayState::Playing);
    // Two turns of 300 ms take 600 ms, which leaves 20 ms for the poll tick that enables the timer
    // again.
    h.clock.advance(620);
    const std::vector<Picture> resumed = modifiedIcons(h.desktop);
    ASSERT_EQ(resumed.size(), 5u);
    // The turning goes on from the mirrored picture kept during the pause, so the plain disc comes
    // next.
    EXPECT_EQ(resumed[3], disc);
    EXPECT_EQ(resumed[4], mirrored);
}

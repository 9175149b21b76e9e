/*
 * Follows the tray icon from its creation through the turning disc to its removal, and checks how
 * icon messages and menu clicks show or hide the window. trayAdd builds a record and keeps it in
 * st.trayData; Timer2_Timer swaps its icon and refreshes its tip, and trayDelete sends it as it
 * was last stored. The scripted desktop logs each message with its record, so the tests read the
 * log in call order. Time moves only when a test advances the clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"
#include "ui/tray_icon.h"

namespace {

using toolkit::TrayMessage;

// The expected handles are 100 plus the numeric value of the picture, which lets a test tell from
// the record alone which picture was sent.
constexpr std::int32_t discHandle = 100 + static_cast<int>(toolkit::Picture::Disc);
constexpr std::int32_t mirroredHandle = 100 + static_cast<int>(toolkit::Picture::DiscMirrored);

// Builds the expected tip field: the text, one NUL, then spaces up to 64 units. "Pelumo" gives 6
// units, the NUL and 57 spaces. The text may have at most 63 units, since with 64 the resize would
// cut the NUL off again.
std::u16string padded(std::u16string text) {
    text.push_back(u'\0');
    text.resize(64, u' ');
    return text;
}

// Keeps only the Modify messages, in order, so the Add and Delete calls do not disturb the
// expected picture sequence.
std::vector<std::int32_t> modifiedIcons(const support::ScriptedDesktop &d) {
    std::vector<std::int32_t> icons;
    for (const auto &[message, record] : d.trayCalls)
        if (message == TrayMessage::Modify)
            icons.push_back(record.hIcon);
    return icons;
}

} // namespace

TEST(TrayIcon, AddFillsTheWholeRecordWithTheWindowIconAndTheCaption) {
    support::Harness h;
    ui::trayAdd(h.m());
    ASSERT_EQ(h.desktop.trayCalls.size(), 1u);
    const auto &[message, t] = h.desktop.trayCalls[0];
    EXPECT_EQ(message, TrayMessage::Add);
    EXPECT_EQ(t.cbSize, 88);
    EXPECT_EQ(t.hWnd, ui::PicResultHandle);
    EXPECT_EQ(t.uID, 0);
    EXPECT_EQ(t.uFlags, 7);
    EXPECT_EQ(t.uCallbackMessage, 512);
    EXPECT_EQ(t.hIcon, discHandle);
    EXPECT_EQ(t.szTip, padded(u"Pelumo"));
    // The record is also kept in the state, where later ticks and the delete pick it up.
    EXPECT_EQ(h.m().st.trayData.szTip, t.szTip);
}

TEST(TrayIcon, DeleteSendsTheStoredRecordUnchanged) {
    support::Harness h;
    ui::trayAdd(h.m());
    ui::Timer2_Timer(h.m());
    // Changed after the tick, so a delete that rebuilt the tip from the caption would fail the
    // last check.
    h.m().Form1.setCaption("later caption");
    ui::trayDelete(h.m());
    ASSERT_EQ(h.desktop.trayCalls.size(), 3u);
    const auto &[message, t] = h.desktop.trayCalls[2];
    EXPECT_EQ(message, TrayMessage::Delete);
    EXPECT_EQ(t.hIcon, mirroredHandle);
    EXPECT_EQ(t.szTip, padded(u"Pelumo"));
}

TEST(TrayIcon, TheDiscTurnsOnEveryTickWhilePlayingAndTheTipFollowsTheCaption) {
    support::Harness h;
    ui::trayAdd(h.m());
    h.player.setFileName("/music/a.mp3");
    ASSERT_EQ(h.player.playState(), 2);
    h.m().Form1.setCaption("a.mp3 : Pelumo");
    // Four periods of 300 fit into 1200. The add showed the plain disc, so the first swap goes to
    // the mirrored one.
    h.clock.advance(1200);
    EXPECT_EQ(modifiedIcons(h.desktop),
              (std::vector<std::int32_t>{mirroredHandle, discHandle, mirroredHandle, discHandle}));
    const auto &last = h.desktop.trayCalls.back().second;
    EXPECT_EQ(last.cbSize, 88);
    EXPECT_EQ(last.hWnd, ui::PicResultHandle);
    EXPECT_EQ(last.uFlags, 7);
    EXPECT_EQ(last.uCallbackMessage, 512);
    EXPECT_EQ(last.szTip, padded(u"a.mp3 : Pelumo"));
}

// A tick sends Modify even when no Add came before it, and its first picture is the mirrored one.
TEST(TrayIcon, ATickBeforeTheAddShowsTheSecondPicture) {
    support::Harness h;
    ui::Timer2_Timer(h.m());
    EXPECT_EQ(modifiedIcons(h.desktop), std::vector<std::int32_t>{mirroredHandle});
}

TEST(TrayIcon, TipFieldHoldsTheCaptionANulAndSpaceFill) {
    const std::string pair = "\xF0\x9F\x8E\xB5"; // U+1F3B5, two UTF-16 units
    const std::u16string pair16 = u"\U0001F3B5";
    struct Case {
        const char *what;
        std::string caption;
        std::u16string kept;
    };
    // At most 63 units are kept. After 61 letters a two-unit pair ends exactly at 63; after 62 it
    // would be split, so the whole pair is dropped and 62 letters remain. Each malformed byte in
    // these cases becomes its own U+FFFD, and decoding goes on with the next byte. The "\xFF"
    // literal is split from "b" because a hex escape would otherwise swallow the b as another
    // digit.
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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string tip = ui::tipField(c.caption);
        EXPECT_EQ(tip.size(), 64u);
        EXPECT_EQ(tip, padded(c.kept));
    }
}

TEST(TrayIcon, ButtonMessagesToggleOrOpenThePopupAndOthersDoNothing) {
    support::Harness h;
    auto &m = h.m();
    // The message number arrives as the x coordinate. These values run first because they must
    // leave the window untouched, whereas 513 below changes its state.
    for (int x : {512, 514, 515, 517, 518, 519, 520, 0}) {
        SCOPED_TRACE(x);
        m.picResult.mouseMove(0, 0, x, 0);
        EXPECT_EQ(m.Form1.windowState(), toolkit::Normal);
        EXPECT_TRUE(m.Form1.visible());
        EXPECT_TRUE(h.desktop.popups.empty());
    }
    m.picResult.mouseMove(0, 0, 516, 0);
    EXPECT_EQ(h.desktop.popups, std::vector<std::string>{"aaa"});
    EXPECT_EQ(m.Form1.windowState(), toolkit::Normal);
    m.picResult.mouseMove(0, 0, 513, 0);
    EXPECT_EQ(m.Form1.windowState(), toolkit::Minimized);
    EXPECT_FALSE(m.Form1.visible());
}

TEST(TrayIcon, ShowHideHidesANormalWindowAndRestoresItsRememberedState) {
    for (int remembered : {toolkit::Normal, toolkit::Maximized}) {
        SCOPED_TRACE(remembered);
        support::Harness h;
        auto &m = h.m();
        m.Form1.setWindowState(remembered);
        // Set by hand because the toggle overwrites the window state with Minimized; the restore
        // has to take its target from this field.
        m.st.lastWindowState = remembered;
        m.picResult.mouseMove(0, 0, 513, 0);
        EXPECT_EQ(m.Form1.windowState(), toolkit::Minimized);
        EXPECT_FALSE(m.Form1.visible());
        // The menu item undoes what the icon message did, so both share the same toggle state.
        m.aaa5.click();
        EXPECT_EQ(m.Form1.windowState(), remembered);
        EXPECT_TRUE(m.Form1.visible());
    }
}

TEST(TrayIcon, WithoutATrayShowHideMinimizesWithoutHiding) {
    support::Harness h;
    // With no tray the toggle still minimizes and restores, but the window stays visible
    // throughout.
    h.desktop.trayPresent = false;
    auto &m = h.m();
    m.aaa5.click();
    EXPECT_EQ(m.Form1.windowState(), toolkit::Minimized);
    EXPECT_TRUE(m.Form1.visible());
    m.aaa5.click();
    EXPECT_EQ(m.Form1.windowState(), toolkit::Normal);
    EXPECT_TRUE(m.Form1.visible());
}

TEST(TrayIcon, AfterStartUpTheDiscTurnsOnlyWhilePlayingAndKeepsItsLastPicture) {
    support::Harness h;
    h.start("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n", "/music/a.mp3\r\n/music/b.mp3\r\n");
    ASSERT_EQ(h.desktop.trayCalls.size(), 1u);
    EXPECT_EQ(h.desktop.trayCalls[0].first, TrayMessage::Add);
    // The first tick starts a track.
    h.clock.advance(5);
    ASSERT_EQ(h.player.playState(), 2);
    // Three periods, an odd number, leave the mirrored picture showing. That makes the later check
    // meaningful: a stop that reset the icon to the plain disc would be noticed.
    h.clock.advance(900);
    const std::vector<std::int32_t> playing = modifiedIcons(h.desktop);
    ASSERT_EQ(playing.size(), 3u);
    EXPECT_EQ(playing, (std::vector<std::int32_t>{mirroredHandle, discHandle, mirroredHandle}));
    EXPECT_EQ(h.desktop.trayCalls.back().second.szTip, ui::tipField(h.m().Form1.caption()));

    h.player.setState(1);
    // Long enough for five swaps, yet the list must not grow once the player has left state 2.
    h.clock.advance(1500);
    EXPECT_EQ(modifiedIcons(h.desktop), playing);
    EXPECT_EQ(h.m().st.trayData.hIcon, mirroredHandle);
    EXPECT_FALSE(h.m().Timer2.enabled());

    // Enabling starts a new period at the next poll tick.
    h.player.setState(2);
    // The timer is enabled by a poll tick within the first 5, so its swaps fall at about 305 and
    // 605 at the latest. The 620 covers both and ends well before a third.
    h.clock.advance(620);
    const std::vector<std::int32_t> resumed = modifiedIcons(h.desktop);
    ASSERT_EQ(resumed.size(), 5u);
    // Turning continues from the mirrored picture that was kept, so the next one is the plain
    // disc.
    EXPECT_EQ(resumed[3], discHandle);
    EXPECT_EQ(resumed[4], mirroredHandle);
}

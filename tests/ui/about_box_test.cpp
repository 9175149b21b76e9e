/*
 * Opens and closes the about box through menu clicks and checks the effects on the main window and
 * on the recorded topmost calls. The menu items, the close button and ui::closeAboutBox work on
 * one shared pointer, m.aboutBox, which is null once the box is closed. The topmost log grows
 * through a test, so a test about closing has to clear it after opening.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/harness.h"
#include "ui/about_box.h"

namespace {

using Calls = std::vector<std::pair<std::int32_t, bool>>;

} // namespace

TEST(AboutBox, OpensOnTopAtTheMainWindowsCornerWithTheMainWindowDisabled) {
    support::Harness h;
    auto& m = h.m();
    m.mainForm.move(2400, 1800);
    int loads = 0;
    m.onAboutBoxLoaded = [&](window::AboutBox& box) {
        // Counted because the expectations in this callback would be skipped silently if it never
        // ran.
        ++loads;
        // The binding sees the box before it is put on top.
        EXPECT_TRUE(h.desktop.topmostCalls.empty());
        EXPECT_EQ(&box, m.aboutBox.get());
    };
    m.aboutItem.click();
    ASSERT_TRUE(m.aboutBox);
    EXPECT_EQ(loads, 1);
    const window::AboutBox& a = *m.aboutBox;
    EXPECT_EQ(a.form.caption(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(a.windowHandle, window::AboutBoxId);
    EXPECT_EQ(a.form.left(), 2400);
    EXPECT_EQ(a.form.top(), 1800);
    EXPECT_TRUE(a.form.visible());
    EXPECT_FALSE(m.mainForm.enabled());
    EXPECT_EQ(h.desktop.topmostCalls, (Calls{{window::AboutBoxId, true}}));
}

TEST(AboutBox, ASecondAboutWhileOpenKeepsTheBoxAndOnlyMovesIt) {
    support::Harness h;
    auto& m = h.m();
    m.aboutItem.click();
    const window::AboutBox* first = m.aboutBox.get();
    m.mainForm.move(300, 400);
    m.trayAboutItem.click();
    EXPECT_EQ(m.aboutBox.get(), first);
    EXPECT_EQ(m.aboutBox->form.left(), 300);
    EXPECT_EQ(m.aboutBox->form.top(), 400);
    // The opening call is still the only one logged, so the second click moved the box without
    // putting it on top again.
    EXPECT_EQ(h.desktop.topmostCalls.size(), 1u);
}

TEST(AboutBox, CloseEnablesTheMainWindowAndPutsItOnTopOnlyWithAlwaysOnTop) {
    for (bool onTop : {false, true}) {
        SCOPED_TRACE(onTop);
        support::Harness h;
        auto& m = h.m();
        m.state.mainWindowHandle = window::MainWindowId;
        m.alwaysOnTopItem.setChecked(onTop);
        m.aboutItem.click();
        // Opening has logged {AboutBoxId, true}; dropping it leaves only the calls made by
        // closing.
        h.desktop.topmostCalls.clear();
        // The button destroys its own box: the click must not touch it afterwards.
        m.aboutBox->closeButton.click();
        EXPECT_FALSE(m.aboutBox);
        EXPECT_TRUE(m.mainForm.enabled());
        // Order counts here: the box gives up its topmost state before the main window takes it.
        Calls expected{{window::AboutBoxId, false}};
        if (onTop)
            expected.emplace_back(window::MainWindowId, true);
        EXPECT_EQ(h.desktop.topmostCalls, expected);
    }
}

TEST(AboutBox, EachAboutAfterACloseLoadsAFreshBox) {
    support::Harness h;
    auto& m = h.m();
    int loads = 0;
    m.onAboutBoxLoaded = [&](window::AboutBox&) { ++loads; };
    m.aboutItem.click();
    // The altered caption marks this instance, so a reused box would fail the caption check after
    // the second click.
    m.aboutBox->form.setCaption("changed");
    m.aboutBox->closeButton.click();
    m.aboutItem.click();
    ASSERT_TRUE(m.aboutBox);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(m.aboutBox->form.caption(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_FALSE(m.mainForm.enabled());
    ui::closeAboutBox(m);
    EXPECT_TRUE(m.mainForm.enabled());
    // A close with no box loaded does nothing.
    ui::closeAboutBox(m);
    EXPECT_TRUE(m.mainForm.enabled());
}

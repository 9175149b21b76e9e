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
    auto &m = h.m();
    m.Form1.move(2400, 1800);
    int loads = 0;
    m.aboutLoaded = [&](ui::AboutBox &box) {
        ++loads;
        // The binding sees the box before it is put on top.
        EXPECT_TRUE(h.desktop.topmostCalls.empty());
        EXPECT_EQ(&box, m.frmAbout.get());
    };
    m.about.click();
    ASSERT_TRUE(m.frmAbout);
    EXPECT_EQ(loads, 1);
    const ui::AboutBox &a = *m.frmAbout;
    EXPECT_EQ(a.frmAbout.caption(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(a.handle, ui::AboutHandle);
    EXPECT_EQ(a.frmAbout.left(), 2400);
    EXPECT_EQ(a.frmAbout.top(), 1800);
    EXPECT_TRUE(a.frmAbout.visible());
    EXPECT_FALSE(m.Form1.enabled());
    EXPECT_EQ(h.desktop.topmostCalls, (Calls{{ui::AboutHandle, true}}));
}

TEST(AboutBox, ASecondAboutWhileOpenKeepsTheBoxAndOnlyMovesIt) {
    support::Harness h;
    auto &m = h.m();
    m.about.click();
    const ui::AboutBox *first = m.frmAbout.get();
    m.Form1.move(300, 400);
    m.aaa2.click();
    EXPECT_EQ(m.frmAbout.get(), first);
    EXPECT_EQ(m.frmAbout->frmAbout.left(), 300);
    EXPECT_EQ(m.frmAbout->frmAbout.top(), 400);
    EXPECT_EQ(h.desktop.topmostCalls.size(), 1u);
}

TEST(AboutBox, CloseEnablesTheMainWindowAndPutsItOnTopOnlyWithAlwaysOnTop) {
    for (bool onTop : {false, true}) {
        SCOPED_TRACE(onTop);
        support::Harness h;
        auto &m = h.m();
        m.st.mainHwnd = ui::Form1Handle;
        m.zenmen.setChecked(onTop);
        m.about.click();
        h.desktop.topmostCalls.clear();
        // The button destroys its own box: the click must not touch it afterwards.
        m.frmAbout->cmdOK.click();
        EXPECT_FALSE(m.frmAbout);
        EXPECT_TRUE(m.Form1.enabled());
        Calls expected{{ui::AboutHandle, false}};
        if (onTop)
            expected.emplace_back(ui::Form1Handle, true);
        EXPECT_EQ(h.desktop.topmostCalls, expected);
    }
}

TEST(AboutBox, EachAboutAfterACloseLoadsAFreshBox) {
    support::Harness h;
    auto &m = h.m();
    int loads = 0;
    m.aboutLoaded = [&](ui::AboutBox &) { ++loads; };
    m.about.click();
    m.frmAbout->frmAbout.setCaption("changed");
    m.frmAbout->cmdOK.click();
    m.about.click();
    ASSERT_TRUE(m.frmAbout);
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(m.frmAbout->frmAbout.caption(), "ﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_FALSE(m.Form1.enabled());
    ui::cmdOK_Click(m);
    EXPECT_TRUE(m.Form1.enabled());
    // A close with no box loaded does nothing.
    ui::cmdOK_Click(m);
    EXPECT_TRUE(m.Form1.enabled());
}

#include "app/main_window_binding.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "app/bound_main_window.h"
#include "player/fake/fake_player.h"
#include "shell/tray_icon.h"
#include "support/scripted_desktop.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_test_util.h"
#include "toolkit/qt/twips.h"
#include "ui/about_box.h"

namespace {

using toolkit::qt::QtForm;

// The real main window record on the Qt desktop, the fake player and files in memory; start-up
// is not run, the window is shown by hand. The poll loop is held off: its tick serves the advance
// requests these tests count (with random play on and an empty list it takes a request back to
// the row it picked, 0), and whether a tick comes between a click and the check would depend on
// how long the test took to get there.
struct BindingFixture : ::testing::Test, support::BoundMainWindow {

    void SetUp() override {
        m.pollTimer.setEnabled(false);
        m.mainForm.move(1500, 1500);
        m.mainForm.show();
        qttest::settle();
    }
    QMainWindow* main() { return binding.form().window(); }
};

TEST_F(BindingFixture, MainWindowShowsItsControlsAndMenus) {
    EXPECT_EQ(main()->windowTitle(), QStringLiteral("Pelumo"));
    EXPECT_TRUE(binding.form().widget(m.clearButton));
    EXPECT_TRUE(binding.form().widget(m.titleList));
    EXPECT_FALSE(binding.form().widget(m.pathList));
    QStringList bar;
    for (QAction* a : main()->menuBar()->actions())
        if (a->isVisible())
            bar << a->text();
    EXPECT_EQ(bar.first(), QString::fromUtf8("ﾌｧｲﾙ(&O)"));
    // The tray popup hides from the bar the moment the program says so.
    m.trayMenu.setVisible(false);
    EXPECT_FALSE(binding.form().action(m.trayMenu)->isVisible());
}

TEST_F(BindingFixture, AboutBoxOpensOnTopAtTheCornerAndEscClosesIt) {
    ui::showAboutBox(m);
    qttest::settle();
    QtForm* about = binding.aboutBox();
    ASSERT_TRUE(about && about->alive());
    QMainWindow* box = about->window();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->pos(), main()->pos());
    EXPECT_FALSE(main()->isEnabled());
    // The box belongs to the main window, which takes no input while it is shown.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(box->windowHandle());
    EXPECT_EQ(box->windowHandle()->transientParent(), main()->windowHandle());
    // Neither a click nor a Shift+click on a row reaches the list, even when it comes past the
    // window's modality (as it does here, straight to the widget).
    // The files exist, so that a start that got through would play rather than open a box.
    for (const char* t : {"a.wav", "b.wav"}) {
        files.files[t] = "";
        m.playlist.append(t, t);
    }
    qttest::settle();
    auto* list = static_cast<QListView*>(binding.form().widget(m.titleList));
    const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, row);
    EXPECT_EQ(m.titleList.listIndex(), -1);
    EXPECT_EQ(m.titleList.listCount(), 2);
    EXPECT_TRUE(player.fileName().empty());
    // Closing the main window while the box is open does nothing.
    main()->close();
    EXPECT_FALSE(m.ended);

    QTest::keyClick(box->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(m.aboutBox);
    EXPECT_FALSE(about->alive());
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(main()->isEnabled());
    EXPECT_FALSE(main()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // A second About loads a fresh box.
    ui::showAboutBox(m);
    ASSERT_TRUE(binding.aboutBox() && binding.aboutBox()->alive());
    QTest::keyClick(binding.aboutBox()->window()->windowHandle(), Qt::Key_Return);
    EXPECT_FALSE(m.aboutBox);
}

TEST_F(BindingFixture, TrayRightPressOpensThePopupWhoseItemsForward) {
    m.trayMenu.setVisible(false);
    QStringList shown;
    qttest::PopupChoice chooser("choose 次へ in the tray popup", 4, [&](QMenu& menu) {
        for (QAction* a : menu.actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->iconText());
    });
    const int before = m.advanceQueue.requests();
    desktop.onTrayClick(toolkit::TrayClick::Right);
    EXPECT_EQ(shown.join(QLatin1Char('|')),
              QString::fromUtf8("リストの追加|新しくリストを開く|リストの上書き保存|-|次へ|"
                                "表示&非表示|-|About|終了"));
    EXPECT_EQ(m.advanceQueue.requests(), before + 1);
}

TEST_F(BindingFixture, StatusNotifierItemOffersTheTrayMenuWhoseItemsForward) {
    desktop.statusNotifierCheck = [] { return true; };
    shell::addTrayIcon(m);
    ASSERT_TRUE(desktop.trayIcon());
    QMenu* menu = desktop.trayIcon()->contextMenu();
    ASSERT_TRUE(menu);
    QStringList shown;
    for (QAction* a : menu->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->iconText());
    EXPECT_EQ(shown.join(QLatin1Char('|')),
              QString::fromUtf8("リストの追加|新しくリストを開く|リストの上書き保存|-|次へ|"
                                "表示&非表示|-|About|終了"));
    const int before = m.advanceQueue.requests();
    menu->actions()[4]->trigger();
    // The item runs from the event loop; the bound is only there so that a lost click fails.
    ASSERT_TRUE(qttest::waitFor([&] { return m.advanceQueue.requests() == before + 1; }, 15000));
    shell::removeTrayIcon(m);
    EXPECT_FALSE(desktop.trayIcon());
}

} // namespace

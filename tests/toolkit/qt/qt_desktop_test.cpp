#include "toolkit/qt/qt_desktop.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "toolkit/form.h"
#include "toolkit/menu_item.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_pictures.h"
#include "toolkit/qt/qt_test_util.h"

namespace toolkit::qt {
namespace {

using qttest::activeModal;
using qttest::ModalDriver;
using qttest::waitFor;

// Presses a button of the modal box now open; false when none is open.
bool answerBox(QMessageBox::StandardButton which) {
    // With boxes nested, the active modal widget is the innermost one, so only the top box can be
    // answered. A call that comes too early gets false, and the timers below use that to try again
    // on their next tick.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->button(which))
        return false;
    box->button(which)->click();
    return true;
}

struct DesktopFixture : ::testing::Test {
    QtClock clock;
    // Declared after the clock it is built from; members are destroyed in reverse order, so the
    // clock outlives the desktop.
    QtDesktop desktop{clock};
};

TEST_F(DesktopFixture, TimersTickWhileABoxIsOpenAtEveryLevel) {
    // A 5 ms poll runs on; a box opened from a timer's own handler (whose QTimer slot is then
    // under way) and a second box opened from inside the first keep it going.
    int polls = 0, pollsInInner = 0;
    std::vector<MsgAnswer> answers;
    Timer poll("pollTimer", 5, true);
    Timer opener("opener", 20, true);
    poll.onTimer = [&] { ++polls; };
    opener.onTimer = [&] {
        opener.setEnabled(false);
        MessageBoxSpec outer{"外側", "", MsgIcon::Error, MsgButtons::YesNo, 1};
        Timer inner("inner", 30, true);
        inner.onTimer = [&] {
            inner.setEnabled(false);
            const int before = polls;
            // The inner box closes once the poll has ticked a few times inside it; if ticks
            // stopped while it is open, it never closes and the wait below fails.
            Timer closer("closer", 5, true);
            closer.onTimer = [&] {
                if (polls - before < 4)
                    return;
                pollsInInner = polls - before;
                if (answerBox(QMessageBox::Ok))
                    closer.setEnabled(false);
            };
            closer.attach(clock);
            answers.push_back(desktop.messageBox({"内側", "題", MsgIcon::Information}));
        };
        inner.attach(clock);
        Timer closeOuter("closeOuter", 150, true);
        closeOuter.onTimer = [&] {
            if (answerBox(QMessageBox::Yes))
                closeOuter.setEnabled(false);
        };
        closeOuter.attach(clock);
        answers.push_back(desktop.messageBox(outer));
    };
    poll.attach(clock);
    opener.attach(clock);
    // Should the closers never find their boxes, the boxes are closed when this gives up.
    ModalDriver watch("both boxes answered", [&] { return answers.size() == 2; });
    ASSERT_TRUE(waitFor([&] { return answers.size() == 2; }, 2 * ModalDriver::deadlineMs));
    EXPECT_EQ(answers, (std::vector<MsgAnswer>{MsgAnswer::Ok, MsgAnswer::Yes}));
    EXPECT_GE(pollsInInner, 4);
    const int after = polls;
    EXPECT_TRUE(waitFor([&] { return polls > after + 3; }, 10000));
}

TEST_F(DesktopFixture, MessageBoxTitleButtonsAndDefault) {
    QString title;
    QString defaultText;
    ModalDriver closer("read and close the box", [&] {
        auto* box = activeModal<QMessageBox>();
        if (!box)
            return false;
        title = box->windowTitle();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        box->reject();
        return true;
    });
    // Closed without a button: the answer of the last one.
    EXPECT_EQ(desktop.messageBox({"保存しますか", "", MsgIcon::Question, MsgButtons::OkCancel, 1}),
              MsgAnswer::Cancel);
    EXPECT_EQ(title, QStringLiteral("Pelumo"));
    EXPECT_EQ(defaultText, QMessageBox().addButton(QMessageBox::Cancel)->text());
}

// Semicolons between patterns become the blanks Qt expects, and *.* becomes *, since as a wildcard
// *.* would leave out names without a dot. The description is kept as it is, even when it already
// shows the pattern.
TEST(NameFilter, PairsBecomeQtFilters) {
    struct Case {
        FileFilter filter;
        const char* expected;
    } cases[] = {
        {{"ﾌﾟﾚｲﾘｽﾄ(*.m3u)", "*.m3u"}, "ﾌﾟﾚｲﾘｽﾄ(*.m3u) (*.m3u)"},
        {{"全てのﾌｧｲﾙ(*.*)", "*.*"}, "全てのﾌｧｲﾙ(*.*) (*)"},
        {{"Media", "*.mp3;*.wav"}, "Media (*.mp3 *.wav)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameFilter(c.filter), QString::fromUtf8(c.expected)) << c.filter.description;
}

// Chooses 'file' in the dialog as a user would. selectFile() fills the file-name field only while
// the field does not have the focus, which it takes when the dialog becomes active; the name is
// then typed into the field itself.
void chooseFile(QFileDialog& dialog, const QString& file) {
    dialog.selectFile(file);
    auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (field && field->hasFocus())
        field->setText(file);
}

TEST_F(DesktopFixture, OpenDialogClampsTheFilterIndexAndChangesTheFolder) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/list.m3u";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString before = QDir::currentPath();
    QString shownFilter;
    bool chosen = false;
    // Once the dialog is active, the file goes in until selectedFiles() holds it (the dialog may
    // still be reading the folder); then the dialog is accepted, once.
    ModalDriver chooser("choose " + file.toStdString() + " in the open dialog", [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg)
            return chosen;
        if (!dlg->isActiveWindow() || chosen)
            return false;
        if (shownFilter.isEmpty())
            shownFilter = dlg->selectedNameFilter();
        if (dlg->selectedFiles() != QStringList{file}) {
            chooseFile(*dlg, file);
            return false;
        }
        chosen = true;
        QMetaObject::invokeMethod(dlg, "accept", Qt::QueuedConnection);
        return false;
    });
    FileDialogSpec request;
    request.filters = {{"ﾌﾟﾚｲﾘｽﾄ(*.m3u)", "*.m3u"}};
    request.filterIndex = 2;
    request.fileMustExist = true;
    const FileDialogResult r = desktop.openFileDialog(request);
    QDir::setCurrent(before == QDir::currentPath() ? before : QDir::currentPath());
    const QString now = QDir::currentPath();
    QDir::setCurrent(before);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(QString::fromStdString(r.fileName), QDir::toNativeSeparators(file));
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(shownFilter, nameFilter(request.filters[0]));
    EXPECT_EQ(QDir(now).canonicalPath(), QDir(dir.path()).canonicalPath());
}

TEST_F(DesktopFixture, CancelledSaveDialogReturnsNothing) {
    ModalDriver canceller("cancel the save dialog", [&] {
        auto* dlg = activeModal<QFileDialog>();
        if (dlg)
            dlg->reject();
        return dlg != nullptr;
    });
    FileDialogSpec request;
    request.filters = {{"a", "*.m3u"}, {"b", "*.*"}};
    const FileDialogResult r = desktop.saveFileDialog(request);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.filterIndex, 0);
}

TEST_F(DesktopFixture, TheDiscAndItsMirrorDifferVisibly) {
    const QImage a = discImage(), b = mirroredDiscImage();
    EXPECT_EQ(a.size(), QSize(32, 32));
    // A symmetric picture would pass the mirror check below, yet swapping it for its mirror image
    // would show nothing.
    EXPECT_NE(a, b);
    EXPECT_EQ(a.mirrored(true, false), b);
    EXPECT_FALSE(desktop.pictureIcon(Picture::Disc).isNull());
    EXPECT_FALSE(desktop.pictureIcon(Picture::DiscMirrored).isNull());
    EXPECT_TRUE(desktop.pictureIcon(Picture::None).isNull());
}

TEST_F(DesktopFixture, TrayPressesBecomeLeftAndRightClicks) {
    std::vector<TrayClick> clicks;
    desktop.onTrayClick = [&](TrayClick c) { clicks.push_back(c); };
    MenuItem popup("trayMenu", "trayMenu");
    MenuItem next("trayNextItem", "次へ");
    popup.items = {&next};
    desktop.setTrayMenu(&popup);
    TrayIconState r;
    r.picture = Picture::Disc;
    r.tip = u"Pelumo";
    desktop.trayNotify(TrayRequest::Add, r);
    QSystemTrayIcon* tray = desktop.trayIcon();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Pelumo"));
    // In an XEmbed area Qt would open a context menu itself at a right press, beside the popup.
    EXPECT_EQ(tray->contextMenu(), nullptr);
    // The presses are handled before the signal returns, as the X11 tray has always done.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context,
                        QSystemTrayIcon::DoubleClick, QSystemTrayIcon::MiddleClick})
        emit tray->activated(reason);
    EXPECT_EQ(clicks, (std::vector<TrayClick>{TrayClick::Left, TrayClick::Right}));

    r.tip = u"曲 : Pelumo";
    desktop.trayNotify(TrayRequest::Update, r);
    EXPECT_EQ(tray->toolTip(), QString::fromUtf8("曲 : Pelumo"));
    desktop.trayNotify(TrayRequest::Remove, r);
    EXPECT_EQ(desktop.trayIcon(), nullptr);
}

TEST_F(DesktopFixture, StatusNotifierItemOffersTheTrayMenuAndAnswersBeforeItsClicksRun) {
    desktop.statusNotifierCheck = [] { return true; };
    std::vector<TrayClick> clicks;
    desktop.onTrayClick = [&](TrayClick c) { clicks.push_back(c); };
    MenuItem popup("trayMenu", "trayMenu");
    MenuItem next("trayNextItem", "次へ");
    MenuItem line("traySeparator", "-");
    MenuItem show("trayShowHideItem", "表示&&非表示");
    MenuItem hidden("x", "x");
    hidden.setVisible(false);
    popup.items = {&next, &line, &show, &hidden};
    int nextRuns = 0;
    next.onClick = [&] { ++nextRuns; };
    desktop.setTrayMenu(&popup);
    TrayIconState r{Picture::Disc, u"Pelumo"};
    desktop.trayNotify(TrayRequest::Add, r);
    QSystemTrayIcon* tray = desktop.trayIcon();
    ASSERT_TRUE(tray);
    QMenu* menu = tray->contextMenu();
    ASSERT_TRUE(menu);
    QStringList shown;
    for (QAction* a : menu->actions())
        shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown.join(QLatin1Char('|')), QString::fromUtf8("次へ|-|表示&&非表示|x"));
    EXPECT_FALSE(menu->actions()[3]->isVisible());

    // The host's Activate and ContextMenu calls are answered when the signal returns; the clicks
    // run afterwards, so a popup's modal loop never holds the call.
    emit tray->activated(QSystemTrayIcon::Context);
    emit tray->activated(QSystemTrayIcon::Trigger);
    emit tray->activated(QSystemTrayIcon::MiddleClick);
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(qttest::waitFor([&] { return clicks.size() == 2; }, 10000));
    EXPECT_EQ(clicks, (std::vector<TrayClick>{TrayClick::Right, TrayClick::Left}));

    // Choosing an item answers the host first; the item runs from the event loop.
    menu->actions()[0]->trigger();
    EXPECT_EQ(nextRuns, 0);
    ASSERT_TRUE(qttest::waitFor([&] { return nextRuns == 1; }, 10000));

    // The blink's ticks keep the menu in step with the model, and an item that did not change
    // tells the host nothing.
    int changes = 0;
    for (QAction* a : menu->actions())
        QObject::connect(a, &QAction::changed, [&] { ++changes; });
    r.picture = Picture::DiscMirrored;
    desktop.trayNotify(TrayRequest::Update, r);
    EXPECT_EQ(changes, 0);
    next.setEnabled(false);
    hidden.setVisible(true);
    desktop.trayNotify(TrayRequest::Update, r);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[3]->isVisible());
    EXPECT_EQ(changes, 2);
    // So does the host's look before it shows the menu.
    next.setEnabled(true);
    emit menu->aboutToShow();
    EXPECT_TRUE(menu->actions()[0]->isEnabled());

    // Once the model is taken away, the offered menu runs nothing.
    desktop.setTrayMenu(nullptr);
    menu->actions()[0]->trigger();
    qttest::settle();
    EXPECT_EQ(nextRuns, 1);
    desktop.trayNotify(TrayRequest::Remove, r);
    EXPECT_EQ(desktop.trayIcon(), nullptr);
}

TEST_F(DesktopFixture, TopmostKeepsGeometryAndShowsTheWindow) {
    Form form("mainForm", 1);
    form.design(300, 300, 6000, 4500);
    QtForm binding(form, desktop);
    form.show();
    qttest::settle();
    const QRect before = binding.window()->geometry();
    // Kept to tell later whether the window is still the same native one. QWidget::setWindowFlags
    // would hide a visible window, which the second half of this test rules out.
    QWindow* const handle = binding.window()->windowHandle();
    // Hidden first, to show that setTopmost brings the form back both on screen and in the model.
    form.hide();
    desktop.setTopmost(1, true);
    qttest::settle();
    EXPECT_TRUE(binding.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The widget and its native window each hold flags of their own, so both are checked.
    EXPECT_TRUE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(binding.window()->isVisible());
    EXPECT_TRUE(form.visible());
    EXPECT_EQ(binding.window()->geometry(), before);
    // The shown window keeps its native window and stays mapped while the flag changes.
    struct Hides : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            // The comparison adds 0 or 1, and returning false below lets the event go on to the
            // window.
            count += e->type() == QEvent::Hide;
            return false;
        }
    } hides;
    // Installed after the deliberate hide above, so that the count covers only the flag change on
    // a visible window.
    binding.window()->installEventFilter(&hides);
    desktop.setTopmost(1, false);
    qttest::settle();
    EXPECT_FALSE(binding.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(handle->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(binding.window()->windowHandle(), handle);
    EXPECT_EQ(hides.count, 0);
    EXPECT_TRUE(binding.window()->isVisible());
    binding.window()->removeEventFilter(&hides);
    // Unknown handles are ignored.
    desktop.setTopmost(42, true);
}

TEST_F(DesktopFixture, PopupRunsTheChosenItemAfterItCloses) {
    MenuItem popup("trayMenu", "trayMenu");
    MenuItem show("trayShowHideItem", "表示&&非表示");
    MenuItem hidden("x", "x");
    hidden.setVisible(false);
    popup.items = {&hidden, &show};
    bool menuOpenWhenRun = true;
    show.onClick = [&] { menuOpenWhenRun = QApplication::activePopupWidget() != nullptr; };
    qttest::PopupChoice chooser("choose 表示&&非表示 in the popup", 1,
                                [](QMenu& menu) { EXPECT_FALSE(menu.actions()[0]->isVisible()); });
    desktop.popupMenu(popup);
    EXPECT_FALSE(menuOpenWhenRun);
}

TEST_F(DesktopFixture, YieldRunsPendingEventsAndTicks) {
    int ticks = 0;
    Timer t("t", 1, true);
    t.onTimer = [&] { ++ticks; };
    t.attach(clock);
    bool posted = false;
    QTimer::singleShot(0, [&] { posted = true; });
    QElapsedTimer e;
    e.start();
    // Spins without an event loop, so neither the tick nor the posted call can run yet; after 5 ms
    // the 1 ms timer is overdue, and yieldEvents has both to deliver.
    while (e.elapsed() < 5) {
    }
    desktop.yieldEvents();
    EXPECT_TRUE(posted);
    EXPECT_GE(ticks, 1);
}

} // namespace
} // namespace toolkit::qt

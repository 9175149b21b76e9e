/*
 * Tests the Qt binding of the toolkit's form model from both sides: a test changes the model and
 * looks at the widgets, or acts on the window as a user would and looks at the model. The fixture
 * builds one form whose handlers append short strings to a shared log, so a test can compare which
 * events were raised, how often and in what order. Part of the traffic passes through Qt's event
 * loop, so a test calls settle before it looks at what depends on that. A derived fixture plays
 * drags onto the list, and a last test lets the model die while its binding lives on.
 */
#include "toolkit/qt/qt_form.h"

#include <QKeySequence>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/failure.h"
#include "toolkit/qt/qt_clock.h"
#include "toolkit/qt/qt_desktop.h"
#include "toolkit/qt/qt_test_util.h"
#include "toolkit/qt/twips.h"

namespace toolkit::qt {
namespace {

using qttest::settle;
using qttest::waitFor;

// A small window: a button, a title list, a menu bar with a submenu, a plain bar item and a
// hidden popup menu, and a log of the events the model raised.
struct FormFixture : ::testing::Test {
    QtClock clock;
    QtDesktop desktop{clock};
    Form form{"mainForm", 1};
    CommandButton button{"en", "all clear"};
    ListBox list{"titleList"};
    MenuItem file{"file", "ﾌｧｲﾙ(&O)"};
    MenuItem add{"addListItem", "リストの追加　　　　　", "Ctrl+H"};
    MenuItem bar{"cot", "ｺﾝﾄﾛｰﾙﾊﾞｰ       ", "Ctrl+C", true};
    MenuItem sep{"traySeparator1", "-"};
    MenuItem next{"nextItem", "次へ(&Z)"};
    MenuItem popup{"trayMenu", "trayMenu"};
    MenuItem both{"trayShowHideItem", "表示&&非表示"};
    std::vector<std::string> log;
    // Bound to the form and controls above, so it is declared after them and would be destroyed
    // before them even without TearDown.
    std::unique_ptr<QtForm> binding;

    // The model is filled in first, then bound, then shown. Settling and clearing the log at the
    // end keeps events of the start-up out of a test's expectations.
    void SetUp() override {
        form.setCaption("Pelumo");
        // Sizes in the model are twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips,
        // so this form is 485 by 323 pixels; tests convert with px instead of relying on that
        // density.
        form.design(100, 100, 7275, 4845);
        form.keyPreview = true;
        button.design(5460, 0, 1665, 195);
        list.design(5490, 210, 1620, 3000);
        // Needed for the drop tests: with the mode None the list refuses a drag without asking its
        // handler.
        list.dropMode = DropMode::Files;
        file.items = {&add, &sep, &bar};
        popup.items = {&both};
        form.menus = {&file, &next, &popup};
        form.onResize = [this] { log.push_back("Resize"); };
        form.onKeyDown = [this](const KeyPress& k) {
            // The names are looked up by the key's numeric value, so their order must follow the
            // enumeration, and a key added there needs a name here.
            const char* names[] = {"Escape", "Space", "Left", "Right"};
            log.push_back(std::string("KeyDown ") + names[int(k.key)] +
                          (k.modified ? " modified" : ""));
            return false;
        };
        list.onClick = [this] { log.push_back("Click " + std::to_string(list.listIndex())); };
        // The list index is recorded at the moment of the press, which shows whether the selection
        // had already moved. "MouseDown 1 0 1" is the left button, no modifier, row 1 selected.
        list.onMouseDown = [this](const Pointer& press) {
            log.push_back("MouseDown " + std::to_string(press.buttons) + " " +
                          std::to_string(press.shift) + " " + std::to_string(list.listIndex()));
        };
        add.onClick = [this] { log.push_back("addListItem"); };
        bar.onClick = [this] { log.push_back("cot"); };
        next.onClick = [this] { log.push_back("nextItem"); };
        binding = std::make_unique<QtForm>(form, desktop);
        binding->addButton(button);
        binding->addList(list);
        form.show();
        settle();
        log.clear();
    }
    // The binding goes while the form, the controls and the desktop it was made with still exist.
    void TearDown() override { binding.reset(); }

    QMainWindow* window() { return binding->window(); }
    QListView* view() { return static_cast<QListView*>(binding->widget(list)); }
    int px(double twips) { return toPixels(twips, window()); }
    // The rectangle is in the viewport's coordinates, so clicks at this point are sent to the
    // viewport and not to the view.
    QPoint rowCentre(int row) {
        return view()->visualRect(view()->model()->index(row, 0)).center();
    }
    // Compares whole entries: "Resize" does not count "Resize 2 1", which some tests log instead.
    int count(const std::string& entry) { return int(std::count(log.begin(), log.end(), entry)); }
};

TEST_F(FormFixture, ModelSizeReachesTheWindowOnceAndIsNotEchoed) {
    form.setWidth(9000);
    form.setHeight(6000);
    settle();
    EXPECT_EQ(window()->frameGeometry().width(), px(9000));
    EXPECT_EQ(window()->frameGeometry().height(), px(6000));
    // One Resize per assignment, none from the window system's report of it.
    EXPECT_EQ(count("Resize"), 2);
    // Exact equality matters: a figure converted back from whole pixels could differ from the
    // assigned one, so this shows that the model kept its own.
    EXPECT_DOUBLE_EQ(form.width(), 9000);

    form.move(1500, 1200);
    settle();
    EXPECT_EQ(window()->frameGeometry().topLeft(), QPoint(px(1500), px(1200)));
    // The same holds for the position, which must not come back rounded to pixels.
    EXPECT_DOUBLE_EQ(form.left(), 1500);
}

TEST_F(FormFixture, UserResizeReachesTheModelExactlyOnce) {
    // Holds the width of the left border and the height of the title bar with the top border; the
    // other two sides are left at 0.
    const QMargins fm(window()->geometry().left() - window()->frameGeometry().left(),
                      window()->geometry().top() - window()->frameGeometry().top(), 0, 0);
    // Aims at an outer size of 640 by 400, taking the right and bottom borders to be as wide as
    // the left one. With a left border of 4 and a top of 24, the inner size is 632 by 372.
    window()->resize(640 - 2 * fm.left(), 400 - fm.top() - fm.left());
    settle();
    EXPECT_EQ(count("Resize"), 1);
    // The model's size is that of the window with its frame, so it is compared with the frame
    // geometry.
    EXPECT_DOUBLE_EQ(form.width(), toTwips(window()->frameGeometry().width(), window()));
    EXPECT_DOUBLE_EQ(form.height(), toTwips(window()->frameGeometry().height(), window()));
}

TEST_F(FormFixture, UserMoveReachesTheModelWithoutAResize) {
    window()->move(200, 150);
    settle();
    // For a top-level widget, move places the frame's corner, which is also what the model's left
    // and top describe.
    EXPECT_DOUBLE_EQ(form.left(), toTwips(200, window()));
    EXPECT_DOUBLE_EQ(form.top(), toTwips(150, window()));
    EXPECT_EQ(count("Resize"), 0);
}

TEST_F(FormFixture, ResizeHandlerThatResizesAgainSettles) {
    // A handler that answers a user resize with a size of its own: the window ends at the
    // model's size, and the two Resizes are the user's and the handler's assignment.
    form.onResize = [this] {
        log.push_back("Resize");
        // The condition ends the recursion: the Resize that setWidth raises finds 8000 and assigns
        // nothing more.
        if (form.width() != 8000)
            form.setWidth(8000);
    };
    window()->resize(700, 450);
    settle(10);
    EXPECT_EQ(count("Resize"), 2);
    EXPECT_EQ(window()->frameGeometry().width(), px(8000));
}

TEST_F(FormFixture, WindowStateFollowsTheModelAndTheUser) {
    // The second figure tells a maximized size (the screen's) from the normal one.
    form.onResize = [this] {
        // The first figure is the state: 0 normal, 1 minimized, 2 maximized. The form starts 7275
        // twips wide, so the second becomes 1 only at a larger size; this needs a screen wider
        // than 9000 twips, 600 pixels at 96 dots per inch.
        log.push_back("Resize " + std::to_string(static_cast<int>(form.windowState())) + " " +
                      std::to_string(form.width() > 9000));
    };
    form.setWindowState(toolkit::WindowState::Maximized);
    settle();
    EXPECT_TRUE(window()->isMaximized());
    // The nested Resize already read the maximized size.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Resize 2 1");

    log.clear();
    window()->showNormal();
    settle();
    EXPECT_EQ(form.windowState(), toolkit::WindowState::Normal);
    ASSERT_FALSE(log.empty());
    // Compares just the first eight characters, the event and its state, and leaves the width
    // figure open.
    EXPECT_EQ(log.front().substr(0, 8), "Resize 0");

    log.clear();
    window()->showMinimized();
    settle();
    EXPECT_EQ(form.windowState(), toolkit::WindowState::Minimized);
    // The whole log is compared here: minimizing raises a single Resize, and the model keeps a
    // width below 9000.
    EXPECT_EQ(log, (std::vector<std::string>{"Resize 1 0"}));
}

// Counts the times a widget is hidden.
struct HideCounter : QObject {
    int hides = 0;
    // Returning false passes the event on, so the window behaves as it would without the counter.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide)
            ++hides;
        return false;
    }
};

TEST_F(FormFixture, HideAndShowInOneHandlerLeaveTheWindowMapped) {
    // A window unmapped and mapped again at once can be lost by a window manager that is still
    // withdrawing it; a handler that hides, moves and shows only moves the window.
    HideCounter counter;
    window()->installEventFilter(&counter);
    form.hide();
    form.move(1500, 1200);
    form.show();
    settle();
    // The hide was still waiting for the event loop when show was called, so the window never
    // received a hide event.
    EXPECT_EQ(counter.hides, 0);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->frameGeometry().topLeft(), QPoint(px(1500), px(1200)));

    // A hide that stays is done once control is back in the event loop.
    form.hide();
    settle();
    EXPECT_EQ(counter.hides, 1);
    EXPECT_FALSE(window()->isVisible());
    window()->removeEventFilter(&counter);
}

TEST_F(FormFixture, VisibleEnabledAndCaptionMirrorTheModel) {
    form.setCaption("曲 : Pelumo");
    EXPECT_EQ(window()->windowTitle(), QString::fromUtf8("曲 : Pelumo"));
    form.setEnabled(false);
    EXPECT_FALSE(window()->isEnabled());
    form.hide();
    settle();
    EXPECT_FALSE(window()->isVisible());
    form.show();
    // Checked without settling first: showing takes effect at once, while the hide above had to
    // wait for the event loop.
    EXPECT_TRUE(window()->isVisible());
    button.move(300, 450, 1500, 300);
    EXPECT_EQ(binding->widget(button)->geometry(), QRect(px(300), px(450), px(1500), px(300)));
    button.setVisible(false);
    // Asks whether the button would show inside its window, so the answer is about the button's
    // own flag and does not depend on the window being on the screen.
    EXPECT_FALSE(binding->widget(button)->isVisibleTo(window()));
}

TEST_F(FormFixture, MenusShowTheModelsCaptionsShortcutsAndChecks) {
    QAction* a = binding->action(add);
    QAction* c = binding->action(bar);
    ASSERT_TRUE(a && c);
    // Trailing spaces, full-width and half-width, are part of the captions.
    EXPECT_EQ(a->text(), QString::fromUtf8("リストの追加　　　　　"));
    EXPECT_EQ(c->text(), QString::fromUtf8("ｺﾝﾄﾛｰﾙﾊﾞｰ       "));
    EXPECT_EQ(a->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_H));
    EXPECT_TRUE(c->isChecked());
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(binding->action(sep)->isSeparator());
    // "&&" shows one "&" and gives no access key; "&O" gives O.
    QAction* b = binding->action(both);
    EXPECT_EQ(b->iconText(), QString::fromUtf8("表示&非表示"));
    EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty());
    EXPECT_EQ(QKeySequence::mnemonic(binding->action(file)->text()),
              QKeySequence(Qt::ALT | Qt::Key_O));

    bar.setChecked(false);
    EXPECT_FALSE(c->isChecked());
    add.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    popup.setVisible(false);
    EXPECT_FALSE(binding->action(popup)->isVisible());
    EXPECT_FALSE(window()->menuBar()->actions().contains(binding->action(popup)) &&
                 binding->action(popup)->isVisible());
}

TEST_F(FormFixture, ChoosingAnItemRunsItsClickAndTheModelKeepsTheCheck) {
    // The handler leaves the mark as it was: Qt's own toggle must not stay.
    binding->action(bar)->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"cot"}));
    EXPECT_TRUE(binding->action(bar)->isChecked());

    // The item starts checked. Qt's toggle and the handler both lead to unchecked, and the two
    // must agree instead of cancelling each other out.
    bar.onClick = [this] { bar.setChecked(!bar.checked()); };
    binding->action(bar)->trigger();
    EXPECT_FALSE(binding->action(bar)->isChecked());
    EXPECT_FALSE(bar.checked());

    binding->action(next)->trigger();
    add.setEnabled(false);
    // A disabled QAction ignores trigger, so the log gains no "addListItem". The second click on
    // the bar item left no "cot" either, because its handler had been replaced.
    binding->action(add)->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"cot", "nextItem"}));
}

TEST_F(FormFixture, SelectionByCodeMirrorsWithoutASecondClick) {
    for (const char* t : {"a", "b", "c"})
        list.addItem(t);
    list.setListIndex(2);
    // The model raises Click for the assignment itself; the selection change this causes in the
    // view must not come back as a second one.
    EXPECT_EQ(log, (std::vector<std::string>{"Click 2"}));
    EXPECT_EQ(view()->currentIndex().row(), 2);
    EXPECT_TRUE(view()->selectionModel()->isRowSelected(2, QModelIndex()));
    settle();
    EXPECT_EQ(log.size(), 1u);

    // The selection stays on "c": removing row 0 moves it from index 2 to 1, without a Click.
    // Removing row 1 then takes "c" itself away and leaves nothing selected.
    list.removeItem(0);
    EXPECT_EQ(view()->model()->rowCount(), 2);
    EXPECT_EQ(view()->currentIndex().row(), 1);
    list.removeItem(1);
    EXPECT_FALSE(view()->selectionModel()->hasSelection());
    list.clear();
    EXPECT_EQ(view()->model()->rowCount(), 0);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FormFixture, UserPressesSelectThenRaiseMouseDown) {
    for (const char* t : {"a", "b", "c"})
        list.addItem(t);
    // Added rows are announced to the view from the event loop, so this comes before rowCentre
    // measures them.
    settle();
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    // The row already selected runs Click again.
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowCentre(1));
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(2));
    QTest::mouseClick(view()->viewport(), Qt::RightButton, Qt::ControlModifier, rowCentre(0));
    // The figures after MouseDown are the button (1 left, 2 right), the modifier (1 Shift, 2
    // Control) and the selected row. The right click on row 0 raises no Click and leaves row 2
    // selected.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Click 1", "MouseDown 1 0 1", "Click 1", "MouseDown 1 0 1",
                                        "Click 2", "MouseDown 1 1 2", "MouseDown 2 2 2"}));
    EXPECT_EQ(view()->currentIndex().row(), 2);
}

TEST_F(FormFixture, KeyboardMoveInTheListIsAUserSelection) {
    for (const char* t : {"a", "b", "c"})
        list.addItem(t);
    list.setListIndex(0);
    log.clear();
    view()->setFocus();
    // Sent straight to the list, so this covers the list's own handling of the key; the next test
    // goes through the window instead.
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(list.listIndex(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"Click 1"}));
}

TEST_F(FormFixture, KeysReachTheFormFirstAndGoOn) {
    for (const char* t : {"a", "b"})
        list.addItem(t);
    list.setListIndex(0);
    log.clear();
    view()->setFocus();
    // Keys sent to the native window take the application's normal route to the focused widget,
    // which gives the form its chance to see them first.
    QWindow* w = window()->windowHandle();
    ASSERT_TRUE(w);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::keyClick(w, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
    QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Space, Qt::ControlModifier);
    // Shift alone does not count as modified: this one is logged as plain "KeyDown Right", while
    // Space with Control is logged as modified.
    QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
    // Only the keys the program answers reach it, named, the modifier keys among the others.
    std::vector<std::string> keys;
    // The log also holds the Click raised when Down moved the selection, so the key entries are
    // picked out before comparing.
    for (const std::string& e : log)
        if (e.rfind("KeyDown", 0) == 0)
            keys.push_back(e);
    EXPECT_EQ(keys, (std::vector<std::string>{"KeyDown Escape", "KeyDown Space modified",
                                              "KeyDown Right"}));
    // Down went on to the list, which moved its selection.
    EXPECT_EQ(list.listIndex(), 1);
}

TEST_F(FormFixture, FailureInAHandlerEndsOnlyThatEvent) {
    // The same exception is thrown on four routes into the program: a button, the list, a menu
    // item and a key. None of them may let it escape into Qt's event handling.
    button.onClick = [] { throw Failure("row 9"); };
    list.onClick = [] { throw Failure("row 9"); };
    bar.onClick = [] { throw Failure("row 9"); };
    form.onKeyDown = [](const KeyPress&) -> bool { throw Failure("row 9"); };
    list.addItem("a");
    settle();
    QTest::mouseClick(static_cast<QPushButton*>(binding->widget(button)), Qt::LeftButton);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rowCentre(0));
    binding->action(bar)->trigger();
    QTest::keyClick(window()->windowHandle(), Qt::Key_Escape);
    settle();
    // The row is selected before Click runs, so the selection stands although the handler threw.
    EXPECT_EQ(list.listIndex(), 0);
    EXPECT_TRUE(window()->isVisible());
}

// Memory that runs out in a handler (a file that reads on and on), or any other exception, ends
// that event as a Failure does, and says so: a line on stderr and one error box at a time.
TEST_F(FormFixture, AnyOtherExceptionEndsOnlyThatEventAndIsReported) {
    // Gathers the message boxes now on the screen. Hidden ones are left out, so an accepted box
    // drops from the count even if its widget still exists.
    const auto boxes = [] {
        std::vector<QMessageBox*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                shown.push_back(box);
        return shown;
    };
    // The stderr line quotes the exception's own text, except for lack of memory, which has a
    // wording of its own. The box shows a general message and leaves the exception's text out.
    const struct {
        std::function<void()> handler;
        const char* line;
        const char* text;
    } cases[] = {
        {[] { throw std::bad_alloc(); }, "pelumo: out of memory; what it was doing was given up\n",
         "メモリが足りないため、操作を中止しました"},
        {[] { throw std::length_error("basic_string::_M_create"); },
         "pelumo: basic_string::_M_create; what it was doing was given up\n",
         "予期しないエラーのため、操作を中止しました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bar.onClick = c.handler;
        button.onClick = c.handler;
        ::testing::internal::CaptureStderr();
        binding->action(bar)->trigger();
        QTest::mouseClick(static_cast<QPushButton*>(binding->widget(button)), Qt::LeftButton);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Two events failed, the menu item and the button, so the line is expected twice, although
        // a single box stands for both.
        EXPECT_EQ(said, std::string(c.line) + c.line) << "each event says it";
        ASSERT_TRUE(waitFor([&] { return !boxes().empty(); }));
        settle();
        ASSERT_EQ(boxes().size(), 1u) << "one box at a time";
        EXPECT_EQ(boxes().front()->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(boxes().front()->windowTitle(), QStringLiteral("エラー"));
        // Closed before the next case, which otherwise could not tell its own box from this one.
        boxes().front()->accept();
        ASSERT_TRUE(waitFor([&] { return boxes().empty(); }));
        EXPECT_TRUE(window()->isVisible());
    }
}

TEST_F(FormFixture, CloseBoxRunsUnloadThenTheAfterStep) {
    form.onUnload = [this] { log.push_back("Unload"); };
    binding->afterClose = [this] { log.push_back("after"); };
    window()->close();
    // The second close, with the form disabled, must add nothing: the log holds just one Unload
    // and the step that follows it.
    form.setEnabled(false);
    window()->close();
    EXPECT_EQ(log, (std::vector<std::string>{"Unload", "after"}));
}

TEST_F(FormFixture, MillionAppendsAreAnnouncedAsOneInsertion) {
    QSignalSpy inserted(view()->model(), &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000000; ++i)
        list.addItem("t" + std::to_string(i));
    // Nothing is announced while the loop runs, since control has not returned to the event loop;
    // afterwards one signal covers the whole range. A signal for each row would make the view
    // update itself a million times.
    EXPECT_EQ(inserted.count(), 0);
    settle();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(view()->model()->rowCount(), 1000000);
    EXPECT_EQ(view()->model()->index(999999, 0).data().toString(), QStringLiteral("t999999"));
    // A selection made before the rows are announced still shows.
    list.addItem("last");
    // The list now holds 1000001 items, so this is its last index. There is no settle in between:
    // the waiting row has to reach the view's model before it can become current.
    list.setListIndex(1000000);
    EXPECT_EQ(view()->currentIndex().row(), 1000000);
    view()->scrollToBottom();
    settle();
}

// Drops: a synthetic uri-list drop delivers the local paths in order.
struct DropFixture : FormFixture {
    std::vector<std::string> dropped;
    std::vector<DragEvent::Phase> phases;
    // The effect the handler gives back during a drag; a test sets DropNone to have the program
    // refuse.
    int answer = DropCopy;
    // The base set-up has already bound the list, so these handlers are put on it afterwards and
    // must still be the ones called.
    void SetUp() override {
        FormFixture::SetUp();
        list.onDragOver = [this](DragEvent& drag) {
            phases.push_back(drag.phase);
            drag.effect = answer;
        };
        list.onDragDrop = [this](DragEvent& drop) { dropped = drop.data.files; };
    }
    // The caller owns the result; a drag event merely points to it, so it has to outlive send.
    QMimeData* mime(const QList<QUrl>& urls) {
        auto* m = new QMimeData;
        m->setUrls(urls);
        return m;
    }
    // Plays a whole drag at the centre of the list: enter, one move, then the drop. True means
    // that the drop was accepted as a copy; both copy and move are offered unless a test narrows
    // that.
    bool send(QMimeData& m, Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
        const QPoint p = view()->viewport()->rect().center();
        QDragEnterEvent enter(p, actions, &m, Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &enter);
        // As in a real drag, a widget that refuses the enter gets neither a move nor a drop, so
        // the drop handler is not reached.
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(p, actions, &m, Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &move);
        QDropEvent drop(p, actions, &m, Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &drop);
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }
};

TEST_F(DropFixture, LocalPathsArriveInOrderAndRemoteOnesAreLeftOut) {
    std::unique_ptr<QMimeData> m(
        mime({QUrl::fromLocalFile("/music/b.mp3"), QUrl(QStringLiteral("http://127.0.0.1/x.mp3")),
              QUrl::fromLocalFile("/music/曲 a.wav")}));
    EXPECT_TRUE(send(*m));
    EXPECT_EQ(dropped, (std::vector<std::string>{"/music/b.mp3", "/music/曲 a.wav"}));
    // The enter and the move each ask the drag handler once; the drop itself goes to the other
    // handler and adds no phase.
    EXPECT_EQ(phases,
              (std::vector<DragEvent::Phase>{DragEvent::Phase::Enter, DragEvent::Phase::Over}));
}

TEST_F(DropFixture, WhatCannotBeCopiedIsRefused) {
    std::unique_ptr<QMimeData> remote(mime({QUrl(QStringLiteral("http://127.0.0.1/x.mp3"))}));
    EXPECT_FALSE(send(*remote));
    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText(QStringLiteral("/music/b.mp3"));
    EXPECT_FALSE(send(*text));
    std::unique_ptr<QMimeData> local(mime({QUrl::fromLocalFile("/music/b.mp3")}));
    // The source offers a move alone. Like the two cases before it, this is refused by the binding
    // without asking the model, which the empty phases confirm.
    EXPECT_FALSE(send(*local, Qt::MoveAction));
    EXPECT_TRUE(phases.empty());
    // The program's answer decides.
    answer = DropNone;
    EXPECT_FALSE(send(*local));
    // The answer is set back to copy, so a refusal now can come only from the mode. The phases are
    // cleared because the DropNone case did ask the handler.
    list.dropMode = DropMode::None;
    answer = DropCopy;
    phases.clear();
    EXPECT_FALSE(send(*local));
    EXPECT_TRUE(phases.empty());
}

// A form whose model dies first (a dialog that is unloaded from its own button).
TEST(QtFormLifetime, ModelThatDiesFirstIsNotTouchedAgain) {
    QtClock clock;
    QtDesktop desktop(clock);
    struct Box {
        Form f{"aboutBox", 3};
        CommandButton ok{"closeButton", "閉じる"};
    };
    // On the heap, so that the model can be destroyed while the binding, a local object, lives on.
    auto box = std::make_unique<Box>();
    QtForm binding(box->f, desktop, QtForm::Options{true, false, true});
    QPushButton* b = binding.addButton(box->ok, true);
    // As the about box's button does: the box goes from inside its own click.
    box->ok.onClick = [&box] { box.reset(); };
    box->f.show();
    // Escape runs the button's handler, which destroys the form and the button's model while the
    // key is still being handled. From then on the binding must report itself as not alive and
    // keep its window hidden.
    QTest::keyClick(binding.window()->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(box);
    EXPECT_FALSE(binding.alive());
    EXPECT_FALSE(binding.window()->isVisible());
    // The Qt button outlives its model, so a later click on it must find that there is nothing
    // left to call.
    b->click();
    // Addresses the dead form by its number, the 3 it was constructed with; the call must neither
    // reach the model nor bring the window back.
    desktop.setTopmost(3, true);
    EXPECT_FALSE(binding.window()->isVisible());
}

} // namespace
} // namespace toolkit::qt

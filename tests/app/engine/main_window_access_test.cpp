// What assistive technology finds in the main window as the program builds it, with the real
// player: every control has a name in the captions' language, and the sliders take the focus.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>

#include "app/main_window_binding.h"
#include "player/mpv/mpv_player.h"
#include "player/mpv/player_widget.h"
#include "support/scripted_desktop.h"
#include "toolkit/qt/qt_clock.h"

namespace {

bool japanese(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x3000)
            return true;
    return false;
}

TEST(MainWindowAccess, EveryControlHasAJapaneseNameAndTheSlidersTakeTheFocus) {
    toolkit::qt::QtClock clock;
    toolkit::qt::QtDesktop desktop{clock};
    support::FakeFiles files;
    support::FakeRandom random;
    auto* client = new QWidget;
    player::mpv::MpvPlayer player(client, player::mpv::Options{.nullOutputs = true});
    auto m = ui::makeMainWindow({desktop, files, random, clock}, player);
    app::MainWindowBinding binding(*m, desktop, client);
    m->mainForm.show();
    QApplication::processEvents();
    QMainWindow* main = binding.form().window();

    QWidget* picture = player.widget()->video();
    int controls = 0, sliders = 0;
    for (QWidget* w : main->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(main) || qobject_cast<QScrollBar*>(w))
            continue;
        const bool control = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QAbstractSlider*>(w) ||
                             qobject_cast<QAbstractItemView*>(w) || qobject_cast<QMenuBar*>(w) ||
                             w == picture;
        // A list's viewport is the list itself to assistive technology.
        if (!control || qobject_cast<QAbstractItemView*>(w->parentWidget()))
            continue;
        ++controls;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_TRUE(a) << w->metaObject()->className();
        const QString name = a->text(QAccessible::Name);
        EXPECT_TRUE(japanese(name))
            << w->metaObject()->className() << " is named \"" << name.toStdString() << "\"";
        if (qobject_cast<QAbstractSlider*>(w)) {
            ++sliders;
            EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << name.toStdString();
            EXPECT_EQ(a->role(), QAccessible::Slider) << name.toStdString();
        }
    }
    // Play/pause, stop, mute, the two sliders, the picture, the list, the button, the menu bar.
    EXPECT_GE(controls, 9);
    EXPECT_EQ(sliders, 2);
}

} // namespace

// The form's menu bar: the model's menus as QMenu and QAction, their clicks and check marks.

#include <QMenuBar>

#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_form_internal.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_menus.h"

namespace toolkit::qt {

void QtForm::bindMenus() {
    // QMainWindow::menuBar() creates a bar when there is none, so a form without menus must return
    // before that call.
    if (form_.menus.empty())
        return;
    QMenuBar* bar = window_->menuBar();
    for (MenuItem* top : form_.menus) {
        QAction* action = nullptr;
        if (top->items.empty()) {
            action = bar->addAction(menuText(*top));
        } else {
            QMenu* m = bar->addMenu(menuText(*top));
            // bindItem tells a menu from a plain item by this entry, so it has to exist before the
            // call below.
            menus_[top] = m;
            action = m->menuAction();
        }
        bindItem(*top, action);
    }
}

// Works down the tree by calling itself for each child, so children enter bound_ before their
// parent.
void QtForm::bindItem(MenuItem& item, QAction* action) {
    applyItem(*action, item);
    actions_[&item] = action;
    auto it = menus_.find(&item);
    if (it != menus_.end()) {
        action->setCheckable(false);
        for (MenuItem* child : item.items) {
            QAction* a = nullptr;
            if (child->items.empty()) {
                a = it->second->addAction(QString());
            } else {
                QMenu* sub = it->second->addMenu(menuText(*child));
                // The iterator stays good while this loop and the nested calls insert, because
                // std::map insertions leave iterators valid; other containers may not.
                menus_[child] = sub;
                a = sub->menuAction();
            }
            bindItem(*child, a);
        }
    } else {
        connect(action, &QAction::triggered, this, [this, &item, action] {
            if (!alive())
                return;
            // The click handler may unload the form and destroy the item, hence the second alive()
            // test before the item is read again.
            guarded([&item] { item.click(); });
            // Qt toggled the check on its own; the model's mark is the one that shows.
            if (alive()) {
                // Only a checked item is checkable. Clicking a checked one makes Qt clear the
                // mark, and if the handler leaves the model checked, it is set again here;
                // setChecked does not emit triggered, so no second click follows.
                action->setCheckable(item.checked());
                action->setChecked(item.checked());
            }
        });
    }
    const bool isMenu = it != menus_.end();
    item.observer = watch([&item, action, isMenu](Change c) {
        switch (c) {
        case Change::Checked:
            if (!isMenu) {
                action->setCheckable(item.checked());
                action->setChecked(item.checked());
            }
            break;
        case Change::Enabled:
            action->setEnabled(item.enabled());
            break;
        case Change::Visible:
            action->setVisible(item.visible());
            break;
        default:
            break;
        }
    });
    bound_.push_back(&item);
}

// Items that open a menu are found here too, through their menu's own action, while menu() knows
// only those.
QAction* QtForm::action(const MenuItem& item) const {
    auto it = actions_.find(&item);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* QtForm::menu(const MenuItem& item) const {
    auto it = menus_.find(&item);
    return it == menus_.end() ? nullptr : it->second;
}

} // namespace toolkit::qt

#include "toolkit/qt/qt_menus.h"

#include <QKeySequence>

namespace toolkit::qt {

QString menuText(const MenuItem& item) {
    return QString::fromUtf8(item.caption());
}

namespace {

// Everything of the item but its shortcut. QAction's setters ignore a value it already has.
void applyState(QAction& action, const MenuItem& item) {
    if (item.isSeparator()) {
        action.setSeparator(true);
    } else {
        action.setText(menuText(item));
        // Only a checked item is checkable, so that an unchecked one shows no empty box.
        action.setCheckable(item.checked());
        action.setChecked(item.checked());
    }
    action.setEnabled(item.enabled());
    action.setVisible(item.visible());
}

} // namespace

void applyItem(QAction& action, const MenuItem& item) {
    applyState(action, item);
    if (!item.isSeparator() && !item.shortcut().empty())
        action.setShortcut(QKeySequence::fromString(QString::fromUtf8(item.shortcut()),
                                                    QKeySequence::PortableText));
}

void fillMenu(QMenu& menu, const MenuItem& parent, std::map<QAction*, MenuItem*>& items) {
    for (MenuItem* child : parent.items) {
        QAction* action = nullptr;
        if (child->items.empty()) {
            action = menu.addAction(QString());
        } else {
            QMenu* sub = menu.addMenu(menuText(*child));
            fillMenu(*sub, *child, items);
            action = sub->menuAction();
        }
        applyState(*action, *child);
        items[action] = child;
    }
}

void refreshMenu(const std::map<QAction*, MenuItem*>& items) {
    for (const auto& [action, item] : items)
        applyState(*action, *item);
}

} // namespace toolkit::qt

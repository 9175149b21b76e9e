#include "toolkit/qt/qt_menus.h"

#include <QKeySequence>

namespace toolkit::qt {

QString menuText(const MenuItem& item) {
    return QString::fromUtf8(item.caption());
}

void applyItem(QAction& action, const MenuItem& item) {
    if (item.isSeparator()) {
        action.setSeparator(true);
    } else {
        action.setText(menuText(item));
        if (!item.shortcut().empty())
            action.setShortcut(QKeySequence::fromString(QString::fromUtf8(item.shortcut()),
                                                        QKeySequence::PortableText));
        // Only a checked item is checkable, so that an unchecked one shows no empty box.
        action.setCheckable(item.checked());
        action.setChecked(item.checked());
    }
    action.setEnabled(item.enabled());
    action.setVisible(item.visible());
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
        applyItem(*action, *child);
        // A popup's shortcuts would clash with the menu bar's own.
        action->setShortcut(QKeySequence());
        items[action] = child;
    }
}

} // namespace toolkit::qt

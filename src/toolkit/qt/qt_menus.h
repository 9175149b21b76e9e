#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <map>

#include "toolkit/menu_item.h"

namespace toolkit::qt {

// A menu item's caption as Qt takes it: "&" marks the access key and "&&" shows one "&" in both.
QString menuText(const MenuItem& item);

// Gives an action the model item's caption, shortcut, check mark, enabled and visible states.
void applyItem(QAction& action, const MenuItem& item);

// Fills a menu with actions for the item's children as they are now, without their shortcuts
// (they would clash with the menu bar's own); 'items' tells which model item each action stands
// for.
void fillMenu(QMenu& menu, const MenuItem& parent, std::map<QAction*, MenuItem*>& items);

// Brings the actions of a menu that fillMenu made in step with their items again. An action
// whose item has not changed is left as it is, so it tells nobody of a change.
void refreshMenu(const std::map<QAction*, MenuItem*>& items);

} // namespace toolkit::qt

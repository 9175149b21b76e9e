// The form's child controls: buttons, lists, labels and pictures placed absolutely in twips.

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <algorithm>

#include "toolkit/qt/qt_form.h"
#include "toolkit/qt/qt_form_internal.h"
#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/twips.h"

namespace toolkit::qt {

// Only the far edges go through the sum: at 15 twips to the pixel, with rounding to nearest, a
// child at left 100 and width 100 spans pixels 7 to 13, and a neighbour at left 200 starts at 13
// too.
void QtForm::applyChildGeometry(const Control& c, QWidget* w) {
    const int x = toPixels(c.left(), client_);
    const int y = toPixels(c.top(), client_);
    // Edges are rounded, not sizes, so that children that touch in twips touch on screen.
    const int r = toPixels(c.left() + c.width(), client_);
    const int b = toPixels(c.top() + c.height(), client_);
    // A far edge that lands before the near one gives an empty widget, not a negative size.
    w->setGeometry(x, y, std::max(0, r - x), std::max(0, b - y));
}

// The starting state is copied by hand because the observer, set last, carries only later changes.
void QtForm::bindChild(Control& control, QWidget* w) {
    w->setObjectName(fromUtf8(control.name()));
    applyChildGeometry(control, w);
    w->setVisible(control.visible());
    w->setEnabled(control.enabled());
    widgets_[&control] = w;
    // Listed so that the destructor can take the observer off a control that outlives the binding.
    bound_.push_back(&control);
    auto apply = [this, &control, w](Change c) {
        switch (c) {
        case Change::Geometry:
            applyChildGeometry(control, w);
            break;
        case Change::Visible:
            w->setVisible(control.visible());
            break;
        case Change::Enabled:
            w->setEnabled(control.enabled());
            break;
        case Change::Caption:
            // The model's type decides whether the cast of w holds: addLabel and addPicture both
            // pass a QLabel.
            if (auto* label = dynamic_cast<Label*>(&control))
                static_cast<QLabel*>(w)->setText(fromUtf8(label->caption()));
            break;
        // The cast pointer serves only as a key; a control that addList did not register is
        // ignored.
        case Change::Selection: {
            auto it = lists_.find(static_cast<const ListBox*>(&control));
            if (it != lists_.end())
                it->second->mirrorSelection();
            break;
        }
        case Change::Picture:
            if (auto* pic = dynamic_cast<PictureBox*>(&control)) {
                static_cast<QLabel*>(w)->setPixmap(
                    desktop_.pictureIcon(pic->picture()).pixmap(32, 32));
            }
            break;
        default:
            break;
        }
    };
    // The wrapper drops changes once the binding is gone, and its destruction with the control is
    // what reports that death.
    control.observer = watch(apply);
}

QPushButton* QtForm::addButton(CommandButton& button, bool defaultAndCancel) {
    auto* b = new QPushButton(fromUtf8(button.caption()), client_);
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, &button] {
        // The captured model button may have died before its widget, so it is touched only while
        // the binding is alive.
        if (alive())
            guarded([&button] { button.click(); });
    });
    bindChild(button, b);
    // The Enter and Esc presses themselves are caught in eventFilter, which clicks defaultModel_;
    // a later call with this flag replaces that model.
    if (defaultAndCancel) {
        b->setDefault(true);
        defaultButton_ = b;
        defaultModel_ = &button;
    }
    return b;
}

QListView* QtForm::addList(ListBox& list) {
    auto* binding = new ListBinding(list, client_, [this] { return alive(); });
    // Entered before bindChild sets the observer, so the first selection change already finds its
    // binding. The map holds plain pointers, and clearing it deletes nothing.
    lists_[&list] = binding;
    bindChild(list, binding->view());
    return binding->view();
}

QWidget* QtForm::addLabel(Label& label) {
    auto* l = new QLabel(fromUtf8(label.caption()), client_);
    bindChild(label, l);
    return l;
}

QWidget* QtForm::addPicture(PictureBox& picture) {
    auto* l = new QLabel(client_);
    l->setPixmap(desktop_.pictureIcon(picture.picture()).pixmap(32, 32));
    bindChild(picture, l);
    return l;
}

QWidget* QtForm::widget(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

ListBinding* QtForm::listBinding(const ListBox& list) const {
    auto it = lists_.find(&list);
    return it == lists_.end() ? nullptr : it->second;
}

} // namespace toolkit::qt

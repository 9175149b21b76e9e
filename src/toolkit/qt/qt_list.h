#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/list_box.h"

namespace toolkit::qt {

// The Qt item model over a ListBox's items. Appends are not announced one by one: they are
// gathered and announced as one insertion when the event loop next runs (or at once when a
// removal, a clear or a selection needs the rows to be known), so that filling a list with a
// million rows costs one insertion. Rows already announced always exist in the ListBox.
class ListAdapter : public QAbstractListModel {
public:
    explicit ListAdapter(const ListBox& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // Told by the ListBox's items observer.
    void itemsChanged(const ItemsChange& change);
    // Announces the appends gathered so far.
    void flush();

private:
    const ListBox& list_;
    int shown_ = 0;
    bool flushQueued_ = false;
};

// The list box's view. Presses on it go to the model (selection, MouseDown) rather than to Qt's
// own selection handling; the view's selection only mirrors the model.
class ListBinding : public QObject {
public:
    // 'alive': whether the list box is still there (false once the form's binding saw it go).
    ListBinding(ListBox& list, QWidget* parent, std::function<bool()> alive);
    ~ListBinding() override;

    QListView* view() const { return view_; }
    ListAdapter* adapter() const { return adapter_; }
    // Puts the model's selection into the view.
    void mirrorSelection();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(QMouseEvent* e);
    void drag(QEvent* e);

    ListBox& list_;
    std::function<bool()> alive_;
    QListView* view_;
    ListAdapter* adapter_;
    bool mirroring_ = false;
    // Set while the view handles a key: only then is a move of its current row the user's.
    bool userKey_ = false;
    DropData lastDrop_;
};

// The local file paths of a uri-list drop, in order; remote URLs are left out.
std::vector<std::string> localPaths(const QMimeData& mime);

} // namespace toolkit::qt

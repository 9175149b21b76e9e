#include "toolkit/qt/qt_list.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>

#include "toolkit/qt/qt_guard.h"
#include "toolkit/qt/qt_input.h"
#include "toolkit/qt/twips.h"

namespace toolkit::qt {

ListAdapter::ListAdapter(const ListBox& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), shown_(list.listCount()) {}

int ListAdapter::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shown_;
}

QVariant ListAdapter::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_.listCount())
        return {};
    return QString::fromStdString(list_.items()[static_cast<std::size_t>(index.row())]);
}

void ListAdapter::flush() {
    const int count = list_.listCount();
    if (count > shown_) {
        beginInsertRows(QModelIndex(), shown_, count - 1);
        shown_ = count;
        endInsertRows();
    }
}

void ListAdapter::itemsChanged(const ItemsChange& change) {
    switch (change.kind) {
    case ItemsChange::Appended:
        if (!flushQueued_) {
            flushQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                flushQueued_ = false;
                flush();
            });
        }
        return;
    case ItemsChange::Removed: {
        // The ListBox has lost the row already; the appends after it are not shown yet, so the
        // shown rows are the ListBox's first ones plus the removed one.
        const int afterRemoval = list_.listCount();
        if (change.first < shown_) {
            beginRemoveRows(QModelIndex(), change.first, change.first + change.count - 1);
            shown_ -= change.count;
            endRemoveRows();
        }
        if (shown_ > afterRemoval) {
            beginResetModel();
            shown_ = afterRemoval;
            endResetModel();
        }
        return;
    }
    case ItemsChange::Cleared:
        beginResetModel();
        shown_ = 0;
        endResetModel();
        return;
    }
}

std::vector<std::string> localPaths(const QMimeData& mime) {
    std::vector<std::string> paths;
    if (!mime.hasFormat(QStringLiteral("text/uri-list")))
        return paths;
    for (const QUrl& url : mime.urls())
        if (url.isLocalFile())
            paths.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
    return paths;
}

ListBinding::ListBinding(ListBox& list, QWidget* parent, std::function<bool()> alive)
    : QObject(parent), list_(list), alive_(std::move(alive)), view_(new QListView(parent)),
      adapter_(new ListAdapter(list, this)) {
    view_->setObjectName(QString::fromStdString(list.name()));
    view_->setUniformItemSizes(true);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setModel(adapter_);
    view_->setAcceptDrops(true);
    view_->viewport()->setAcceptDrops(true);
    view_->viewport()->installEventFilter(this);
    view_->installEventFilter(this);

    // Keyboard moves of the current row are user selections; the view's own echo of a selection
    // the model made is not.
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (mirroring_ || !userKey_ || !alive_() || !current.isValid())
                    return;
                if (current.row() == list_.listIndex())
                    return;
                guarded([&] { list_.userSelect(current.row()); });
                mirrorSelection();
            });

    list.itemsObserver = [this](const ItemsChange& c) {
        // Qt moves the current row off a removed one by itself; that is no user selection.
        mirroring_ = true;
        adapter_->itemsChanged(c);
        mirroring_ = false;
        if (c.kind != ItemsChange::Appended)
            mirrorSelection();
    };
    mirrorSelection();
}

ListBinding::~ListBinding() {
    if (alive_())
        list_.itemsObserver = nullptr;
}

void ListBinding::mirrorSelection() {
    const int row = list_.listIndex();
    if (row >= adapter_->rowCount())
        adapter_->flush();
    mirroring_ = true;
    QItemSelectionModel* sel = view_->selectionModel();
    if (row >= 0 && row < adapter_->rowCount()) {
        const QModelIndex index = adapter_->index(row);
        sel->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        view_->scrollTo(index);
    } else {
        sel->clearSelection();
        sel->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    }
    mirroring_ = false;
}

void ListBinding::press(QMouseEvent* e) {
    view_->setFocus(Qt::MouseFocusReason);
    const int button = mouseButton(e->button());
    const int shift = shiftMask(e->modifiers());
    const QPoint pos = e->position().toPoint();
    // A left press selects the row under the pointer first (its Click runs, also for the row
    // already selected), then MouseDown follows with the selection in place.
    if (button == LeftButton) {
        const QModelIndex index = view_->indexAt(pos);
        if (index.isValid()) {
            guarded([&] { list_.userSelect(index.row()); });
            if (!alive_())
                return;
            mirrorSelection();
        }
    }
    if (button)
        guarded([&] {
            list_.userMouseDown({button, shift, toTwips(pos.x(), view_), toTwips(pos.y(), view_)});
        });
}

void ListBinding::drag(QEvent* e) {
    auto* dd = static_cast<QDropEvent*>(e);
    const bool leave = e->type() == QEvent::DragLeave;
    if (!leave) {
        const std::vector<std::string> paths = localPaths(*dd->mimeData());
        if (list_.dropMode != DropMode::Files || paths.empty() ||
            !(dd->possibleActions() & Qt::CopyAction)) {
            dd->ignore();
            return;
        }
        lastDrop_ = DropData{true, paths};
    } else if (!lastDrop_.hasFiles) {
        return;
    }
    DragEvent drag;
    drag.data = lastDrop_;
    if (!leave) {
        drag.pointer = {mouseButtons(dd->buttons()), shiftMask(dd->modifiers()),
                        toTwips(dd->position().toPoint().x(), view_),
                        toTwips(dd->position().toPoint().y(), view_)};
    }
    switch (e->type()) {
    case QEvent::DragEnter:
        drag.phase = DragEvent::Phase::Enter;
        if (list_.onDragOver)
            guarded([&] { list_.onDragOver(drag); });
        break;
    case QEvent::DragMove:
        drag.phase = DragEvent::Phase::Over;
        if (list_.onDragOver)
            guarded([&] { list_.onDragOver(drag); });
        break;
    case QEvent::DragLeave:
        lastDrop_ = DropData{};
        drag.phase = DragEvent::Phase::Leave;
        if (list_.onDragOver)
            guarded([&] { list_.onDragOver(drag); });
        return;
    case QEvent::Drop:
        lastDrop_ = DropData{};
        if (list_.onDragDrop)
            guarded([&] { list_.onDragDrop(drag); });
        break;
    default:
        return;
    }
    if (drag.effect & DropCopy) {
        dd->setDropAction(Qt::CopyAction);
        dd->accept();
    } else {
        dd->ignore();
    }
}

bool ListBinding::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress && alive_() && !userKey_) {
        // The view handles the key here, inside the flag, and the event goes no further.
        userKey_ = true;
        static_cast<QObject*>(view_)->event(event);
        userKey_ = false;
        return true;
    }
    if (watched != view_->viewport() || !alive_())
        return QObject::eventFilter(watched, event);
    // A filter sees the mouse and the drops before a disabled widget drops them: a list in a
    // disabled window (the main window while the about box is open) takes none of them.
    const bool disabled = !view_->isEnabled();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (!disabled)
            press(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // Qt's own press-and-drag selection stays off: the model decides the selection.
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        if (disabled)
            event->ignore();
        else
            drag(event);
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace toolkit::qt

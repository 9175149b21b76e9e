#include "toolkit/list_box.h"

#include "toolkit/failure.h"

namespace toolkit {

void ListBox::setListIndex(int i) {
    if (i < -1 || i >= listCount()) throw Failure(name() + ": invalid row " + std::to_string(i));
    index_ = i;
    notify(Change::Selection);
    if (i >= 0 && onClick) onClick();
}

std::string ListBox::text() const {
    return index_ >= 0 ? items_[static_cast<std::size_t>(index_)] : std::string();
}

const std::string& ListBox::item(int i) const {
    if (i < 0 || i >= listCount()) throw Failure(name() + ": invalid row " + std::to_string(i));
    return items_[static_cast<std::size_t>(i)];
}

void ListBox::addItem(std::string text) {
    items_.push_back(std::move(text));
    itemsChanged({ItemsChange::Appended, listCount() - 1, 1});
}

void ListBox::removeItem(int i) {
    if (i < 0 || i >= listCount()) throw Failure(name() + ": invalid row " + std::to_string(i));
    items_.erase(items_.begin() + i);
    const int before = index_;
    if (index_ == i)
        index_ = -1;
    else if (index_ > i)
        --index_;
    itemsChanged({ItemsChange::Removed, i, 1});
    if (index_ != before) notify(Change::Selection);
}

void ListBox::clear() {
    items_.clear();
    items_.shrink_to_fit();
    index_ = -1;
    itemsChanged({ItemsChange::Cleared, 0, 0});
    notify(Change::Selection);
}

} // namespace toolkit

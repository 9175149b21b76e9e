/*
 * Keeps item texts, their serials and the selected index in step through each edit. The model is
 * complete before observers run, and item changes are announced ahead of selection changes. Only
 * setListIndex runs onClick; losing the selection through a removal or a clear does not.
 */
#include "toolkit/list_box.h"

#include <algorithm>

#include "toolkit/failure.h"

namespace toolkit {

void ListBox::setListIndex(int i) {
    if (i < -1 || i >= listCount())
        throw Failure(name() + ": invalid row " + std::to_string(i));
    index_ = i;
    notify(Change::Selection);
    if (i >= 0 && onClick)
        onClick();
}

std::string ListBox::text() const {
    return index_ >= 0 ? items_[static_cast<std::size_t>(index_)] : std::string();
}

const std::string& ListBox::item(int i) const {
    if (i < 0 || i >= listCount())
        throw Failure(name() + ": invalid row " + std::to_string(i));
    return items_[static_cast<std::size_t>(i)];
}

void ListBox::addItem(std::string text) {
    items_.items_.push_back(std::move(text));
    serials_.push_back(nextSerial_++);
    itemsChanged({ItemsChange::Appended, listCount() - 1, 1});
}

void ListBox::removeItem(int i) {
    if (i < 0 || i >= listCount())
        throw Failure(name() + ": invalid row " + std::to_string(i));
    items_.items_.erase(items_.items_.begin() + i);
    serials_.erase(serials_.begin() + i);
    // With row 3 selected, removing row 1 gives index 2, which is notified although the same item
    // stays selected.
    const int before = index_;
    if (index_ == i)
        index_ = -1;
    else if (index_ > i)
        --index_;
    itemsChanged({ItemsChange::Removed, i, 1});
    if (index_ != before)
        notify(Change::Selection);
}

void ListBox::clear() {
    items_.items_.clear();
    items_.items_.shrink_to_fit();
    // nextSerial_ keeps counting, so a serial held from before the clear never matches a later
    // item.
    serials_.clear();
    serials_.shrink_to_fit();
    index_ = -1;
    itemsChanged({ItemsChange::Cleared, 0, 0});
    notify(Change::Selection);
}

std::uint64_t ListBox::serial(int i) const {
    if (i < 0 || i >= listCount())
        throw Failure(name() + ": invalid row " + std::to_string(i));
    return serials_[static_cast<std::size_t>(i)];
}

int ListBox::rowOfSerial(std::uint64_t s) const {
    // Binary search relies on the ascending order: with 1 and 3 left, looking up 2 lands on 3 and
    // yields -1.
    const auto it = std::lower_bound(serials_.begin(), serials_.end(), s);
    if (it == serials_.end() || *it != s)
        return -1;
    return static_cast<int>(it - serials_.begin());
}

} // namespace toolkit

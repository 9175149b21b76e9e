#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"

namespace toolkit {

// The files of a drag-and-drop exchange, as the source gives them (local paths, in order).
struct DropData {
    bool hasFiles = false;
    std::vector<std::string> files;
};

// Flags of the effects a drop may have: those the source offers, the one the list grants.
enum DropEffect : int { DropNone = 0, DropCopy = 1 };
// Flags of the mouse buttons, and of the keys held with them.
enum MouseButton : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
enum ShiftState : int { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };

// The mouse as a list's events report it: the buttons (the one pressed, or those held during a
// drag), the keys held, and the place in twips within the list.
struct Pointer {
    int buttons = 0;
    int shift = 0;
    double x = 0;
    double y = 0;
};

// A drag over a list (entering it, moving over it, leaving it) or a drop on it: the files, where
// the mouse is, and the effect, which holds the effects offered when the handler runs and the one
// it grants when it returns.
struct DragEvent {
    enum class Phase { Enter, Over, Leave };
    DropData data;
    int effect = DropCopy;
    Pointer pointer;
    Phase phase = Phase::Over;
};
// Whether a list takes file drops: none, or files (its drag events are delivered to the program).
enum class DropMode { None, Files };

// What happened to the items, for the binding's list model. Appends are reported as a range.
struct ItemsChange {
    enum Kind { Appended, Removed, Cleared } kind;
    int first = 0;
    int count = 0;
};

// The items of a list box, read-only, in order. Stored so that removing a row near either end
// of a long list moves few items. Reads like a vector and converts to one.
class ItemList {
public:
    using const_iterator = std::deque<std::string>::const_iterator;
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const std::string& operator[](std::size_t i) const { return items_[i]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    operator std::vector<std::string>() const { return {items_.begin(), items_.end()}; }
    friend bool operator==(const ItemList& a, const std::vector<std::string>& b) {
        return a.items_.size() == b.size() && std::equal(b.begin(), b.end(), a.items_.begin());
    }

private:
    friend class ListBox;
    std::deque<std::string> items_;
};

// A list box: items in insertion order, a selected index (-1 for none). Setting the selected
// index by code to a row runs onClick before the assignment returns, also when that row is
// already selected. A row that does not exist is a Failure.
class ListBox : public Control {
public:
    using Control::Control;

    int listCount() const { return static_cast<int>(items_.size()); }
    int listIndex() const { return index_; }
    void setListIndex(int i);
    // The selected item's text, or the empty text when no row is selected.
    std::string text() const;
    const std::string& item(int i) const;
    const ItemList& items() const { return items_; }

    void addItem(std::string text);
    // Removing the selected row leaves no row selected; removing a row above it keeps the same
    // item selected.
    void removeItem(int i);
    void clear();

    // A serial number for each item, unique within this list for its whole life. Items only
    // ever join at the end, so serials increase down the list. Lets a handler find an item again
    // after other rows came and went (an index would point at another item by then).
    std::uint64_t serial(int i) const;
    // The row that holds the item with this serial, or -1 when it has left the list.
    int rowOfSerial(std::uint64_t s) const;

    // Read by the binding when a drag enters the list.
    DropMode dropMode = DropMode::None;

    std::function<void()> onClick;
    std::function<void(const Pointer& press)> onMouseDown;
    std::function<void(DragEvent& drag)> onDragOver;
    std::function<void(DragEvent& drop)> onDragDrop;

    // The binding's entry points. A user selection runs onClick like a selection by code.
    void userSelect(int i) { setListIndex(i); }
    void userMouseDown(const Pointer& press) {
        if (onMouseDown)
            onMouseDown(press);
    }

    std::function<void(const ItemsChange&)> itemsObserver;

private:
    void itemsChanged(ItemsChange c) {
        if (itemsObserver)
            itemsObserver(c);
    }

    ItemList items_;
    std::deque<std::uint64_t> serials_; // parallel to items_, ascending
    std::uint64_t nextSerial_ = 1;
    int index_ = -1;
};

} // namespace toolkit

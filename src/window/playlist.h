#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/list_box.h"

namespace window {

// The playlist: for each row a display title in the visible title list and a path in the hidden
// path list, row i of one being row i of the other, and the selection of each. It is the only
// code that adds, removes or clears rows, so the two lists never differ in length; the rows are
// the list boxes' own, and so are the selections, which are set apart because the path list
// follows the title list only when a path is read (selecting a title runs the track start before
// the selection returns). A row that does not exist is a Failure, as it is to the list boxes.
class Playlist {
public:
    Playlist(toolkit::ListBox& titles, toolkit::ListBox& paths) : titles_(titles), paths_(paths) {}
    Playlist(const Playlist&) = delete;
    Playlist& operator=(const Playlist&) = delete;

    int count() const { return titles_.listCount(); }
    const std::string& title(int row) const { return titles_.item(row); }
    const std::string& path(int row) const { return paths_.item(row); }

    // A row at the end. The path goes first, so that a reader of the title list never finds a
    // title whose path is missing.
    void append(std::string path, std::string title);
    // Both lists' row; a removal above a list's selected row keeps the same item selected there,
    // and removing the selected row leaves none selected.
    void remove(int row);
    // Both lists, emptied; nothing stays selected.
    void clear();

    // A row by identity: a handler that lets ticks run (a box open) finds it again by this, as
    // other rows come and go meanwhile and its index may point at another item by then.
    struct Mark {
        bool inTitles = false;
        std::uint64_t titleSerial = 0;
        bool inPaths = false;
        std::uint64_t pathSerial = 0;
    };
    // The mark of a row, or an empty one (it removes nothing) for a row that does not exist.
    Mark mark(int row) const;
    // Removes the marked row from both lists. A row that has left already (a nested failure or a
    // clear took it) is not replaced by whatever now stands at its place: that is a Failure,
    // after the row has gone from the other list where it was still there.
    void remove(const Mark& mark);

    // The title list's selected row (-1 for none), its title (empty for none).
    int selectedRow() const { return titles_.listIndex(); }
    std::string_view selectedTitle() const;
    // Selects a title; the title list's Click handler (the track start) runs before it returns.
    void select(int row) { titles_.setListIndex(row); }
    // The path list's selected row and its path (empty for none). The path list follows the title
    // list's selection when a path is to be read, and walks on its own while the list is written.
    int selectedPathRow() const { return paths_.listIndex(); }
    std::string selectedPath() const { return paths_.text(); }
    void selectPath(int row) { paths_.setListIndex(row); }
    void pathFollowsTitle() { paths_.setListIndex(titles_.listIndex()); }

    const toolkit::ItemList& titles() const { return titles_.items(); }
    const toolkit::ItemList& paths() const { return paths_.items(); }

private:
    toolkit::ListBox& titles_;
    toolkit::ListBox& paths_;
};

} // namespace window

/*
 * Makes each row change on both list boxes, and finds a row again by serial after other rows have
 * moved. A mark holds one serial per list, and removal looks each up on its own, since the row may
 * be left in only one.
 */
#include "window/playlist.h"

#include "toolkit/failure.h"

namespace window {

namespace {

// False when the marked item has left the list.
bool removeMarked(toolkit::ListBox& list, bool known, std::uint64_t serial) {
    // An unknown serial counts as success, so an empty mark removes nothing and raises no Failure.
    if (!known)
        return true;
    const int row = list.rowOfSerial(serial);
    if (row < 0)
        return false;
    list.removeItem(row);
    return true;
}

} // namespace

void Playlist::append(std::string path, std::string title) {
    paths_.addItem(std::move(path));
    titles_.addItem(std::move(title));
}

void Playlist::remove(int row) {
    paths_.removeItem(row);
    titles_.removeItem(row);
}

void Playlist::clear() {
    // The reverse of append's order: the titles go while their paths still stand.
    titles_.clear();
    paths_.clear();
}

Playlist::Mark Playlist::mark(int row) const {
    Mark m;
    if (row >= 0 && row < titles_.listCount()) {
        m.inTitles = true;
        m.titleSerial = titles_.serial(row);
    }
    if (row >= 0 && row < paths_.listCount()) {
        m.inPaths = true;
        m.pathSerial = paths_.serial(row);
    }
    return m;
}

void Playlist::remove(const Mark& m) {
    // Two separate results, since joining the calls with && would skip the path list when the
    // title is gone.
    const bool titleThere = removeMarked(titles_, m.inTitles, m.titleSerial);
    const bool pathThere = removeMarked(paths_, m.inPaths, m.pathSerial);
    if (!titleThere || !pathThere)
        throw toolkit::Failure("playlist: the marked row is gone");
}

std::string_view Playlist::selectedTitle() const {
    const int i = titles_.listIndex();
    if (i < 0 || i >= titles_.listCount())
        return {};
    return titles_.items()[static_cast<std::size_t>(i)];
}

} // namespace window

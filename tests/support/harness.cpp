#include "support/harness.h"

#include <ostream>

namespace support {

Harness::Harness() {
    window = std::make_unique<ui::MainWindow>(
        ui::Services{desktop, files, random, clock}, player);
    window->programFolder = "/app";
}

void Harness::rows(std::initializer_list<std::pair<std::string, std::string>> items) {
    for (const auto& [path, title] : items) {
        window->List2.addItem(path);
        window->List1.addItem(title);
    }
}

void Harness::start(std::optional<std::string> settings, std::optional<std::string> defaultList) {
    if (settings) files.files["/app/set.ini"] = *settings;
    if (defaultList) files.files["/app/Plist.m3u"] = *defaultList;
    window->Form1.load();
}

namespace {
template <class T> bool same(const std::optional<T>& a, const std::optional<T>& b) {
    return !a || !b || *a == *b;
}
} // namespace

bool Snapshot::operator==(const Snapshot& o) const {
    return same(playIndex, o.playIndex) && same(requestIndex, o.requestIndex) &&
           same(listIndex, o.listIndex) && same(listCount, o.listCount) &&
           same(listDirty, o.listDirty) && same(windowState, o.windowState) &&
           same(formWidth, o.formWidth) && same(formHeight, o.formHeight) &&
           same(playerWidth, o.playerWidth) && same(playerHeight, o.playerHeight) &&
           same(playerLeft, o.playerLeft) && same(caption, o.caption) &&
           same(fileName, o.fileName);
}

Snapshot snap(Harness& h) {
    auto& m = h.m();
    Snapshot s;
    s.playIndex = m.st.playIndex;
    s.requestIndex = m.st.requestIndex;
    s.listIndex = m.List1.listIndex();
    s.listCount = m.List1.listCount();
    s.listDirty = m.st.listDirty;
    s.windowState = m.Form1.windowState();
    s.formWidth = m.Form1.width();
    s.formHeight = m.Form1.height();
    s.playerWidth = h.player.PlacedPlayer::width();
    s.playerHeight = h.player.PlacedPlayer::height();
    s.playerLeft = h.player.left();
    s.caption = m.Form1.caption();
    s.fileName = h.player.fileName();
    return s;
}

std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    auto f = [&os](const char* name, const auto& v) {
        if (v) os << name << "=" << *v << " ";
    };
    os << "{ ";
    f("playIndex", s.playIndex);
    f("requestIndex", s.requestIndex);
    f("listIndex", s.listIndex);
    f("listCount", s.listCount);
    f("listDirty", s.listDirty);
    f("windowState", s.windowState);
    f("formWidth", s.formWidth);
    f("formHeight", s.formHeight);
    f("playerWidth", s.playerWidth);
    f("playerHeight", s.playerHeight);
    f("playerLeft", s.playerLeft);
    f("caption", s.caption);
    f("fileName", s.fileName);
    return os << "}";
}

} // namespace support

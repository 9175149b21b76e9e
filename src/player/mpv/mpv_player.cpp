#include "player/mpv/mpv_player.h"

#include <QWidget>

#include "player/fake/fake_player.h"

namespace player::mpv {

std::unique_ptr<player::PlacedPlayer> createPlayer(QWidget*, Options) {
    return std::make_unique<player::FakePlayer>();
}

} // namespace player::mpv

/*
 * Keeps the placement behind each setter; a negative size throws before anything is stored, so
 * placementChanged() sees valid values.
 */
#include "player/media_player.h"

#include "toolkit/failure.h"

namespace player {

void PlacedPlayer::place(double l, double t, double w, double h) {
    if (w < 0 || h < 0)
        throw toolkit::Failure("player: invalid size");
    left_ = l;
    top_ = t;
    width_ = w;
    height_ = h;
    placementChanged();
}

} // namespace player

#include "toolkit/window_sync.h"

#include <algorithm>

namespace toolkit {

Rect WindowSync::wantedClient() const {
    const Margins f = frame();
    return Rect{Point{wantPos_.x + f.left, wantPos_.y + f.top},
                Size{std::max(1, wantSize_.width - f.left - f.right),
                     std::max(1, wantSize_.height - f.top - f.bottom)}};
}

void WindowSync::place(Point outerPos, Size outerSize, Time at) {
    // A maximized or minimized window's geometry is the window manager's: the model's size then
    // is the state's, and its normal geometry stays the one it had.
    if (wantState_ != WindowState::Normal)
        return;
    wantPos_ = outerPos;
    wantSize_ = outerSize;
    sync(at);
}

void WindowSync::setState(WindowState state, Time at) {
    const bool toNormal = state == WindowState::Normal && wantState_ != WindowState::Normal;
    wantState_ = state;
    maxSize_.reset();
    if (state == WindowState::Minimized)
        echoing_ = false;
    if (state != WindowState::Normal)
        forgetReports(at);
    if (visible_ && toNormal) {
        // The manager gives the window its normal geometry back; until that has settled, its
        // reports are not the user's.
        phase_ = Phase::Appearing;
        retries_ = 0;
    }
    // A state asked for counts as the window's until the manager tells otherwise.
    if (state != reportedState_) {
        reportedState_ = state;
        put({Action::Kind::SetState, {}, state});
    }
    sync(at);
}

void WindowSync::show(Time at, bool askedMinimized) {
    if (visible_)
        return;
    visible_ = true;
    phase_ = Phase::Appearing;
    retries_ = 0;
    mapped_ = false;
    // The frame of an earlier showing stays the guess until the manager tells it again.
    frameKnown_ = false;
    shownMinimized_ = askedMinimized || wantState_ == WindowState::Minimized;
    echoing_ = false;
    shownAt_ = at;
    reportedState_ = wantState_;
    if (!placeKnown_)
        placeLostAt_ = at;
    // The window is mapped at the model's geometry: it is asked for first where it is not.
    sync(at);
    put({Action::Kind::Show, {}, wantState_});
}

void WindowSync::hide(Time at) {
    (void)at;
    if (!visible_)
        return;
    visible_ = false;
    phase_ = Phase::Hidden;
    mapped_ = false;
    echoing_ = false;
    asked_.clear();
    put({Action::Kind::Hide});
}

void WindowSync::configured(Size client, std::optional<Point> clientPos, Time at) {
    if (!placeTold_)
        clientPos = wantedClient().pos;
    // A new size without a place: the manager may have moved the frame too, so the place last
    // told is no longer known to be the window's until a report tells it again.
    if (clientPos) {
        clientPos_ = clientPos;
        placeKnown_ = true;
        placeAsked_ = false;
    } else if (client_ != client && placeKnown_) {
        placeKnown_ = false;
        placeLostAt_ = at;
    }
    client_ = client;
    // The oldest waiting request that the report is consistent with takes it; once its size and
    // place have both come, it and every older one are answered.
    for (auto it = asked_.begin(); it != asked_.end(); ++it) {
        if (it->rect.size != client || (clientPos && it->rect.pos != *clientPos))
            continue;
        it->sizeSeen = true;
        if (clientPos)
            it->posSeen = true;
        if (it->posSeen)
            asked_.erase(asked_.begin(), it + 1);
        break;
    }
    if (asked_.empty() && !here())
        holdIfShown(at);
    sync(at);
}

void WindowSync::frameExtents(Margins frame, Time at) {
    // A withdrawn window's manager takes its frame away; that is no frame of a shown window.
    if (!visible_)
        return;
    if (frame_ != frame)
        holdIfShown(at);
    frame_ = frame;
    frameKnown_ = true;
    sync(at);
}

void WindowSync::forgetReports(Time at) {
    // What was reported last is the window's in its former state.
    client_.reset();
    placeKnown_ = false;
    placeLostAt_ = at;
}

void WindowSync::holdIfShown(Time at) {
    if (visible_ && phase_ == Phase::Shown)
        holdUntil_ = at + holdMs_;
}

void WindowSync::mapped(Time at) {
    mapped_ = true;
    mappedAt_ = at;
    sync(at);
}

void WindowSync::unmapped(Time at) {
    mapped_ = false;
    sync(at);
}

void WindowSync::stateReported(WindowState state, Time at) {
    // Until the manager tells another state, its minimized reports are the echo already put
    // right (a manager that keeps the state in more than one place tells it once for each).
    if (echoing_) {
        if (state == WindowState::Minimized) {
            sync(at);
            return;
        }
        echoing_ = false;
    }
    if (state == reportedState_) {
        sync(at);
        return;
    }
    reportedState_ = state;
    // Nobody changes the state of a hidden window: the manager letting go of a withdrawn window
    // (and its minimized state with it) is not the user's doing.
    if (!visible_ || state == wantState_) {
        sync(at);
        return;
    }
    if (state == WindowState::Minimized && shownMinimized_ && at - shownAt_ <= mappedEchoMs) {
        // The manager took in a window that was shown minimized, after the model had it
        // restored: the model's state is asked for again.
        shownMinimized_ = false;
        echoing_ = true;
        reportedState_ = wantState_;
        put({Action::Kind::SetState, {}, wantState_});
        return;
    }
    wantState_ = state;
    maxSize_.reset();
    forgetReports(at);
    // Back to normal through the manager, the window has the normal geometry the manager gives
    // it: where that differs from the model's, the user's reports tell it.
    if (state == WindowState::Normal) {
        phase_ = Phase::Shown;
        lastAsked_ = wantedClient();
    }
    put({Action::Kind::UserState, {}, state});
    sync(at);
}

void WindowSync::tick(Time at) {
    sync(at);
}

std::optional<WindowSync::Action> WindowSync::next() {
    if (actions_.empty())
        return std::nullopt;
    Action a = actions_.front();
    actions_.pop_front();
    return a;
}

std::optional<WindowSync::Time> WindowSync::wakeAt() const {
    std::optional<Time> at;
    auto earliest = [&at](Time t) { at = at ? std::min(*at, t) : t; };
    if (!asked_.empty())
        earliest(asked_.front().at + answerMs);
    if (visible_ && mapped_ && !frameKnown_)
        earliest(mappedAt_ + frameWaitMs);
    if (visible_ && !placeKnown_ && !placeAsked_)
        earliest(placeLostAt_ + answerMs);
    if (holdUntil_)
        earliest(*holdUntil_);
    return at;
}

void WindowSync::expire(Time at) {
    if (visible_ && mapped_ && !frameKnown_ && at - mappedAt_ >= frameWaitMs)
        frameKnown_ = true;
    bool placeMissing = false;
    while (!asked_.empty() && at - asked_.front().at >= answerMs) {
        placeMissing = placeMissing || (asked_.front().sizeSeen && !asked_.front().posSeen);
        asked_.pop_front();
    }
    // A manager that tells a framed window's place in no report leaves the place to be read.
    if (visible_ && !placeKnown_ && !placeAsked_ && at - placeLostAt_ >= answerMs)
        placeMissing = true;
    if (placeMissing && asked_.empty()) {
        placeAsked_ = true;
        put({Action::Kind::QueryPlace});
    }
}

bool WindowSync::syncingGeometry() const {
    return wantState_ == WindowState::Normal && reportedState_ == WindowState::Normal;
}

bool WindowSync::here() const {
    const Rect w = wantedClient();
    return client_ && clientPos_ && *client_ == w.size && *clientPos_ == w.pos;
}

void WindowSync::request(const Rect& r, Time at) {
    // A hidden window is configured as asked, and the window system may tell only the last of
    // several requests (Qt reports a hidden widget's geometry when it is shown): a new request
    // replaces the older ones.
    if (phase_ == Phase::Hidden)
        asked_.clear();
    asked_.push_back({r, at});
    lastAsked_ = r;
    put({Action::Kind::Configure, r});
}

void WindowSync::reportUserChanges() {
    const Margins f = frame();
    Action a{Action::Kind::UserGeometry, Rect{wantPos_, wantSize_}};
    if (clientPos_ && placeKnown_) {
        const Point outer{clientPos_->x - f.left, clientPos_->y - f.top};
        a.moved = outer != wantPos_;
        a.rect.pos = outer;
    }
    if (client_) {
        const Size outer{client_->width + f.left + f.right, client_->height + f.top + f.bottom};
        a.resized = outer != wantSize_;
        a.rect.size = outer;
    }
    wantPos_ = a.rect.pos;
    wantSize_ = a.rect.size;
    lastAsked_ = wantedClient();
    if (a.moved || a.resized)
        put(a);
}

void WindowSync::sync(Time at) {
    expire(at);
    if (holdUntil_ && at >= *holdUntil_)
        holdUntil_.reset();
    // What the manager did on its own is looked at once it is done: the state it gives the
    // window can come after the frame and the geometry of that state.
    if (holdUntil_)
        return;
    if (visible_ && wantState_ == WindowState::Maximized &&
        reportedState_ == WindowState::Maximized && client_) {
        // The size the manager gives a maximized window is the model's, once for each new size.
        const Margins f = frame();
        const Size outer{client_->width + f.left + f.right, client_->height + f.top + f.bottom};
        if (maxSize_ != outer) {
            maxSize_ = outer;
            put({Action::Kind::UserGeometry, Rect{{}, outer}, WindowState::Maximized, false, true});
        }
        return;
    }
    if (!syncingGeometry())
        return;
    const Rect wanted = wantedClient();
    if (!asked_.empty()) {
        // The model changed again while the manager works: the newest geometry is asked for at
        // once, and the answers to the older requests still count as answers.
        if (wanted != asked_.back().rect)
            request(wanted, at);
        return;
    }
    switch (phase_) {
    case Phase::Hidden:
        // Geometry given before the window is mapped is where the window system maps it.
        if (!lastAsked_ || wanted != *lastAsked_)
            request(wanted, at);
        return;
    case Phase::Appearing:
        if (!mapped_ || !frameKnown_) {
            if (!lastAsked_ || wanted != *lastAsked_)
                request(wanted, at);
            return;
        }
        if (here()) {
            phase_ = Phase::Shown;
            return;
        }
        if (retries_ < maxRetries) {
            ++retries_;
            request(wanted, at);
            return;
        }
        // The manager keeps the window elsewhere: that is where it is.
        phase_ = Phase::Shown;
        reportUserChanges();
        return;
    case Phase::Shown:
        if (here())
            return;
        if (!lastAsked_ || wanted != *lastAsked_) {
            request(wanted, at);
            return;
        }
        reportUserChanges();
        return;
    }
}

} // namespace toolkit

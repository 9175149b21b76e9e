#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "toolkit/form.h"

namespace toolkit {

// Screen geometry in logical pixels: the device pixels over the screen's scale, as the window
// system binding converts them.
struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point pos;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// What the window manager draws around the client area, as it tells it.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Margins&, const Margins&) = default;
};

// Keeps a top-level window where the model wants it, and tells the model what the user (through
// the window manager) did to it, without taking the window manager's late or passing reports for
// the user's.
//
// The model asks for an outer place and size, a state and a visibility; the window system reports
// the client area as the window manager configures it, the frame it draws, maps and state
// changes. Every input carries its time in milliseconds; nothing here reads a clock. What the
// machine wants done comes out of next(): requests to the window (configure, show, hide, state)
// and changes for the model (the user moved, sized, or changed the state of the window).
//
// The rules it keeps:
// - A request waits for its answer: a configure report with its size, and with its place where
//   the report tells one (a window manager tells the place of a framed window in its synthetic
//   reports only). A window manager answers requests in order, so an answer also settles every
//   older request. A report that answers nothing while requests wait is a state the window passed
//   through or one from before the requests (the size it had when the manager took it in, the
//   client area at the frame's corner before the frame was placed): it changes nothing.
// - From show until the window has settled (mapped, its frame told, every request answered, and
//   the client area where the model's outer geometry puts it), no report reaches the model: the
//   model's geometry is asked for again, a few times at most, then what the manager keeps counts.
// - Once settled, a report that differs from the model with no request waiting is the user's,
//   taken once the manager has been quiet for holdMs (a maximize tells its frame and size before
//   the state).
// - A request that gets no answer in answerMs stops waiting; where its size came and its place
//   never did, the place is asked of the window system (QueryPlace).
class WindowSync {
public:
    using Time = std::int64_t;

    static constexpr Time answerMs = 1500;
    // A mapped window whose manager has not told a frame in this time has none (or the guess).
    static constexpr Time frameWaitMs = 1000;
    // A window shown minimized is reported minimized once its manager takes it in; within this
    // time after the show that report is an echo.
    static constexpr Time mappedEchoMs = 400;
    static constexpr int maxRetries = 3;
    // A settled window's change that no request explains is taken once the manager has been
    // quiet this long: a state it gives the window is told after that state's frame and size.
    static constexpr Time defaultHoldMs = 150;

    // 'holdMs': 0 where the window system tells a state before or with its geometry.
    explicit WindowSync(Time holdMs = defaultHoldMs) : holdMs_(holdMs) {}
    void setHold(Time holdMs) { holdMs_ = holdMs; }
    // False where the window system tells no window's place (a Wayland client's window): the
    // window is then where the model puts it, whatever place a report gives, so that no made-up
    // place ever reaches the model.
    void setPlaceTold(bool told) { placeTold_ = told; }

    struct Action {
        enum class Kind {
            Configure,  // ask for the client area 'rect'
            QueryPlace, // read where the client area is and report it
            Show,       // map the window in 'state'
            Hide,       // unmap the window
            SetState,   // ask for 'state'
            // The user moved or sized the window: the model's outer place becomes 'rect.pos'
            // where 'moved', its outer size 'rect.size' where 'resized'. Both come as one, so
            // that the model never goes through a place with the old size.
            UserGeometry,
            UserState, // the model's state becomes 'state'
        };
        Kind kind;
        Rect rect{};
        WindowState state = WindowState::Normal;
        bool moved = false;
        bool resized = false;
        friend bool operator==(const Action&, const Action&) = default;
    };

    // ---- the model ----
    void place(Point outerPos, Size outerSize, Time at);
    void setState(WindowState state, Time at);
    // 'askedMinimized': the model asked for the window while it had it minimized, though it may
    // have restored it since (a minimized window is mapped once the handler is done).
    void show(Time at, bool askedMinimized = false);
    void hide(Time at);

    // ---- the window system ----
    // The client area's size, and its place on the screen where the report tells it.
    void configured(Size client, std::optional<Point> clientPos, Time at);
    void frameExtents(Margins frame, Time at);
    void mapped(Time at);
    void unmapped(Time at);
    void stateReported(WindowState state, Time at);
    // Time passes: waits that have run out end.
    void tick(Time at);

    // The next thing to do, oldest first; an action done may feed inputs again.
    std::optional<Action> next();
    // When tick() has something to do, if ever.
    std::optional<Time> wakeAt() const;

    // The frame: the one the manager told for this showing, else the last one told, else none.
    Margins frame() const { return frame_.value_or(Margins{}); }
    bool frameKnown() const { return frameKnown_; }
    bool settled() const { return phase_ == Phase::Shown; }
    bool visible() const { return visible_; }
    // The client area the model's outer geometry gives with the frame as known.
    Rect wantedClient() const;
    std::size_t waitingRequests() const { return asked_.size(); }
    // The model's normal outer geometry as the machine keeps it (also while maximized).
    Point wantedOuterPos() const { return wantPos_; }
    Size wantedOuterSize() const { return wantSize_; }

private:
    enum class Phase { Hidden, Appearing, Shown };
    struct Asked {
        Rect rect;
        Time at;
        bool sizeSeen = false;
        bool posSeen = false;
    };

    void sync(Time at);
    void expire(Time at);
    void request(const Rect& r, Time at);
    void reportUserChanges();
    void holdIfShown(Time at);
    void forgetReports(Time at);
    bool syncingGeometry() const;
    bool here() const;
    void put(Action a) { actions_.push_back(a); }

    Phase phase_ = Phase::Hidden;
    bool visible_ = false;
    bool mapped_ = false;
    Time mappedAt_ = 0;
    bool shownMinimized_ = false;
    // The manager is taking in minimized a window that the model restored after showing it: it
    // tells that once for each property it sets, and each time it is the same echo.
    bool echoing_ = false;
    Time shownAt_ = 0;
    bool frameKnown_ = false;
    std::optional<Margins> frame_;
    Point wantPos_;
    Size wantSize_;
    WindowState wantState_ = WindowState::Normal;
    WindowState reportedState_ = WindowState::Normal;
    std::optional<Size> maxSize_;
    std::optional<Size> client_;
    std::optional<Point> clientPos_;
    bool placeKnown_ = false;
    bool placeAsked_ = false;
    Time placeLostAt_ = 0;
    std::deque<Asked> asked_;
    std::optional<Rect> lastAsked_;
    int retries_ = 0;
    Time holdMs_;
    bool placeTold_ = true;
    std::optional<Time> holdUntil_;
    std::deque<Action> actions_;
};

} // namespace toolkit

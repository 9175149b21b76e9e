#include "toolkit/window_sync.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace toolkit {
namespace {

using Kind = WindowSync::Action::Kind;
using Time = WindowSync::Time;

// One input of a run: what the model asked, or what the window system reported.
struct In {
    enum class What { Place, State, Show, Hide, Conf, Frame, Map, Unmap, WmState, Tick } what;
    Time at = 0;
    Rect rect{};
    bool hasPos = false;
    Margins frame{};
    WindowState state = WindowState::Normal;
};

In place(Time at, int x, int y, int w, int h) {
    return {In::What::Place, at, {{x, y}, {w, h}}};
}
In show(Time at) {
    return {In::What::Show, at};
}
// The model shows the window while it has it minimized and restores it before the show is done
// (the tray's show/hide does).
In showAskedMinimized(Time at) {
    return {In::What::Show, at, {}, false, {}, WindowState::Minimized};
}
In hide(Time at) {
    return {In::What::Hide, at};
}
In state(Time at, WindowState s) {
    return {In::What::State, at, {}, false, {}, s};
}
// A report of the client area's size only (a real configure of a framed window).
In conf(Time at, int w, int h) {
    return {In::What::Conf, at, {{}, {w, h}}};
}
// A report with the client area's place on the screen (a synthetic configure, or a real one of a
// window without a frame).
In confAt(Time at, int x, int y, int w, int h) {
    return {In::What::Conf, at, {{x, y}, {w, h}}, true};
}
In frame(Time at, int l, int r, int t, int b) {
    return {In::What::Frame, at, {}, false, {l, t, r, b}};
}
In mapNotify(Time at) {
    return {In::What::Map, at};
}
In unmapNotify(Time at) {
    return {In::What::Unmap, at};
}
In wmState(Time at, WindowState s) {
    return {In::What::WmState, at, {}, false, {}, s};
}
In tick(Time at) {
    return {In::What::Tick, at};
}

std::string describe(const WindowSync::Action& a) {
    auto r = [](const Rect& x) {
        return std::to_string(x.size.width) + "x" + std::to_string(x.size.height) + "+" +
               std::to_string(x.pos.x) + "+" + std::to_string(x.pos.y);
    };
    switch (a.kind) {
    case Kind::Configure:
        return "Configure " + r(a.rect);
    case Kind::QueryPlace:
        return "QueryPlace";
    case Kind::Show:
        return "Show " + std::to_string(int(a.state));
    case Kind::Hide:
        return "Hide";
    case Kind::SetState:
        return "SetState " + std::to_string(int(a.state));
    case Kind::UserGeometry: {
        std::string d;
        if (a.moved)
            d = "UserMoved " + std::to_string(a.rect.pos.x) + "," + std::to_string(a.rect.pos.y);
        if (a.resized)
            d += std::string(d.empty() ? "" : " ") + "UserResized " +
                 std::to_string(a.rect.size.width) + "x" + std::to_string(a.rect.size.height);
        return d;
    }
    case Kind::UserState:
        return "UserState " + std::to_string(int(a.state));
    }
    return "?";
}

// Feeds the inputs in order and returns every action, described. A model that takes what the
// user did echoes it back as its new geometry or state, as the form does.
std::vector<std::string> run(WindowSync& sync, const std::vector<In>& inputs) {
    std::vector<std::string> out;
    Point pos;
    Size size;
    auto drain = [&](Time at) {
        while (auto a = sync.next()) {
            out.push_back(describe(*a));
            if (a->kind == Kind::UserGeometry) {
                if (a->moved)
                    pos = a->rect.pos;
                if (a->resized)
                    size = a->rect.size;
                sync.place(pos, size, at);
            } else if (a->kind == Kind::UserState) {
                sync.setState(a->state, at);
            }
        }
    };
    for (const In& in : inputs) {
        switch (in.what) {
        case In::What::Place:
            pos = in.rect.pos;
            size = in.rect.size;
            sync.place(pos, size, in.at);
            break;
        case In::What::State:
            sync.setState(in.state, in.at);
            break;
        case In::What::Show:
            sync.show(in.at, in.state == WindowState::Minimized);
            break;
        case In::What::Hide:
            sync.hide(in.at);
            break;
        case In::What::Conf:
            sync.configured(in.rect.size,
                            in.hasPos ? std::optional<Point>(in.rect.pos) : std::nullopt, in.at);
            break;
        case In::What::Frame:
            sync.frameExtents(in.frame, in.at);
            break;
        case In::What::Map:
            sync.mapped(in.at);
            break;
        case In::What::Unmap:
            sync.unmapped(in.at);
            break;
        case In::What::WmState:
            sync.stateReported(in.state, in.at);
            break;
        case In::What::Tick:
            sync.tick(in.at);
            break;
        }
        drain(in.at);
    }
    return out;
}

std::vector<std::string> only(const std::vector<std::string>& actions, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& a : actions)
        if (a.rfind(prefix, 0) == 0)
            out.push_back(a);
    return out;
}

struct StartCase {
    const char* name;
    std::vector<In> inputs;
    // What reaches the model (UserMoved, UserResized, UserState), in order.
    std::vector<std::string> toModel;
    std::string lastConfigure;
    bool settled;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

// The main window's start under openbox, as recorded from the X server: the program asks for
// its outer place (200, 80) and the size it has before the list is laid out, shows the window,
// and sets the first outer size 400 x 320; openbox frames it 1, 1, 20, 5. The window manager's
// reports came in this order in every start recorded, good or bad: the configure of the unmapped
// window, the client area put at the corner of the new frame with its old size, the frame
// extents, the map, a synthetic configure with the old size at the hinted place, then the answers
// to the program's requests.
const std::vector<In> recordedPrefix = {place(0, 200, 80, 502, 320),
                                        show(1),
                                        place(2, 200, 80, 400, 320),
                                        confAt(20, 200, 80, 502, 320),
                                        conf(35, 502, 320),
                                        frame(37, 1, 1, 20, 5),
                                        mapNotify(38),
                                        confAt(45, 200, 80, 502, 320)};

std::vector<In> recorded(std::vector<In> rest) {
    std::vector<In> all = recordedPrefix;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

std::vector<In> settledAt201x100(std::vector<In> rest) {
    std::vector<In> all =
        recorded({conf(46, 400, 320), conf(47, 398, 295), confAt(48, 201, 100, 398, 295)});
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

struct Start : ::testing::TestWithParam<StartCase> {};

TEST_P(Start, ModelGeometryHoldsAndOnlyTheUsersChangesReachTheModel) {
    const StartCase& c = GetParam();
    WindowSync sync;
    const std::vector<std::string> actions = run(sync, c.inputs);
    std::vector<std::string> toModel = only(actions, "User");
    EXPECT_EQ(toModel, c.toModel);
    const std::vector<std::string> configures = only(actions, "Configure");
    ASSERT_FALSE(configures.empty());
    EXPECT_EQ(configures.back(), c.lastConfigure);
    EXPECT_EQ(sync.settled(), c.settled);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSync, Start,
    ::testing::Values(
        // The answers as openbox gave them: the size asked before the frame was known, the size
        // that the frame leaves, and the place with that size.
        StartCase{
            "RecordedStartSettles", settledAt201x100({}), {}, "Configure 398x295+201+100", true},
        // The old size that the window manager put into the frame, and the synthetic report of
        // it, come after the program asked for other sizes: neither is the user's.
        StartCase{"OldSizeAfterTheRequestsIsNoUserResize",
                  recorded({conf(46, 400, 320), conf(47, 398, 295), conf(48, 502, 320),
                            confAt(49, 200, 80, 502, 320), confAt(50, 201, 100, 398, 295)}),
                  {},
                  "Configure 398x295+201+100",
                  true},
        // The client area at the corner of a frame that is still at the screen's corner (what
        // the old binding read back as the user's move to 0, 0) is a passing state.
        StartCase{"ClientAtTheFramesCornerIsNoUserMove",
                  recorded({confAt(46, 0, 0, 400, 320), conf(47, 398, 295),
                            confAt(48, 0, 0, 398, 295), confAt(49, 201, 100, 398, 295)}),
                  {},
                  "Configure 398x295+201+100",
                  true},
        // An answer to the request made before the frame was known comes after the newer
        // request: the newer one still counts.
        StartCase{"AnswerToTheOlderRequestComesLast",
                  recorded({confAt(46, 200, 80, 400, 320), conf(47, 398, 295),
                            confAt(48, 201, 100, 398, 295)}),
                  {},
                  "Configure 398x295+201+100",
                  true},
        // Once settled, the user drags the frame to 300, 200 and its edge to 500 x 400.
        StartCase{"UserMoveAndResizeAfterSettling",
                  settledAt201x100({confAt(900, 301, 220, 398, 295), conf(950, 498, 375),
                                    confAt(951, 301, 220, 498, 375), tick(1101)}),
                  {"UserMoved 300,200 UserResized 500x400"},
                  "Configure 398x295+201+100",
                  true},
        // A model change after settling is asked for; its answers are not the user's.
        StartCase{"ModelChangeAfterSettling",
                  settledAt201x100({place(900, 200, 80, 520, 320), conf(910, 518, 295),
                                    confAt(911, 201, 100, 518, 295)}),
                  {},
                  "Configure 518x295+201+100",
                  true},
        // A window manager that keeps the window smaller than asked: the model's size is asked
        // for again a few times, then the window's size is the model's.
        StartCase{
            "WindowManagerKeepsItsOwnSize",
            settledAt201x100({place(900, 200, 80, 600, 500), conf(910, 398, 295),
                              confAt(911, 201, 100, 398, 295), tick(2500), conf(2510, 398, 295),
                              confAt(2511, 201, 100, 398, 295), tick(4100)}),
            {"UserResized 400x320"},
            "Configure 598x475+201+100",
            true},
        // Without a window manager: no frame, no reparenting, every report with its place.
        StartCase{"NoWindowManager",
                  {place(0, 200, 80, 400, 320), show(1), confAt(5, 200, 80, 400, 320), mapNotify(6),
                   tick(1006), confAt(1500, 250, 90, 400, 320), tick(1650)},
                  {"UserMoved 250,90"},
                  "Configure 400x320+200+80",
                  true},
        // Nothing the window system says before the window has settled reaches the model.
        StartCase{"NotSettledWhileTheFrameIsUnknown",
                  {place(0, 200, 80, 400, 320), show(1), confAt(5, 0, 0, 400, 320), mapNotify(6),
                   confAt(7, 10, 10, 300, 200)},
                  {},
                  "Configure 400x320+200+80",
                  false},
        // A frame that changes while shown keeps the outer place and size.
        StartCase{"NewFrameKeepsTheOuterGeometry",
                  settledAt201x100({frame(900, 2, 2, 24, 4), tick(1050), conf(1060, 396, 292),
                                    confAt(1061, 202, 104, 396, 292)}),
                  {},
                  "Configure 396x292+202+104",
                  true}),
    [](const ::testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

TEST(WindowSync, RequestWithoutAnAnsweredPlaceAsksWhereTheWindowIs) {
    WindowSync sync;
    std::vector<std::string> actions = run(
        sync, settledAt201x100({place(900, 200, 80, 500, 320), conf(910, 498, 295), tick(2399)}));
    EXPECT_EQ(only(actions, "Query"), std::vector<std::string>{});
    actions = run(sync, {tick(2400)});
    EXPECT_EQ(actions, std::vector<std::string>{"QueryPlace"});
    // The place read back is where the model has it.
    actions = run(sync, {confAt(2401, 201, 100, 498, 295)});
    EXPECT_EQ(actions, std::vector<std::string>{});
    EXPECT_EQ(sync.waitingRequests(), 0u);
}

// A Wayland client's window, as Qt reports it: every report with the place (0, 0), whatever the
// place asked, and client-side decorations as the frame. The window is where the model puts it:
// it settles, no report moves the model, and the user's resize still reaches it.
TEST(WindowSync, WhereNoPlaceIsToldTheModelsPlaceStands) {
    WindowSync sync(0);
    sync.setPlaceTold(false);
    const std::vector<std::string> actions = run(
        sync, {place(0, 80, 100, 400, 320), show(1), frame(2, 3, 3, 30, 3), mapNotify(2),
               confAt(3, 0, 0, 394, 287), tick(5000), confAt(6000, 0, 0, 494, 387), tick(6001)});
    EXPECT_EQ(only(actions, "User"), std::vector<std::string>{"UserResized 500x420"});
    EXPECT_EQ(only(actions, "Query"), std::vector<std::string>{});
    EXPECT_TRUE(sync.settled());
    EXPECT_EQ(sync.wantedOuterPos(), (Point{80, 100}));
}

TEST(WindowSync, WakesForTheOldestWaitingRequestAndTheFrame) {
    WindowSync sync;
    run(sync, {place(0, 200, 80, 400, 320), show(10)});
    ASSERT_TRUE(sync.wakeAt().has_value());
    EXPECT_EQ(*sync.wakeAt(), 0 + WindowSync::answerMs);
    run(sync, {mapNotify(20)});
    EXPECT_EQ(*sync.wakeAt(), 20 + WindowSync::frameWaitMs);
    run(sync, {confAt(30, 200, 80, 400, 320)});
    EXPECT_EQ(*sync.wakeAt(), 20 + WindowSync::frameWaitMs);
    run(sync, {frame(40, 0, 0, 0, 0)});
    EXPECT_TRUE(sync.settled());
    EXPECT_FALSE(sync.wakeAt().has_value());
}

// The tray hides the settled window (minimized, then hidden) and shows it again (shown, then
// restored), as recorded under openbox on a loaded machine: openbox takes the window in iconic
// and tells it through WM_STATE and _NET_WM_STATE, one report each and repeated, before it gives
// the window back as asked.
std::vector<In> shownAgainFromTheTray(std::vector<In> rest) {
    std::vector<In> all = settledAt201x100(
        {state(900, WindowState::Minimized), hide(900), unmapNotify(903),
         wmState(903, WindowState::Normal), conf(903, 398, 295), frame(904, 0, 0, 0, 0),
         state(3400, WindowState::Normal), place(3400, 200, 80, 400, 320), showAskedMinimized(3400),
         wmState(3410, WindowState::Minimized), conf(3413, 398, 295), frame(3414, 1, 1, 20, 5),
         wmState(3414, WindowState::Minimized), wmState(3414, WindowState::Minimized),
         wmState(3414, WindowState::Minimized), wmState(3418, WindowState::Normal), mapNotify(3418),
         confAt(3420, 201, 100, 398, 295)});
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

struct StateCase {
    const char* name;
    std::vector<In> inputs;
    std::vector<std::string> expected; // SetState, Show, Hide and User* actions, in order
};

void PrintTo(const StateCase& c, std::ostream* os) {
    *os << c.name;
}

struct States : ::testing::TestWithParam<StateCase> {};

TEST_P(States, FollowTheModelAndTheUser) {
    const StateCase& c = GetParam();
    WindowSync sync;
    std::vector<std::string> actions = run(sync, c.inputs);
    std::erase_if(actions, [](const std::string& a) {
        return a.rfind("Configure", 0) == 0 || a.rfind("Query", 0) == 0;
    });
    EXPECT_EQ(actions, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    WindowSync, States,
    ::testing::Values(
        StateCase{"ModelMaximizesAndTheReportIsAnEcho",
                  settledAt201x100({state(900, WindowState::Maximized),
                                    wmState(910, WindowState::Maximized), conf(911, 1278, 755),
                                    confAt(912, 1, 20, 1278, 755), tick(1100)}),
                  {"Show 0", "SetState 2", "UserResized 1280x780"}},
        StateCase{"UserMaximizesAndRestores",
                  settledAt201x100({wmState(900, WindowState::Maximized), conf(901, 1278, 755),
                                    confAt(902, 1, 20, 1278, 755), tick(1100),
                                    wmState(1900, WindowState::Normal), conf(1901, 398, 295),
                                    confAt(1902, 201, 100, 398, 295), tick(2100)}),
                  {"Show 0", "UserState 2", "UserResized 1280x780", "UserState 0"}},
        // A window shown minimized and restored by the same handler: the window manager then
        // reports it minimized as it takes it in, which is put right.
        StateCase{"ShownMinimizedReportIsAnEcho",
                  {place(0, 200, 80, 400, 320), state(1, WindowState::Minimized), show(2),
                   state(3, WindowState::Normal), wmState(100, WindowState::Minimized)},
                  {"SetState 1", "Show 1", "SetState 0", "SetState 0"}},
        StateCase{"MinimizedLaterIsTheUsers",
                  {place(0, 200, 80, 400, 320), state(1, WindowState::Minimized), show(2),
                   state(3, WindowState::Normal), wmState(1000, WindowState::Minimized)},
                  {"SetState 1", "Show 1", "SetState 0", "UserState 1"}},
        // Each of openbox's reports while it takes the window in iconic is an echo...
        StateCase{"ShownFromTheTrayEveryMinimizedReportIsAnEcho",
                  shownAgainFromTheTray({tick(3700)}),
                  {"Show 0", "SetState 1", "Hide", "Show 0", "SetState 0"}},
        // ...and once it has given the window back, a minimize is the user's again.
        StateCase{"ShownFromTheTrayThenMinimizedByTheUser",
                  shownAgainFromTheTray({wmState(5000, WindowState::Minimized)}),
                  {"Show 0", "SetState 1", "Hide", "Show 0", "SetState 0", "UserState 1"}},
        // A withdrawn window's state is the window manager letting go of it.
        StateCase{
            "HiddenWindowsReportsAreNotTheUsers",
            settledAt201x100({hide(900), unmapNotify(901), wmState(902, WindowState::Minimized),
                              wmState(903, WindowState::Normal)}),
            {"Show 0", "Hide"}}),
    [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

TEST(WindowSync, ShownAgainTheWindowSettlesAnewWithTheLastFrameAsTheGuess) {
    WindowSync sync;
    run(sync, settledAt201x100({hide(900), unmapNotify(901), frame(902, 0, 0, 0, 0)}));
    EXPECT_FALSE(sync.settled());
    const std::vector<std::string> actions =
        run(sync, {place(1000, 300, 90, 400, 320), show(1001)});
    // The frame of the last showing places the client area until the manager tells it again.
    EXPECT_EQ(actions, (std::vector<std::string>{"Configure 398x295+301+110", "Show 0"}));
    // Reports before the new frame is told are not the user's.
    EXPECT_EQ(run(sync, {confAt(1010, 0, 0, 398, 295), mapNotify(1011)}),
              std::vector<std::string>{});
    run(sync, {frame(1012, 1, 1, 20, 5), confAt(1013, 301, 110, 398, 295)});
    EXPECT_TRUE(sync.settled());
}

} // namespace
} // namespace toolkit

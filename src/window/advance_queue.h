#pragma once

#include <cstdint>

namespace window {

// The two numbers of the advance requests as they stand at one moment.
struct AdvanceCounters {
    // The row the advance step chose last.
    std::int32_t lastAdvancedRow = 0;
    // The request counter.
    std::int32_t advanceRequests = 0;
    bool operator==(const AdvanceCounters&) const = default;
};

// The advance requests. Whatever wants another track raises one (the poll loop on each tick that
// finds the player stopped, the next command, a removed row, a failed start, a drop on an idle
// player); the advance step serves them by choosing a row. An advance is due while the request
// counter differs from the row chosen last; every raise adds exactly one, and serving sets the
// counter to the row chosen, so that one advance serves every request raised before it. The
// counter's value, not only its difference, matters to the random advance: right after one raise
// it is the row chosen last plus one.
//
// Both numbers are 32-bit. A raise at the counter's top changes nothing, as the guarded mode skips
// a statement that fails; the request it would have made is still pending unless the counter
// equals the row chosen last.
class AdvanceQueue {
public:
    // What start-up sets the counter to before the stored options and the list are read: a request
    // is pending from then on, so the first advance that finds rows starts one.
    static constexpr std::int32_t pendingFromStartUp = 1;
    // What the geometry step sets it to, the last act of start-up: one request raised since row 3
    // was chosen. The first tick then starts a track, and a first random pick of row 3 counts as a
    // repeat of the row chosen last.
    static constexpr std::int32_t afterFirstGeometry = 4;

    bool due() const { return counters_.lastAdvancedRow != counters_.advanceRequests; }
    std::int32_t lastAdvancedRow() const { return counters_.lastAdvancedRow; }
    std::int32_t requests() const { return counters_.advanceRequests; }
    // The row chosen last as the counter tells it (one raise since the last advance).
    std::int32_t rowBeforeOneRaise() const { return counters_.advanceRequests - 1; }

    void raise();
    // The advance step's choice, recorded before it selects the row: a start that fails inside the
    // selection reads it.
    void choose(std::int32_t row) { counters_.lastAdvancedRow = row; }
    // Every request raised so far is served by the row chosen last.
    void markServed() { counters_.advanceRequests = counters_.lastAdvancedRow; }
    // Start-up's values (pendingFromStartUp, afterFirstGeometry).
    void seed(std::int32_t requests) { counters_.advanceRequests = requests; }

    // Both numbers, for a handler that puts them back after a nested advance.
    AdvanceCounters counters() const { return counters_; }
    void restore(const AdvanceCounters& counters) { counters_ = counters; }

private:
    AdvanceCounters counters_;
};

} // namespace window

#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace toolkit {

// An operation that cannot be done: a row that does not exist, a player property that cannot be
// read or set, a file that cannot be opened. Handlers in the guarded mode skip the statement that
// threw it; unguarded handlers let it pass to their caller.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& what) : std::runtime_error(what) {}
};

// The guarded mode of a handler: every statement runs on its own (run), and a statement that fails
// is skipped. A condition that fails (holds) counts as met, so the statements under it run (for a
// condition with alternatives, the first one). Only Failure is caught; anything else is a bug and
// propagates.
class SkipFailures {
public:
    template <class F> void run(F&& statement) noexcept(false) {
        try {
            std::forward<F>(statement)();
        } catch (const Failure&) {
            ++failures_;
        }
    }

    template <class F> bool holds(F&& condition) noexcept(false) {
        try {
            return static_cast<bool>(std::forward<F>(condition)());
        } catch (const Failure&) {
            ++failures_;
            return true;
        }
    }

    // Number of statements and conditions that failed so far; for tests and diagnostics only.
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

} // namespace toolkit

#include "shell/settings_file.h"

#include <limits>
#include <memory>

#include "toolkit/failure.h"
#include "window/main_window.h"

namespace shell {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Past this magnitude a number cannot fit, whatever its fraction; stopping the accumulation here
// keeps a line of thousands of digits from overflowing.
constexpr std::int64_t magnitudeCap = std::int64_t{1} << 33;

void appendNumber(std::string& out, std::int32_t v) {
    out += std::to_string(v);
    out += "\r\n";
}

} // namespace

std::optional<std::int32_t> parseSettingsLine(std::string_view line) {
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;
    bool negative = false;
    if (i < n && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    std::int64_t magnitude = 0;
    bool anyDigit = false;
    for (; i < n && isDigit(line[i]); ++i) {
        anyDigit = true;
        if (magnitude < magnitudeCap)
            magnitude = magnitude * 10 + (line[i] - '0');
    }
    // The fraction decides the rounding only: above one half rounds up, exactly one half rounds
    // to the even neighbour, below it rounds down.
    int firstFractionDigit = 0;
    bool restNonZero = false;
    if (i < n && line[i] == '.') {
        ++i;
        bool first = true;
        for (; i < n && isDigit(line[i]); ++i) {
            anyDigit = true;
            if (first)
                firstFractionDigit = line[i] - '0';
            else if (line[i] != '0')
                restNonZero = true;
            first = false;
        }
    }
    while (i < n && isBlank(line[i]))
        ++i;
    if (!anyDigit || i != n)
        return std::nullopt;

    const bool aboveHalf = firstFractionDigit > 5 || (firstFractionDigit == 5 && restNonZero);
    const bool exactlyHalf = firstFractionDigit == 5 && !restNonZero;
    if (aboveHalf || (exactlyHalf && magnitude % 2 == 1))
        ++magnitude;

    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string defaultSettingsText() {
    std::string text;
    for (int i = 0; i < 6; ++i)
        appendNumber(text, 0);
    return text;
}

// A probe or a creation that fails leaves the program to start with the defaults: the first
// read then finds no file and keeps the window at 0, 0, and the write at the exit tells the user
// if the folder still cannot be written.
void ensureSettingsFile(window::MainWindow& m) {
    try {
        if (m.services.files.findFile(m.settingsPath()).empty())
            m.services.files.writeWhole(m.settingsPath(), defaultSettingsText());
    } catch (const toolkit::Failure&) {
    }
}

// Lines 1 and 2 are the window's top and left. A line that is missing, that does not convert, or
// that cannot be read leaves its value at 0, the first-start default, and so does a file that
// cannot be opened.
//
// Until the second read puts lines 3 and 4 into the first two flags, those flags hold the
// position's numbers: a set.ini of only two lines leaves them there, so that a top or a left of
// exactly 1 applies its option.
void readStoredPosition(window::MainWindow& m) {
    window::StoredPosition read;
    try {
        std::unique_ptr<toolkit::LineReader> file =
            m.services.files.openForRead(m.settingsPath(), toolkit::settingsFileLimits);
        for (std::int32_t* value : {&read.top, &read.left}) {
            if (file->atEnd())
                break;
            if (const auto v = parseSettingsLine(file->readLine()))
                *value = *v;
        }
    } catch (const toolkit::Failure&) {
    }
    m.mainForm.setTop(read.top);
    m.mainForm.setLeft(read.left);
    m.state.storedFlags.controlBarHidden = read.top;
    m.state.storedFlags.listPanelHidden = read.left;
}

void readStoredFlags(window::MainWindow& m) {
    toolkit::SkipFailures guard;
    std::unique_ptr<toolkit::LineReader> file;
    // Counts the lines from the first, so that lines 3 to 6 are the flags 0 to 3.
    std::int32_t flag = -2;
    guard.run([&] {
        file = m.services.files.openForRead(m.settingsPath(), toolkit::settingsFileLimits);
    });
    // The loop runs only on a file that opened, and a line that cannot be read ends it: a
    // reader that keeps failing would otherwise never reach its end.
    if (!file)
        return;
    while (!file->atEnd()) {
        std::string line;
        try {
            line = file->readLine();
        } catch (const toolkit::Failure&) {
            break;
        }
        if (flag >= 0 && flag <= 3) {
            if (const auto v = parseSettingsLine(line))
                *m.state.storedFlags.inFileOrder()[static_cast<std::size_t>(flag)] = *v;
        }
        ++flag;
        m.services.desktop.yieldEvents();
        // An exit taken while the events ran ends the program; nothing of start-up goes on.
        if (m.ended)
            return;
    }
    file.reset();
}

void writeSettings(window::MainWindow& m, bool clamp) {
    std::string text;
    appendNumber(text, m.state.positionToStore.top);
    appendNumber(text, m.state.positionToStore.left);
    for (std::int32_t* flag : m.state.storedFlags.inFileOrder()) {
        if (clamp && *flag > 1)
            *flag = 0;
        appendNumber(text, *flag);
    }
    m.services.files.writeWhole(m.settingsPath(), text);
}

} // namespace shell

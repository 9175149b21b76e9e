#include "shell/settings_file.h"

#include <limits>
#include <memory>

#include "toolkit/failure.h"
#include "ui/main_window.h"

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

void appendNumber(std::string &out, std::int32_t v) {
    out += std::to_string(v);
    out += "\r\n";
}

} // namespace

std::optional<std::int32_t> convertLine(std::string_view line) {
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
void ensureSettingsFile(ui::MainWindow &m) {
    try {
        m.st.probeResult = m.svc.files.findFile(m.settingsPath());
        if (m.st.probeResult.empty())
            m.svc.files.writeWhole(m.settingsPath(), defaultSettingsText());
    } catch (const toolkit::Failure &) {
    }
}

// Lines that are missing, that do not convert, or that cannot be read leave their slots as they
// were (0 at start-up, the first-start defaults); a file that cannot be opened leaves both.
void firstRead(ui::MainWindow &m) {
    try {
        std::unique_ptr<toolkit::LineReader> file = m.svc.files.openForRead(m.settingsPath());
        for (std::size_t slot = 0; slot < 2 && !file->atEnd(); ++slot) {
            if (const auto v = convertLine(file->readLine()))
                m.st.settingFlags[slot] = *v;
        }
    } catch (const toolkit::Failure &) {
    }
    m.Form1.setTop(m.st.settingFlags[0]);
    m.Form1.setLeft(m.st.settingFlags[1]);
}

void secondRead(ui::MainWindow &m) {
    toolkit::ResumeNext rn;
    std::unique_ptr<toolkit::LineReader> file;
    rn.step([&] { m.st.scanPos = -2; });
    rn.step([&] { file = m.svc.files.openForRead(m.settingsPath()); });
    // The loop runs only on a file that opened, and a line that cannot be read ends it: a
    // reader that keeps failing would otherwise never reach its end.
    if (!file)
        return;
    while (!rn.test([&] { return file->atEnd(); })) {
        std::string line;
        try {
            line = file->readLine();
        } catch (const toolkit::Failure &) {
            break;
        }
        rn.step([&] {
            const std::int32_t pos = m.st.scanPos;
            if (pos >= 0 && pos <= 3) {
                if (const auto v = convertLine(line))
                    m.st.settingFlags[pos] = *v;
            }
        });
        rn.step([&] { ++m.st.scanPos; });
        rn.step([&] { m.svc.desktop.yieldEvents(); });
        // An exit taken while the events ran ends the program; nothing of start-up goes on.
        if (m.ended)
            return;
    }
    rn.step([&] { file.reset(); });
}

void writeSettings(ui::MainWindow &m, bool clamp) {
    std::string text;
    appendNumber(text, m.st.savedTop);
    appendNumber(text, m.st.savedLeft);
    for (std::int32_t &slot : m.st.settingFlags) {
        if (clamp && slot > 1)
            slot = 0;
        appendNumber(text, slot);
    }
    m.svc.files.writeWhole(m.settingsPath(), text);
}

} // namespace shell

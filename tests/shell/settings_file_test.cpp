/*
 * Checks how one settings line becomes a number, what the default file contains, how the settings
 * are written and how the second read fills the stored flags. The conversion cases call the parser
 * directly, while the others work on a harness window and its file store under /app/set.ini. A
 * written file holds top, left and then the four flags, and the second read goes by the same
 * layout, starting at line three. State is set by hand before each call, so neither start-up nor
 * the poll loop is involved.
 */
#include "shell/settings_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/harness.h"
#include "toolkit/failure.h"

namespace {

struct ConvertCase {
    std::string line;
    // Empty when the line does not convert, which callers must tell apart from a stored 0.
    std::optional<std::int32_t> value;
};

class ConvertLine : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertLine, GivesTheNumberOrNothing) {
    EXPECT_EQ(shell::parseSettingsLine(GetParam().line), GetParam().value)
        << "line \"" << GetParam().line << "\"";
}

// Rounding comes before the range check: 2147483647.4 rounds down and fits, 2147483647.5 rounds to
// 2147483648 and does not, and -2147483648.5 goes to its even neighbour, which is the lowest value
// allowed. That value is spelled as a subtraction because the literal 2147483648 does not fit an
// int.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConvertLine,
    ::testing::Values(
        // Plain numbers, signs and blanks around them.
        ConvertCase{"0", 0}, ConvertCase{"1", 1}, ConvertCase{"2", 2}, ConvertCase{"-1", -1},
        ConvertCase{"+7", 7}, ConvertCase{"-0", 0}, ConvertCase{" 1 ", 1},
        ConvertCase{"\t-1\t", -1}, ConvertCase{"  1200", 1200}, ConvertCase{"007", 7},
        // Fractions are rounded to the nearest integer, halves to the even neighbour.
        ConvertCase{"1.5", 2}, ConvertCase{"2.5", 2}, ConvertCase{"-2.5", -2},
        ConvertCase{"2.500001", 3}, ConvertCase{"0.49", 0}, ConvertCase{"-0.6", -1},
        ConvertCase{".5", 0}, ConvertCase{"7.", 7}, ConvertCase{"3.0000", 3},
        // The signed 32-bit range, also after rounding.
        ConvertCase{"2147483647", 2147483647}, ConvertCase{"-2147483648", -2147483647 - 1},
        ConvertCase{"2147483648", std::nullopt}, ConvertCase{"-2147483649", std::nullopt},
        ConvertCase{"2147483647.4", 2147483647}, ConvertCase{"2147483647.5", std::nullopt},
        ConvertCase{"-2147483648.5", -2147483647 - 1},
        ConvertCase{"99999999999999999999999999999", std::nullopt},
        // Anything else does not convert.
        ConvertCase{"", std::nullopt}, ConvertCase{"   ", std::nullopt},
        ConvertCase{"abc", std::nullopt}, ConvertCase{"1a", std::nullopt},
        ConvertCase{"a1", std::nullopt}, ConvertCase{"- 1", std::nullopt},
        ConvertCase{"1 2", std::nullopt}, ConvertCase{"1e3", std::nullopt},
        ConvertCase{"0x10", std::nullopt}, ConvertCase{".", std::nullopt},
        ConvertCase{"-", std::nullopt}, ConvertCase{"+-1", std::nullopt},
        ConvertCase{"1.2.3", std::nullopt}, ConvertCase{"1,5", std::nullopt}));

// Each line is three bytes, the digit and CR LF, so six of them make 18.
TEST(SettingsFile, DefaultsAreSixZeroLines) {
    EXPECT_EQ(shell::defaultSettingsText(), "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n");
    EXPECT_EQ(shell::defaultSettingsText().size(), 18u);
}

struct WriteCase {
    bool clamp;
    std::string file;
    // The slots in memory after the write, which differ from the starting ones only when clamping
    // is on.
    window::StoredFlags flagsAfter;
};

class WriteSettings : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteSettings, WritesPositionThenFlags) {
    support::Harness h;
    h.m().state.positionToStore.top = 1200;
    h.m().state.positionToStore.left = -3000;
    // Two slots hold 1 and -1, which clamping keeps, and two hold larger values, which it changes.
    h.m().state.storedFlags = {2, -1, 1, 7};
    shell::writeSettings(h.m(), GetParam().clamp);
    EXPECT_EQ(h.files.files["/app/set.ini"], GetParam().file);
    // Clamping changes the slots themselves, not only what is written.
    EXPECT_EQ(h.m().state.storedFlags, GetParam().flagsAfter);
}

// Clamping sets 2 and 7 to 0 and not to the nearest limit, so an odd value ends up as off rather
// than on. Without it the slots are written as they stand.
INSTANTIATE_TEST_SUITE_P(
    Exits, WriteSettings,
    ::testing::Values(WriteCase{true, "1200\r\n-3000\r\n0\r\n-1\r\n1\r\n0\r\n", {0, -1, 1, 0}},
                      WriteCase{false, "1200\r\n-3000\r\n2\r\n-1\r\n1\r\n7\r\n", {2, -1, 1, 7}}));

// The failure reaches the caller as an exception, and the earlier contents must still be whole, so
// a failed exit does not cost the user the old settings.
TEST(SettingsFile, AFailedWriteLeavesTheOldFile) {
    support::Harness h;
    h.files.files["/app/set.ini"] = "old";
    h.files.unwritable["/app/set.ini"] = true;
    EXPECT_THROW(shell::writeSettings(h.m(), true), toolkit::Failure);
    EXPECT_EQ(h.files.files["/app/set.ini"], "old");
}

// The second read on its own: lines 3 to 6 fill the flags, and every line read hands control to
// the event loop once.
TEST(SecondRead, FillsSlotsFromLineThreeAndYieldsAfterEveryLine) {
    struct Case {
        std::string file;
        window::StoredFlags flags;
        int yields;
    };
    // A line that does not convert leaves its slot alone but still yields: in the fourth case "x"
    // and the empty line keep 10 and 20, while " 1 " and 2 are stored. Lines after the sixth fill
    // no slot and yet yield, hence nine yields for nine lines.
    const Case cases[] = {
        {"10\r\n20\r\n1\r\n0\r\n0\r\n1\r\n", {1, 0, 0, 1}, 6},
        {"10\r\n20\r\n", {10, 20, 0, 0}, 2},
        {"10\r\n20\r\n-1\r\n", {-1, 20, 0, 0}, 3},
        {"10\r\n20\r\nx\r\n\r\n 1 \r\n2\r\n", {10, 20, 1, 2}, 6},
        {"10\r\n20\r\n1\r\n1\r\n1\r\n1\r\n5\r\n6\r\n7\r\n", {1, 1, 1, 1}, 9},
        {"", {10, 20, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        support::Harness h;
        h.files.files["/app/set.ini"] = c.file;
        // 10 and 20 stand for what the first read leaves in slots 0 and 1, the window position.
        // They stay when lines three and four are missing.
        h.m().state.storedFlags = {10, 20, 0, 0};
        shell::readStoredFlags(h.m());
        EXPECT_EQ(h.m().state.storedFlags, c.flags) << c.file;
        EXPECT_EQ(h.desktop.yields, c.yields) << c.file;
    }
}

// The file holds ones in all flag lines, so a read that got through would show in the slots. The
// failure is not thrown to the caller.
TEST(SecondRead, AFileThatCannotBeOpenedChangesNothing) {
    support::Harness h;
    h.files.files["/app/set.ini"] = "0\r\n0\r\n1\r\n1\r\n1\r\n1\r\n";
    h.files.unreadable["/app/set.ini"] = true;
    shell::readStoredFlags(h.m());
    EXPECT_EQ(h.m().state.storedFlags, (window::StoredFlags{0, 0, 0, 0}));
    EXPECT_EQ(h.desktop.yields, 0);
}

} // namespace

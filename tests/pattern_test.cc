// Patterns: a table of what each construct matches and its groups, the
// refusals, and a line of 10 MB against patterns that make a backtracking
// matcher take exponential time.
#include <gtest/gtest.h>

#include <string>

#include "pattern/pattern.h"

namespace {

struct pattern_row {
    const char* pattern;
    const char* line;
    bool matches;
    long long begin, end;        // of the match
    long long group_begin, group_end;  // of group 1, when there is one
};

TEST(Pattern, MatchesAsExtendedRegularExpressions) {
    const pattern_row rows[] = {
        {"JOB", "  JOB 12", true, 2, 5, -1, -1},
        {"^JOB", "  JOB 12", false, 0, 0, 0, 0},
        {"^ *JOB +([0-9]+)", "  JOB 123 START", true, 0, 9, 6, 9},
        {"([A-Z]+) +PAGE", "REPORT  PAGE 3", true, 0, 12, 0, 6},
        {"END$", "THE END", true, 4, 7, -1, -1},
        {"END$", "THE END.", false, 0, 0, 0, 0},
        {"a|ab", "ab", true, 0, 1, -1, -1},
        {"(a|ab)(c|bcd)", "abcd", true, 0, 4, 0, 1},
        {"x*", "abc", true, 0, 0, -1, -1},
        {"[[:digit:]]{3}", "AB12345", true, 2, 5, -1, -1},
        {"[^ ]+$", "JOB NAME", true, 4, 8, -1, -1},
        {"a{2,3}", "aaaa", true, 0, 3, -1, -1},
        {"a{2,}", "aaaaa", true, 0, 5, -1, -1},
        {"(ab)+", "xababab", true, 1, 7, 5, 7},
        {"\\(\\.\\)", "f(.)", true, 1, 4, -1, -1},
        {"[]a]", "x]", true, 1, 2, -1, -1},
        {"[a-c-]+", "--abc", true, 0, 5, -1, -1},
        {"()", "abc", true, 0, 0, 0, 0},
        {"(a|b)*c", "xabac", true, 1, 5, 3, 4},
    };
    kaz::pattern_matcher room;
    for (const pattern_row& r : rows) {
        kaz::pattern compiled;
        ASSERT_EQ(kaz::compile_pattern(r.pattern, compiled), nullptr) << r.pattern;
        kaz::pattern_match found{};
        std::string line = r.line;
        bool matched = kaz::match_pattern(compiled, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                                          room, found);
        EXPECT_EQ(matched, r.matches) << r.pattern << " on " << r.line;
        if (!matched || !r.matches) continue;
        EXPECT_EQ(found.begin[0], r.begin) << r.pattern << " on " << r.line;
        EXPECT_EQ(found.end[0], r.end) << r.pattern << " on " << r.line;
        if (r.group_begin >= 0 || compiled.groups > 0) {
            EXPECT_EQ(found.begin[1], r.group_begin) << r.pattern << " on " << r.line;
            EXPECT_EQ(found.end[1], r.group_end) << r.pattern << " on " << r.line;
        }
    }
    kaz::pattern ignoring;
    ASSERT_EQ(kaz::compile_pattern("job [a-z]+", ignoring, true), nullptr);
    kaz::pattern_match found{};
    std::string line = "** JOB PAYROLL **";
    EXPECT_TRUE(kaz::match_pattern(ignoring, reinterpret_cast<const unsigned char*>(line.data()), line.size(), room,
                                   found));
    EXPECT_EQ(found.begin[0], 3);
    EXPECT_EQ(found.end[0], 14);
}

TEST(Pattern, RefusesWhatIsNoPattern) {
    for (const char* text : {"(a", "a)", "[a", "*a", "a{2", "a{3,2}", "[[:nonsense:]]", "a\\", "b{1001}",
                             "((((((((((a{1000}){1000})))))))))"}) {
        kaz::pattern compiled;
        EXPECT_NE(kaz::compile_pattern(text, compiled), nullptr) << text;
    }
}

TEST(Pattern, WorkGrowsWithTheLineNotExponentially) {
    // Patterns that send a backtracking matcher into exponential time, on
    // a line of 10 MB that they do not match.  The work is counted, not
    // timed, so that a slow or busy machine cannot fail it: each step of
    // the program is visited at most once at each byte.
    std::string line(10 * 1000 * 1000, 'a');
    for (const char* text : {"(a*)*b", "(a|aa)+c", "^(a+)+$x"}) {
        kaz::pattern compiled;
        ASSERT_EQ(kaz::compile_pattern(text, compiled), nullptr) << text;
        kaz::pattern_matcher room;
        kaz::pattern_match found{};
        EXPECT_FALSE(kaz::match_pattern(compiled, reinterpret_cast<const unsigned char*>(line.data()), line.size(),
                                        room, found))
            << text;
        EXPECT_GT(room.visits, line.size()) << text;
        EXPECT_LE(room.visits, (line.size() + 1) * compiled.steps.size()) << text;
    }
}

}  // namespace

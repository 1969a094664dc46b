// Patterns: POSIX extended regular expressions, as egrep and grep -E read
// them, matched against a line's bytes in time proportional to the line's
// length times the pattern's, and in memory and stack that do not grow
// with the line: the pattern is compiled into a small program, and all its
// threads step through the line together, none ever going back.  The
// leftmost match is found; among those that begin there, the one that a
// backtracking matcher would find first (its groups as Perl's), which for
// a separator line is the match anyone expects.
//
//   .  [abc]  [^a-z]  [[:digit:]] and the other classes   a single byte
//   ^  $                                                  the line's ends
//   *  +  ?  {m}  {m,}  {m,n}                            repetition
//   |  ( )                                                alternation, groups
//   \. \( \\ ...                                          the character itself
//
// Bytes are matched as they are: a UTF-8 character is several bytes.
#ifndef KAZ_PATTERN_PATTERN_H
#define KAZ_PATTERN_PATTERN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kaz {

// The most groups a pattern has, besides the whole match (group 0).
constexpr unsigned PATTERN_GROUPS = 9;

// The longest pattern, and the most instructions its program may have
// (repetitions {m,n} copy what they repeat).
constexpr std::size_t LONGEST_PATTERN = 1024;
constexpr std::size_t LARGEST_PROGRAM = 20000;

// One step of a compiled pattern.
struct pattern_step {
    enum kind_t : std::uint8_t { byte, any, set, split, jump, save, line_start, line_end, match } kind;
    std::uint8_t value;          // byte: the byte; save: the slot
    std::uint32_t next;          // split: the preferred branch; jump: target
    std::uint32_t other;         // split: the other branch; set: the set
};

// A compiled pattern.
struct pattern {
    std::vector<pattern_step> steps;
    std::vector<std::uint64_t> sets;  // 4 words (256 bits) for each set
    unsigned groups = 0;              // the groups it has
    bool ignore_case = false;
};

// Compiles text into compiled.  Returns null, or why it is no pattern
// ("unbalanced parenthesis at 7", ...).  With ignore_case, letters of
// ASCII match in either case.
const char* compile_pattern(const std::string& text, pattern& compiled, bool ignore_case = false);

// Where a match and its groups stand in the line: for each of group 0 (the
// match) to groups, its first byte and the byte after it; -1 for a group
// that took part in no match.
struct pattern_match {
    long long begin[PATTERN_GROUPS + 1];
    long long end[PATTERN_GROUPS + 1];
};

// The room a match needs: two lists of threads the size of the program.
// Kept between lines, so that no line allocates.
struct pattern_matcher {
    std::vector<std::uint32_t> current, next;      // the threads' steps
    std::vector<long long> current_slots, next_slots;  // their groups
    std::vector<std::uint32_t> seen;               // the step's last visit
    std::vector<std::uint32_t> stack;              // of the closure
    std::vector<long long> stack_slots;
    std::uint32_t generation = 0;
    // Steps visited over every match this room has served: at most one
    // visit of each step at each byte of a line, the bound on the time.
    std::uint64_t visits = 0;
};

// Finds the leftmost match of compiled in size bytes of line.  Returns
// whether there is one, its place in found.
bool match_pattern(const pattern& compiled, const unsigned char* line, std::size_t size, pattern_matcher& room,
                   pattern_match& found);

}  // namespace kaz

#endif

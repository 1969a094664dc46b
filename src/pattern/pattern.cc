/*
 * Compiles an extended regular expression in two passes and runs it over a line's bytes as a list
 * of threads. A recursive-descent parser (alternation, concat, repeat, atom) builds a node tree,
 * writing each bracket set and each case-folded letter straight into pattern::sets. generate then
 * flattens the tree into pattern_step instructions, with saves of slots 0 and 1 around the body
 * and a match step at the end. match_pattern walks the line once, keeping the live threads in
 * pattern_matcher in priority order, each with its own capture slots. add_thread follows splits,
 * jumps, saves and anchors, so a list holds only steps that take a byte or match, and the
 * matcher's generation mark keeps each step at most once per list.
 */
#include "pattern/pattern.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kaz {

namespace {

// Two slots for each group from 0 to PATTERN_GROUPS: slot 2g holds where group g begins and slot
// 2g+1 where it ends. That makes 20 slots for the whole match and its 9 groups.
constexpr unsigned SLOTS = 2 * (PATTERN_GROUPS + 1);
// The most of a repeat made by *, + or {m,}: there is no upper limit.
constexpr int UNBOUNDED = -1;

// ---- The pattern as a tree ----

struct node {
    // Only the fields of a node's kind are read. byte uses value; set uses set_index into
    // pattern::sets; group uses group_index (0 for a group that captures nothing) and one child;
    // repeat uses its bounds and one child; concat and alternate use their children in order.
    enum kind_t { byte, any, set, line_start, line_end, empty, concat, alternate, group, repeat } kind;
    unsigned char value = 0;     // byte
    std::uint32_t set_index = 0; // set
    unsigned group_index = 0;    // group
    int least = 0, most = 0;     // repeat: {least, most}; most UNBOUNDED
    std::vector<std::unique_ptr<node>> children;
};

// The state of one parse. at is the byte being read, compiled receives the sets as they are made,
// groups counts the captured groups, and depth bounds how deep parentheses nest, so the
// recursion's stack stays small.
struct parser {
    const std::string& text;
    std::size_t at = 0;
    pattern& compiled;
    unsigned groups = 0;
    char why[160] = "";
    unsigned depth = 0;

    // Records reason with the 1-based position of at, but only when no reason is recorded yet, so
    // a more general reason from a caller never hides the specific one. It returns false so that a
    // bool function can return its result directly.
    bool fail(const char* reason) {
        if (why[0] == '\0') std::snprintf(why, sizeof why, "%s at %zu", reason, at + 1);
        return false;
    }
    bool end() const { return at >= text.size(); }
    char peek() const { return text[at]; }
};

std::unique_ptr<node> make(node::kind_t kind) {
    auto made = std::make_unique<node>();
    made->kind = kind;
    return made;
}

// Declared ahead because an atom that is a group parses a whole alternation inside it.
std::unique_ptr<node> parse_alternation(parser& p);

// A set's bits, a word at a time.
void set_bit(std::uint64_t* bits, unsigned byte) { bits[byte / 64] |= std::uint64_t{1} << (byte % 64); }

// The named classes of a bracket expression.
bool add_class(const std::string& name, std::uint64_t* bits) {
    // Walks all 256 byte values. An unknown name returns false at the first value, before any bit
    // is set. Every class is limited to ASCII, so a byte above 127 joins none of them even where
    // the locale would classify it.
    for (unsigned c = 0; c < 256; ++c) {
        bool in;
        if (name == "alpha") in = std::isalpha(static_cast<int>(c)) && c < 128;
        else if (name == "digit") in = c >= '0' && c <= '9';
        else if (name == "alnum") in = c < 128 && std::isalnum(static_cast<int>(c));
        else if (name == "upper") in = c >= 'A' && c <= 'Z';
        else if (name == "lower") in = c >= 'a' && c <= 'z';
        else if (name == "space") in = c == ' ' || (c >= '\t' && c <= '\r');
        else if (name == "blank") in = c == ' ' || c == '\t';
        else if (name == "punct") in = c < 128 && std::ispunct(static_cast<int>(c));
        else if (name == "print") in = c >= 0x20 && c < 0x7f;
        else if (name == "graph") in = c > 0x20 && c < 0x7f;
        else if (name == "cntrl") in = c < 0x20 || c == 0x7f;
        else if (name == "xdigit") in = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        else return false;
        if (in) set_bit(bits, c);
    }
    return true;
}

// Parses [...] into a new 256-bit set appended to compiled.sets. A ']' right after '[' or '[^' is
// a member, not the end. A '-' between two bytes makes an inclusive range, but before ']' it is a
// member itself, so [a-] holds 'a' and '-'.
std::unique_ptr<node> parse_bracket(parser& p) {
    ++p.at;  // [
    std::uint64_t bits[4] = {0, 0, 0, 0};
    bool negated = !p.end() && p.peek() == '^';
    if (negated) ++p.at;
    bool first = true;
    for (;;) {
        if (p.end()) {
            p.fail("unbalanced [");
            return nullptr;
        }
        unsigned char c = static_cast<unsigned char>(p.peek());
        if (c == ']' && !first) {
            ++p.at;
            break;
        }
        first = false;
        // [:name:] inside the brackets adds a named class; the name runs up to the first ':]'.
        if (c == '[' && p.at + 1 < p.text.size() && p.text[p.at + 1] == ':') {
            std::size_t close = p.text.find(":]", p.at + 2);
            if (close == std::string::npos || !add_class(p.text.substr(p.at + 2, close - p.at - 2), bits)) {
                p.fail("unknown character class");
                return nullptr;
            }
            p.at = close + 2;
            continue;
        }
        ++p.at;
        unsigned low = c;
        unsigned high = c;
        // A range needs a byte after the '-' that is not ']'. In [a-z], low is 'a' and high is
        // 'z'; [z-a] fails.
        if (p.at + 1 < p.text.size() && p.peek() == '-' && p.text[p.at + 1] != ']') {
            high = static_cast<unsigned char>(p.text[p.at + 1]);
            p.at += 2;
            if (high < low) {
                p.fail("a range that runs backwards");
                return nullptr;
            }
        }
        for (unsigned b = low; b <= high; ++b) {
            set_bit(bits, b);
            // With ignore_case, each ASCII letter in the range adds both of its cases.
            if (p.compiled.ignore_case && std::isalpha(static_cast<int>(b)) && b < 128) {
                set_bit(bits, static_cast<unsigned>(std::tolower(static_cast<int>(b))));
                set_bit(bits, static_cast<unsigned>(std::toupper(static_cast<int>(b))));
            }
        }
    }
    // Negation flips all 256 bits after the members are set, so [^a] also takes bytes above 127
    // and every control byte.
    if (negated) {
        for (std::uint64_t& word : bits) word = ~word;
    }
    auto made = make(node::set);
    // Each set is stored as four words, so the next set's index is the word count divided by four.
    made->set_index = static_cast<std::uint32_t>(p.compiled.sets.size() / 4);
    p.compiled.sets.insert(p.compiled.sets.end(), bits, bits + 4);
    return made;
}

// Parses one atom at at. parse_concat calls it only when at is not at the end, so peek is always
// in range.
std::unique_ptr<node> parse_atom(parser& p) {
    char c = p.peek();
    switch (c) {
        case '(': {
            if (++p.depth > 100) {
                p.fail("groups nested too deep");
                return nullptr;
            }
            ++p.at;
            unsigned index = 0;
            // Only the first PATTERN_GROUPS groups, counted by their opening parentheses, get an
            // index. Later groups keep index 0 and capture nothing.
            if (p.groups < PATTERN_GROUPS) index = ++p.groups;
            auto inside = parse_alternation(p);
            if (!inside) return nullptr;
            if (p.end() || p.peek() != ')') {
                p.fail("unbalanced (");
                return nullptr;
            }
            ++p.at;
            --p.depth;
            auto made = make(node::group);
            made->group_index = index;
            made->children.push_back(std::move(inside));
            return made;
        }
        case '[': return parse_bracket(p);
        case '.': ++p.at; return make(node::any);
        case '^': ++p.at; return make(node::line_start);
        case '$': ++p.at; return make(node::line_end);
        // Any byte after a backslash is taken as itself, whatever it is.
        case '\\': {
            if (p.at + 1 >= p.text.size()) {
                p.fail("a backslash at the end");
                return nullptr;
            }
            auto made = make(node::byte);
            made->value = static_cast<unsigned char>(p.text[p.at + 1]);
            p.at += 2;
            return made;
        }
        // A repetition sign where an atom should begin has nothing before it: at the pattern's
        // start, or after '(' or '|'.
        case '*':
        case '+':
        case '?':
        case '{':
            p.fail("nothing to repeat");
            return nullptr;
        default: {
            ++p.at;
            auto made = make(node::byte);
            made->value = static_cast<unsigned char>(c);
            // With ignore_case an ASCII letter becomes a set of two members, so 'a' takes either
            // 'a' or 'A'.
            if (p.compiled.ignore_case && std::isalpha(static_cast<unsigned char>(c)) &&
                static_cast<unsigned char>(c) < 128) {
                // Either case: a set of the two.
                std::uint64_t bits[4] = {0, 0, 0, 0};
                set_bit(bits, static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c))));
                set_bit(bits, static_cast<unsigned>(std::toupper(static_cast<unsigned char>(c))));
                made->kind = node::set;
                made->set_index = static_cast<std::uint32_t>(p.compiled.sets.size() / 4);
                p.compiled.sets.insert(p.compiled.sets.end(), bits, bits + 4);
            }
            return made;
        }
    }
}

// Reads a number of a bound; false when there is none.
bool read_bound(parser& p, int& value) {
    // Digits are summed as they come, and the parse stops once the value passes 1000, so {1001}
    // fails and the int never overflows. That failure records its own reason, which the caller's
    // reason does not replace.
    if (p.end() || !std::isdigit(static_cast<unsigned char>(p.peek()))) return false;
    value = 0;
    while (!p.end() && std::isdigit(static_cast<unsigned char>(p.peek()))) {
        value = value * 10 + (p.peek() - '0');
        if (value > 1000) return p.fail("a bound above 1000");
        ++p.at;
    }
    return true;
}

// Parses an atom, then any number of repetition signs, each one wrapping what came before: a*? is
// a {0,1} repeat of a {0,unbounded} repeat of a.
std::unique_ptr<node> parse_repeat(parser& p) {
    auto atom = parse_atom(p);
    if (!atom) return nullptr;
    while (!p.end()) {
        char c = p.peek();
        int least;
        int most;
        if (c == '*') {
            least = 0;
            most = UNBOUNDED;
            ++p.at;
        } else if (c == '+') {
            least = 1;
            most = UNBOUNDED;
            ++p.at;
        } else if (c == '?') {
            least = 0;
            most = 1;
            ++p.at;
        } else if (c == '{') {
            ++p.at;
            if (!read_bound(p, least)) {
                p.fail("a bound must be a number");
                return nullptr;
            }
            // {m} means exactly m copies. A comma makes it {m,} unless a second number follows.
            most = least;
            if (!p.end() && p.peek() == ',') {
                ++p.at;
                most = UNBOUNDED;
                if (!p.end() && p.peek() != '}' && !read_bound(p, most)) return nullptr;
            }
            if (p.end() || p.peek() != '}') {
                p.fail("unbalanced {");
                return nullptr;
            }
            ++p.at;
            if (most != UNBOUNDED && most < least) {
                p.fail("a bound above the other");
                return nullptr;
            }
        } else {
            break;
        }
        auto made = make(node::repeat);
        made->least = least;
        made->most = most;
        made->children.push_back(std::move(atom));
        atom = std::move(made);
    }
    return atom;
}

// Parses atoms up to '|', ')' or the end. An empty branch gives a concat with no children, which
// generates no steps and so matches the empty string.
std::unique_ptr<node> parse_concat(parser& p) {
    auto made = make(node::concat);
    while (!p.end() && p.peek() != '|' && p.peek() != ')') {
        auto part = parse_repeat(p);
        if (!part) return nullptr;
        made->children.push_back(std::move(part));
    }
    return made;
}

// A single branch is returned as its concat. Two or more branches become one alternate node, and
// their order is their priority.
std::unique_ptr<node> parse_alternation(parser& p) {
    auto first = parse_concat(p);
    if (!first) return nullptr;
    if (p.end() || p.peek() != '|') return first;
    auto made = make(node::alternate);
    made->children.push_back(std::move(first));
    while (!p.end() && p.peek() == '|') {
        ++p.at;
        auto next = parse_concat(p);
        if (!next) return nullptr;
        made->children.push_back(std::move(next));
    }
    return made;
}

// ---- The program ----

struct emitter {
    pattern& compiled;
    bool too_large = false;

    // Appends a step and returns its index. When the program already holds LARGEST_PROGRAM steps,
    // it sets too_large and returns 0 instead; the callers then skip patching any split or jump,
    // because 0 is not the step they meant.
    std::uint32_t emit(pattern_step step) {
        if (compiled.steps.size() >= LARGEST_PROGRAM) {
            too_large = true;
            return 0;
        }
        compiled.steps.push_back(step);
        return static_cast<std::uint32_t>(compiled.steps.size() - 1);
    }
    // The index the next emitted step will get: the target of a branch that skips what was just
    // generated.
    std::uint32_t here() const { return static_cast<std::uint32_t>(compiled.steps.size()); }
};

void generate(emitter& e, const node& n);

// An optional copy: prefer it, else go on.
void generate_optional(emitter& e, const node& inner) {
    // The split is emitted as a placeholder and patched once inner is generated. next is inner's
    // first step and other is the step after inner, so taking the copy is preferred.
    std::uint32_t fork = e.emit(pattern_step{pattern_step::split, 0, 0, 0});
    generate(e, inner);
    if (e.too_large) return;
    e.compiled.steps[fork].next = fork + 1;
    e.compiled.steps[fork].other = e.here();
}

void generate(emitter& e, const node& n) {
    if (e.too_large) return;
    switch (n.kind) {
        case node::byte: e.emit(pattern_step{pattern_step::byte, n.value, 0, 0}); return;
        case node::any: e.emit(pattern_step{pattern_step::any, 0, 0, 0}); return;
        case node::set: e.emit(pattern_step{pattern_step::set, 0, 0, n.set_index}); return;
        case node::line_start: e.emit(pattern_step{pattern_step::line_start, 0, 0, 0}); return;
        case node::line_end: e.emit(pattern_step{pattern_step::line_end, 0, 0, 0}); return;
        case node::empty: return;
        case node::concat:
            for (const auto& child : n.children) generate(e, *child);
            return;
        case node::group:
            // Saves of 2g and 2g+1 around the body record where the group begins and ends. A group
            // with index 0 emits no saves.
            if (n.group_index != 0) e.emit(pattern_step{pattern_step::save, static_cast<std::uint8_t>(2 * n.group_index), 0, 0});
            generate(e, *n.children[0]);
            if (n.group_index != 0) e.emit(pattern_step{pattern_step::save, static_cast<std::uint8_t>(2 * n.group_index + 1), 0, 0});
            return;
        // For a|b|c this gives: split, a, jump; split, b, jump; c. Each split prefers its own
        // branch and otherwise goes on to the next split. Every jump is patched to the step after
        // c.
        case node::alternate: {
            std::vector<std::uint32_t> exits;
            for (std::size_t i = 0; i < n.children.size(); ++i) {
                std::uint32_t fork = 0;
                bool last = i + 1 == n.children.size();
                if (!last) fork = e.emit(pattern_step{pattern_step::split, 0, 0, 0});
                generate(e, *n.children[i]);
                if (e.too_large) return;
                if (!last) {
                    exits.push_back(e.emit(pattern_step{pattern_step::jump, 0, 0, 0}));
                    e.compiled.steps[fork].next = fork + 1;
                    e.compiled.steps[fork].other = e.here();
                }
            }
            for (std::uint32_t exit : exits) e.compiled.steps[exit].next = e.here();
            return;
        }
        case node::repeat: {
            const node& inner = *n.children[0];
            // The body is first copied least times. For {2,4} of x this gives x x, then two
            // optional copies: split x split x.
            for (int i = 0; i < n.least; ++i) generate(e, inner);
            // For x+ this gives x, then split, x, and a jump back to the split. The split's other
            // branch leaves the loop.
            if (n.most == UNBOUNDED) {
                // A loop: prefer one more, else go on.
                std::uint32_t fork = e.emit(pattern_step{pattern_step::split, 0, 0, 0});
                generate(e, inner);
                e.emit(pattern_step{pattern_step::jump, 0, fork, 0});
                if (e.too_large) return;
                e.compiled.steps[fork].next = fork + 1;
                e.compiled.steps[fork].other = e.here();
                return;
            }
            for (int i = n.least; i < n.most; ++i) generate_optional(e, inner);
            return;
        }
    }
}

// Reads bit byte%64 of word byte/64 among the set's four words.
bool in_set(const pattern& compiled, std::uint32_t index, unsigned char byte) {
    return (compiled.sets[4 * index + byte / 64] >> (byte % 64)) & 1;
}

// Adds the thread at step to list, following the steps that take no byte,
// the preferred branch of each split first: the list keeps the threads in
// the order of their priority.
void add_thread(const pattern& compiled, pattern_matcher& room, std::vector<std::uint32_t>& list,
                std::vector<long long>& list_slots, std::uint32_t step, const long long* slots, std::size_t at,
                std::size_t size) {
    // Works depth first with an explicit stack, so nesting costs no native stack. Each stack entry
    // carries its own copy of the slots, so a save on one branch does not show on the other.
    room.stack.clear();
    room.stack_slots.clear();
    room.stack.push_back(step);
    room.stack_slots.insert(room.stack_slots.end(), slots, slots + SLOTS);
    while (!room.stack.empty()) {
        std::uint32_t pc = room.stack.back();
        room.stack.pop_back();
        long long own[SLOTS];
        std::memcpy(own, room.stack_slots.data() + room.stack_slots.size() - SLOTS, sizeof own);
        room.stack_slots.resize(room.stack_slots.size() - SLOTS);
        for (;;) {
            // A step already reached in this generation was reached by a thread of higher
            // priority, which keeps it. This also ends loops that take no byte, as in (a*)*.
            if (room.seen[pc] == room.generation) break;
            room.seen[pc] = room.generation;
            ++room.visits;
            const pattern_step& s = compiled.steps[pc];
            if (s.kind == pattern_step::jump) {
                pc = s.next;
                continue;
            }
            if (s.kind == pattern_step::split) {
                room.stack.push_back(s.other);
                room.stack_slots.insert(room.stack_slots.end(), own, own + SLOTS);
                pc = s.next;
                continue;
            }
            if (s.kind == pattern_step::save) {
                // Records the position before byte at, in this thread's slots only.
                own[s.value] = static_cast<long long>(at);
                ++pc;
                continue;
            }
            if (s.kind == pattern_step::line_start) {
                // Anchors take no byte, so they are checked here in the closure: ^ holds only at
                // position 0 and $ only at size.
                if (at != 0) break;
                ++pc;
                continue;
            }
            if (s.kind == pattern_step::line_end) {
                if (at != size) break;
                ++pc;
                continue;
            }
            // A step that takes a byte, or the match step, ends the closure and joins the list.
            list.push_back(pc);
            list_slots.insert(list_slots.end(), own, own + SLOTS);
            break;
        }
    }
}

}  // namespace

// A parse failure is copied into a thread_local buffer, so the returned text stays valid until the
// next failing call on the same thread.
const char* compile_pattern(const std::string& text, pattern& compiled, bool ignore_case) {
    static thread_local char why[200];
    // compiled is reset first, so no steps or sets of an earlier pattern remain, even after a
    // failure.
    compiled = pattern{};
    compiled.ignore_case = ignore_case;
    if (text.size() > LONGEST_PATTERN) return "a pattern of more than 1024 bytes";
    parser p{text, 0, compiled};
    auto tree = parse_alternation(p);
    // The parse stops at a ')' that has no '(' open, so any text left over begins with such a
    // stray ')'.
    if (tree && !p.end()) {
        p.fail("unbalanced )");
        tree.reset();
    }
    if (!tree) {
        std::snprintf(why, sizeof why, "%s", p.why);
        return why;
    }
    compiled.groups = p.groups;
    emitter e{compiled};
    // Step 0 saves the match's start into slot 0, and match_pattern begins every thread there.
    e.emit(pattern_step{pattern_step::save, 0, 0, 0});
    generate(e, *tree);
    e.emit(pattern_step{pattern_step::save, 1, 0, 0});
    e.emit(pattern_step{pattern_step::match, 0, 0, 0});
    if (e.too_large) return "a pattern whose repetitions make it too large";
    return nullptr;
}

bool match_pattern(const pattern& compiled, const unsigned char* line, std::size_t size, pattern_matcher& room,
                   pattern_match& found) {
    // In each turn at position at, a thread starting at at is added first; then each live thread
    // that takes byte at moves on into next.
    std::size_t steps = compiled.steps.size();
    room.current.clear();
    room.current_slots.clear();
    // seen is sized to the program and zeroed, so generation can start again at 1 for each line.
    room.seen.assign(steps, 0);
    // The threads of a list are added in one generation, which marks the
    // steps they have taken, so that no step is in a list twice.
    room.generation = 1;
    long long empty[SLOTS];
    for (long long& slot : empty) slot = -1;
    bool matched = false;
    for (std::size_t at = 0;; ++at) {
        // A thread that begins here, behind those that began before.
        if (!matched) add_thread(compiled, room, room.current, room.current_slots, 0, empty, at, size);
        if (room.current.empty()) {
            // No thread alive: a match may still begin further on.
            if (matched || at >= size) break;
            // A new generation, so the next start is not blocked by the marks this failed start
            // left.
            ++room.generation;
            continue;
        }
        room.next.clear();
        room.next_slots.clear();
        // The next list gets its own generation and keeps it into the following turn. There the
        // new starting thread is added behind the threads carried over, and cannot take a step
        // they already hold.
        ++room.generation;
        for (std::size_t t = 0; t < room.current.size(); ++t) {
            const pattern_step& s = compiled.steps[room.current[t]];
            const long long* slots = room.current_slots.data() + SLOTS * t;
            // A match ends the turn, dropping the threads of lower priority. Threads of higher
            // priority already moved into next may still reach a match later and overwrite found.
            if (s.kind == pattern_step::match) {
                for (unsigned g = 0; g <= PATTERN_GROUPS; ++g) {
                    found.begin[g] = slots[2 * g];
                    found.end[g] = slots[2 * g + 1];
                }
                matched = true;
                break;  // the threads behind it have lower priority
            }
            // At the end of the line only a match step can still succeed.
            if (at >= size) continue;
            unsigned char byte = line[at];
            bool takes = false;
            switch (s.kind) {
                case pattern_step::byte: takes = byte == s.value; break;
                case pattern_step::any: takes = true; break;
                case pattern_step::set: takes = in_set(compiled, s.other, byte); break;
                default: break;
            }
            if (takes) add_thread(compiled, room, room.next, room.next_slots, room.current[t] + 1, slots, at + 1, size);
        }
        room.current.swap(room.next);
        room.current_slots.swap(room.next_slots);
        // The turn at size only checks for match steps among the threads that took the last byte,
        // so the loop ends after it.
        if (at >= size) break;
    }
    return matched;
}

}  // namespace kaz

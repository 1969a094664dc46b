/*
 * Scans a command line in one pass from argv[1], stopping at the first request other than run.
 * Options shared by the programs are handled here: --help, --version, the long record options into
 * record_options, and the letters f, v, V, h and ?. Everything else the option_grammar allows,
 * namely its long options, its value letters and its operands, goes to grammar.take with
 * grammar.state. On a refusal an option_fault is filled, which describe_fault later turns into one
 * line of text. decided keeps what the caller put in it, and each option that sets a field
 * overrides any earlier value.
 */
#include "options/options.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace kaz {

const option_grammar PLAIN_GRAMMAR = {true, "", false, false, false, nullptr, nullptr, nullptr};

bool read_record_size(const char* text, std::int32_t& size) {
    // Only plain digits are accepted: an empty text, a sign or a space refuses, while "0" is
    // taken.
    if (*text == '\0') return false;
    std::int64_t value = 0;
    for (; *text != '\0'; ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
        // The check runs after every digit, so a long run of digits fails once it passes
        // INT32_MAX, before the 64-bit value can overflow.
        if (value > INT32_MAX) return false;
    }
    size = static_cast<std::int32_t>(value);
    return true;
}

// Reads a decimal with at most three places as thousandths: "2" gives 2000, "1.5" reads as 15 with
// one decimal and is then scaled by 100 to 1500, and "0.125" gives 125.
bool read_decimal(const char* text, std::uint32_t smallest, std::uint32_t largest, std::uint32_t& value) {
    std::uint64_t number = 0;
    // decimals stays at -1 until a point is met, then counts the digits after it; a second point
    // falls through to the digit check and refuses.
    int decimals = -1;
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        // A fourth decimal is refused here, before it is added.
        if (*text < '0' || *text > '9' || decimals >= 3) return false;
        number = number * 10 + static_cast<std::uint64_t>(*text - '0');
        if (decimals >= 0) ++decimals;
        // The cap applies before scaling; in 64 bits even a capped number times 1000 cannot
        // overflow before the range check.
        if (number > 100000000) return false;
    }
    for (int k = decimals < 0 ? 0 : decimals; k < 3; ++k) number *= 10;
    // smallest and largest are thousandths too.
    if (number < smallest || number > largest) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

namespace {

// The long options of the records: whether each takes a value (ebcdic's
// is optional, and stands behind "=").
enum class record_value { none, optional, required };
struct record_option {
    const char* name;
    record_value value;
};
// Matched by whole name only, unlike the grammar's long options, which also accept an unambiguous
// beginning.
const record_option RECORD_OPTIONS[] = {
    {"rdw", record_value::none},        {"bdw", record_value::none},          {"ebcdic", record_value::optional},
    {"control", record_value::required}, {"fcb", record_value::required},
};

// Where a record option's refusal is put together.
char record_refusal[256];

// Takes a long option of the records at argv[current], when it is one:
// returns true and the request (run, or fault); current moves past a value
// taken from the next argument.
bool scan_record_option(int argc, const char* const* argv, int& current, record_options& decided,
                        option_fault& fault, option_request& request) {
    const char* argument = argv[current];
    const char* equals = std::strchr(argument, '=');
    // length is the name's length after "--", up to an "=" if there is one: "--control=ansi" gives
    // 7.
    std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - argument - 2) : std::strlen(argument + 2);
    const record_option* option = nullptr;
    for (const record_option& known : RECORD_OPTIONS) {
        if (std::strlen(known.name) == length && std::strncmp(known.name, argument + 2, length) == 0) option = &known;
    }
    // Not a record option, so the caller goes on to the grammar's long options.
    if (option == nullptr) return false;
    fault.argument = argument;
    // Once the option is known the request starts as fault, and it turns to run only when the
    // option and its value are taken.
    request = option_request::fault;
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    if (option->value == record_value::none && value != nullptr) {
        fault.kind = fault_kind::long_takes_no_value;
        return true;
    }
    // A required value may stand in the next argument, as in "--control fortran"; that argument is
    // consumed and never scanned as an option. An optional value, ebcdic's, comes only after "=".
    if (option->value == record_value::required && value == nullptr) {
        if (current + 1 >= argc) {
            fault.kind = fault_kind::long_needs_value;
            return true;
        }
        value = argv[++current];
    }
    std::string name(option->name);
    const char* refusal = nullptr;
    // --bdw sets record descriptors as well as blocks.
    if (name == "rdw" || name == "bdw") {
        decided.form = input_form::record_descriptors;
        if (name == "bdw") decided.blocks = true;
    } else if (name == "ebcdic") {
        if (!find_code_page(value != nullptr ? value : "037", decided.channels.page)) {
            std::snprintf(record_refusal, sizeof record_refusal, "unknown EBCDIC code page '%s' (%s)", value,
                          code_page_names());
            // Every refusal is formatted into the one static buffer, so fault.message points there
            // and the next refusal overwrites it.
            refusal = record_refusal;
        }
    } else if (name == "control") {
        std::string kind(value);
        if (kind == "fortran") {
            decided.channels.control = control_kind::fortran;
        } else if (kind == "ansi") {
            decided.channels.control = control_kind::ansi;
        } else if (kind == "machine") {
            decided.channels.control = control_kind::machine;
        } else {
            std::snprintf(record_refusal, sizeof record_refusal,
                          "unknown control set '%s' (fortran, ansi or machine)", value);
            refusal = record_refusal;
        }
    } else if (const char* why = read_forms_control(value, decided.channels.fcb)) {
        std::snprintf(record_refusal, sizeof record_refusal, "invalid FCB '%s': %s", value, why);
        refusal = record_refusal;
    }
    if (refusal != nullptr) {
        fault.kind = fault_kind::bad_record_option;
        fault.message = refusal;
        return true;
    }
    request = option_request::run;
    return true;
}

bool is_option_argument(const char* argument, const option_grammar& grammar) {
    // '-' always opens an option; '/' does so only in grammars with slash prefixes.
    return argument[0] == '-' || (grammar.slash_prefix && argument[0] == '/');
}

// The long option that name stands for: its whole name, or a beginning
// of only one option's name.  nullptr when none; ambiguous is set when the
// beginning is more than one's.
const long_option* find_long_option(const option_grammar& grammar, const char* name, std::size_t length,
                                    bool& ambiguous) {
    ambiguous = false;
    // An empty name, as in "--=x", finds nothing.
    if (grammar.known_long_options == nullptr || length == 0) return nullptr;
    const long_option* found = nullptr;
    for (const long_option* known = grammar.known_long_options; known->name != nullptr; ++known) {
        if (std::strncmp(known->name, name, length) != 0) continue;
        // Example with "version" and "verbose": "vers" finds only version; "ver" begins both and
        // is ambiguous; an exact name returns at once, even after partial matches.
        if (known->name[length] == '\0') return known;  // the whole name
        if (found != nullptr) ambiguous = true;
        found = known;
    }
    return ambiguous ? nullptr : found;
}

option_request refused(option_fault& fault, fault_kind kind, const char* argument) {
    // Only kind and argument are set; message, letter and prefix keep what the caller stored, and
    // returning fault lets callers return this result directly.
    fault.kind = kind;
    fault.argument = argument;
    return option_request::fault;
}

// A long option "--name" or "--name=value" at argv[current], for a grammar
// with long options; current moves past a value taken from the next
// argument.
option_request scan_long_option(int argc, const char* const* argv, int& current, const option_grammar& grammar,
                                option_fault& fault) {
    const char* argument = argv[current];
    const char* equals = std::strchr(argument, '=');
    std::size_t length = equals != nullptr ? static_cast<std::size_t>(equals - argument - 2) : std::strlen(argument + 2);
    bool ambiguous = false;
    const long_option* option = find_long_option(grammar, argument + 2, length, ambiguous);
    if (option == nullptr) return refused(fault, ambiguous ? fault_kind::ambiguous_long : fault_kind::unknown_long, argument);
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    if (option->takes_value) {
        if (value == nullptr) {
            if (current + 1 >= argc) return refused(fault, fault_kind::long_needs_value, argument);
            value = argv[++current];
        }
    } else if (value != nullptr) {
        return refused(fault, fault_kind::long_takes_no_value, argument);
    }
    // The option reaches take with letter 0 and its full name, even when it was abbreviated; a
    // non-null return is the program's refusal.
    const char* refusal = grammar.take(grammar.state, 0, option->name, value);
    if (refusal != nullptr) {
        fault.message = refusal;
        return refused(fault, fault_kind::program, argument);
    }
    return option_request::run;
}

}  // namespace

option_request scan_options(int argc, const char* const* argv, const option_grammar& grammar,
                            record_options& decided, option_fault& fault) {
    // Cleared first, so that no field of an earlier scan survives into this one.
    fault = option_fault{};
    bool options_ended = false;
    int current = 1;
    while (current < argc) {
        const char* argument = argv[current];
        // "-" alone is standard input where the program takes operands.
        bool standard_input = grammar.operands && std::strcmp(argument, "-") == 0;
        // Where the program takes no operands, a lone "-" reaches the letter scan, which finds no
        // letters and passes over it.
        if (!options_ended && !standard_input) {
            // The two long options of today's programs, answered where the
            // scan reaches them.
            if (std::strcmp(argument, "--help") == 0) return option_request::help;
            if (std::strcmp(argument, "--version") == 0) return option_request::long_version;
            // Record options are tried for every grammar, even one without long options of its
            // own.
            if (argument[0] == '-' && argument[1] == '-' && argument[2] != '\0') {
                option_request request;
                if (scan_record_option(argc, argv, current, decided, fault, request)) {
                    if (request != option_request::run) return request;
                    ++current;
                    continue;
                }
            }
            // Without grammar long options, "--" and any "--name" fall through to the letter scan,
            // where '-' is an unknown letter; describe_fault then names the whole argument.
            if (grammar.long_options && argument[0] == '-' && argument[1] == '-') {
                if (argument[2] == '\0') {
                    // After a lone "--" every argument is an operand, even one that begins with
                    // '-'.
                    options_ended = true;
                } else {
                    option_request request = scan_long_option(argc, argv, current, grammar, fault);
                    if (request != option_request::run) return request;
                }
                ++current;
                continue;
            }
        }
        if (options_ended || standard_input || !is_option_argument(argument, grammar)) {
            if (!grammar.operands) {
                // An empty argument has its own fault, since it would otherwise print as nothing.
                return refused(fault, argument[0] == '\0' ? fault_kind::empty_argument : fault_kind::operand, argument);
            }
            const char* refusal = grammar.take(grammar.state, 0, nullptr, argument);
            if (refusal != nullptr) {
                fault.message = refusal;
                return refused(fault, fault_kind::program, argument);
            }
            ++current;
            continue;
        }
        // Each letter that takes a value takes the next argument not yet
        // taken; those arguments are never scanned as options.
        fault.prefix = argument[0];
        // last_taken counts the following arguments consumed as values. Without attached values,
        // in "-ff 80 90" the first f takes 80, the second takes 90, and the scan resumes after 90.
        int last_taken = current;
        for (const char* letter = argument + 1; *letter != '\0'; ++letter) {
            char name = *letter;
            bool record_size = name == 'f';
            bool own = !record_size && name != 0 && std::strchr(grammar.value_letters, name) != nullptr;
            if (record_size || own) {
                fault.letter = name;
                const char* value;
                // With attached values the rest of the argument is the value, as in "-f133", and
                // no further letters are read from it.
                bool attached = grammar.attached_values && letter[1] != '\0';
                if (attached) {
                    value = letter + 1;
                } else {
                    if (last_taken + 1 >= argc) return refused(fault, fault_kind::missing_value, argument);
                    value = argv[++last_taken];
                }
                if (record_size) {
                    // -f sets fixed-length input before its size is checked; a later -v overrides
                    // it.
                    decided.form = input_form::fixed_length;
                    if (!read_record_size(value, decided.record_size)) {
                        return refused(fault, fault_kind::bad_record_size, value);
                    }
                } else if (const char* refusal = grammar.take(grammar.state, name, nullptr, value)) {
                    fault.message = refusal;
                    return refused(fault, fault_kind::program, value);
                }
                if (attached) break;  // the rest of the argument was the value
                continue;
            }
            switch (name) {
                case 'v':
                    decided.form = input_form::length_framed;
                    break;
                case 'V':
                    return option_request::version;
                case 'h':
                case '?':
                    return option_request::usage;
                default:
                    fault.letter = name;
                    // Example without attached values: in "-f133", f takes the next argument and
                    // '1' is then unknown, so the message adds the hint "as in -f 133".
                    fault.after_value_letter = last_taken != current;
                    return refused(fault, fault_kind::unknown_letter, argument);
            }
        }
        // Skips the argument and every value it took.
        current = last_taken + 1;
    }
    return option_request::run;
}

void describe_fault(const option_fault& fault, const char* program, char* text, std::size_t size) {
    // Writes one line into text, which snprintf truncates to size bytes.
    const char* argument = fault.argument != nullptr ? fault.argument : "";
    switch (fault.kind) {
        case fault_kind::none:
            std::snprintf(text, size, "no fault");
            return;
        case fault_kind::operand:
            // Operands are refused here, so the message shows redirection instead, e.g. "kaz reads
            // standard input, not files: kaz < ledger.dat".
            std::snprintf(text, size, "%s reads standard input, not files: %s < %s", program, program, argument);
            return;
        case fault_kind::empty_argument:
            std::snprintf(text, size, "an empty argument");
            return;
        case fault_kind::unknown_letter:
            // A "--name" that reached the letter scan arrives with letter '-'.
            if (fault.letter == '-' && argument[0] == '-' && argument[1] == '-') {
                // A long option the program does not have.
                std::snprintf(text, size, "unknown option %s", argument);
            } else if (fault.after_value_letter) {
                std::snprintf(text, size, "unknown option %c%c (a value goes in an argument of its own, as in %cf 133)",
                              fault.prefix, fault.letter, fault.prefix);
            } else {
                std::snprintf(text, size, "unknown option %c%c", fault.prefix, fault.letter);
            }
            return;
        case fault_kind::missing_value:
            if (fault.letter == 'f') {
                std::snprintf(text, size, "option %cf needs a record size", fault.prefix);
            } else {
                std::snprintf(text, size, "option %c%c needs a value", fault.prefix, fault.letter);
            }
            return;
        case fault_kind::bad_record_size: {
            // An all-digit text can only have failed by passing INT32_MAX; anything else, an empty
            // text included, is not a number.
            bool digits = *argument != '\0' && std::strspn(argument, "0123456789") == std::strlen(argument);
            if (digits) {
                std::snprintf(text, size, "the record size must be at most 2147483647: %s", argument);
            } else {
                std::snprintf(text, size, "the record size must be a number: %s", argument);
            }
            return;
        }
        case fault_kind::unknown_long:
            std::snprintf(text, size, "unknown option %s", argument);
            return;
        case fault_kind::ambiguous_long:
            std::snprintf(text, size, "option %s is ambiguous: it begins more than one option's name", argument);
            return;
        case fault_kind::long_needs_value:
            std::snprintf(text, size, "option %s needs a value", argument);
            return;
        case fault_kind::long_takes_no_value:
            std::snprintf(text, size, "option %s takes no value", argument);
            return;
        case fault_kind::program:
        case fault_kind::bad_record_option:
            // message points either into the static refusal buffer or at the text that take
            // returned.
            std::snprintf(text, size, "%s", fault.message != nullptr ? fault.message : "refused");
            return;
    }
}

}  // namespace kaz

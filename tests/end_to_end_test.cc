// The built program, run as users run it: arguments and input bytes in,
// output bytes and exit status out.  Every expected output below is worked
// out from the carriage-control rules by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reference.h"
#include "run_program.h"
#include "stream/sizes.h"

using namespace std::string_literals;
using kaz_test::run_kaz;

namespace {

const std::string USAGE =
    "usage:   \"kaz\" or \"kaz /v\" or \"kaz /f recordsize\"\n"
    "example: \"type fort.7 | kaz\"  or  \"kaz < fort.7\" \n";
// The identification string behind its marker, as the build reads it from
// the program's source.
const std::string VERSION = "\nProgram: " KAZ_IDENTIFICATION "\n";

// A 32-bit length field, least significant byte first.
std::string length_field(std::int32_t length) {
    auto value = static_cast<std::uint32_t>(length);
    std::string field;
    for (int i = 0; i < 4; ++i) field += static_cast<char>((value >> (8 * i)) & 0xff);
    return field;
}

// One length-framed record.
std::string frame(const std::string& record) {
    auto length = static_cast<std::int32_t>(record.size());
    return length_field(length) + record + length_field(length);
}

// n bytes of text that cycle through the letters, so that a byte moved or
// lost shows.
std::string letters(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    return text;
}

struct case_row {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
    int status;
    std::string errors = "";  // standard error, when it is not empty
};

// A fault's text as it is copied to standard error: standard output is a
// file of its own here, not standard error's.
std::string on_errors(const std::string& text) { return "kaz: " + text; }
const std::string USAGE_FAULT = on_errors(USAGE);

// A refused command line: one line that says why, then the usage text.
std::string refused(const std::string& reason) { return "kaz: " + reason + "\n" + USAGE_FAULT; }
std::string bad_size(const std::string& value) { return refused("the record size must be a number: " + value); }

// Malformed input: the page translated before it, then the diagnostic on
// standard output, and the diagnostic on standard error too; status 1.
case_row malformed(const char* name, std::vector<std::string> arguments, std::string input, const std::string& page,
                   const std::string& diagnostic) {
    return case_row{name, std::move(arguments), std::move(input), page + diagnostic, 1, on_errors(diagnostic)};
}

void PrintTo(const case_row& row, std::ostream* os) { *os << row.name; }

class EndToEnd : public testing::TestWithParam<case_row> {};

TEST_P(EndToEnd, WritesExactBytesAndStatus) {
    const case_row& row = GetParam();
    auto result = run_kaz(row.arguments, row.input);
    EXPECT_EQ(result.output, row.output);
    EXPECT_EQ(result.status, row.status);
    EXPECT_EQ(result.errors, row.errors);
}

std::string case_name(const testing::TestParamInfo<case_row>& info) { return info.param.name; }

// ---------------------------------------------------------------------------
// Text lines.

const case_row text_lines[] = {
    {"empty_input", {}, "", "", 0},
    {"worked_example",
     {},
     "1SUMMARY\n ALPHA\n0TOTAL\n+_____\n$NAME?\n+ SMITH\n\n",
     "\fSUMMARY\nALPHA\n\nTOTAL\r_____\nNAME? SMITH\n\n",
     0},
    {"single_blank_record", {}, " X\n", "X\n", 0},
    {"first_record_new_page", {}, "1X\n", "\fX\n", 0},
    {"first_record_double_space", {}, "0X\n", "\nX\n", 0},
    {"first_record_overprint_writes_no_return", {}, "+X\n", "X\n", 0},
    {"first_record_nul_writes_no_return", {}, "\0X\n"s, "X\n", 0},
    {"first_record_dollar", {}, "$X\n", "X\n", 0},
    {"overprint_after_overprint_returns", {}, " A\n+B\n+C\n", "A\rB\rC\n", 0},
    {"overprint_after_dollar_continues_line", {}, "$A\n+B\n+C\n", "AB\rC\n", 0},
    {"overprint_after_nul_continues_line", {}, "\0A\n+B\n"s, "AB\n", 0},
    {"nul_after_blank_returns", {}, " A\n\0B\n"s, "A\rB\n", 0},
    {"nul_after_dollar_continues_line", {}, "$A\n\0B\n"s, "AB\n", 0},
    {"nul_after_nul_continues_line", {}, "\0A\n\0B\n"s, "AB\n", 0},
    {"double_space_and_new_page_later", {}, " A\n0B\n1C\n", "A\n\nB\n\fC\n", 0},
    {"other_values_advance_one_line",
     {},
     " A\nXB\n2C\n\tD\n\xc8"
     "E\n\x7f"
     "F\n",
     "A\nB\nC\nD\nE\nF\n",
     0},
    {"other_value_as_first_record", {}, "\xff"s + "X\n", "X\n", 0},
    {"dollar_advances_one_line", {}, " A\n$B\n", "A\nB\n", 0},
    {"final_newline_after_dollar_record", {}, " A\n$B", "A\nB\n", 0},
    {"empty_line_is_blank_record", {}, "\n\n", "\n\n", 0},
    {"single_blank_line_is_like_empty_line", {}, " A\n \n B\n", "A\n\nB\n", 0},
    {"empty_line_after_dollar_still_advances", {}, "$A\n\n+B\n", "A\n\rB\n", 0},
    {"last_line_without_newline", {}, " A\n B", "A\nB\n", 0},
    {"last_line_one_character_without_newline", {}, " A\n0", "A\n\n\n", 0},
    {"nul_inside_line_ends_text", {}, " AB\0CD\n EF\n"s, "AB\nEF\n", 0},
    {"byte_255_is_data", {}, " A\xff"s + "B\n C\n", "A\xff"s + "B\nC\n", 0},
    {"carriage_return_in_text_stays", {}, " AB\rC\n", "AB\rC\n", 0},
    {"control_bytes_in_text_pass", {}, " A\bB\fC\vD\x01\n", "A\bB\fC\vD\x01\n", 0},
    {"tab_in_text_expands", {}, "0TOTAL\t12\n", "\nTOTAL   12\n", 0},
    {"tab_as_control_character_is_consumed", {}, "\tX\n", "X\n", 0},
    {"continued_line_counts_its_own_tabs", {}, "$AB\n+\tZ\n", "AB        Z\n", 0},
    {"each_record_starts_at_column_zero", {}, " ABC\n \tZ\n", "ABC\n        Z\n", 0},
    // A carriage return right before the newline belongs to the line end,
    // as Windows writes it; anywhere else it is text.
    {"crlf_line_ends", {}, " A\r\n B\r\n", "A\nB\n", 0},
    {"crlf_empty_line_is_blank_record", {}, " A\r\n\r\n B\r\n", "A\n\nB\n", 0},
    {"crlf_prompt_and_answer_on_one_line", {}, "$OPERATOR?\r\n+ J. SMITH\r\n", "OPERATOR? J. SMITH\n", 0},
    {"crlf_underline", {}, " TOTAL\r\n+_____\r\n", "TOTAL\r_____\n", 0},
    {"crlf_only_the_last_return_goes", {}, " A\r\r\n", "A\r\n", 0},
    {"crlf_return_alone_as_control", {}, " A\n\r\r\n", "A\n\n", 0},
    {"return_at_end_of_input_stays", {}, " A\r", "A\r\n", 0},
    // A UTF-8 byte-order mark is bytes like any other: its first byte is
    // the first record's carriage control (like blank), the other two
    // begin its text, and the "1" behind them is text.
    {"byte_order_mark_is_carriage_control_and_text", {}, "\xef\xbb\xbf" "1REPORT\n LINE\n",
     "\xbb\xbf" "1REPORT\nLINE\n", 0},
    // Tab stops count bytes: two bytes of a UTF-8 character are two columns.
    {"tab_stops_count_bytes", {}, " \xce\xb1\tX\n", "\xce\xb1      X\n", 0},
    {"return_inside_line_stays", {}, " A\rB\n", "A\rB\n", 0},
    {"line_of_511_bytes", {}, " " + letters(510) + "\n 2\n", letters(510) + "\n2\n", 0},
    {"line_of_600_bytes_is_one_record", {}, " " + letters(599) + "\n 2\n", letters(599) + "\n2\n", 0},
    // The tab stands at column 511, one short of a stop: one space.
    {"tab_after_511_bytes", {}, " " + std::string(511, 'a') + "\t\n", std::string(511, 'a') + " \n", 0},
    {"arguments_dash_or_slash_alone_read_text", {"-", "/"}, " A\n", "A\n", 0},
};
INSTANTIATE_TEST_SUITE_P(TextLines, EndToEnd, testing::ValuesIn(text_lines), case_name);

// ---------------------------------------------------------------------------
// Fixed-length records.

const case_row fixed_records[] = {
    {"size_0_reads_nothing", {"-f", "0"}, "ABC", "", 0},
    {"empty_input", {"-f", "3"}, "", "", 0},
    {"whole_multiple_of_size", {"-f", "3"}, " AB0CD1EF", "AB\n\nCD\n\fEF\n", 0},
    malformed("one_byte_left_over", {"-f", "3"}, " AB0", "AB", "ERROR: partial record read. Specified recordsize: 3. 1 bytes actually read.\n"),
    malformed("two_bytes_left_over", {"-f", "3"}, " AB0C", "AB", "ERROR: partial record read. Specified recordsize: 3. 2 bytes actually read.\n"),
    malformed("first_record_partial", {"-f", "5"}, " AB", "", "ERROR: partial record read. Specified recordsize: 5. 3 bytes actually read.\n"),
    {"newline_is_record_data", {"-f", "4"}, " A\nB+CDE", "A\nB\rCDE\n", 0},
    {"nul_padding_ends_text", {"/f", "6"}, " AB\0\0\0 CD\0\0\0"s, "AB\nCD\n", 0},
    {"size_1_records_are_control_only", {"-f", "1"}, " 0", "\n\n\n", 0},
    {"record_of_511_bytes", {"-f", "511"}, " " + letters(510) + "0" + letters(510), letters(510) + "\n\n" + letters(510) + "\n", 0},
    {"record_of_600_bytes", {"-f", "600"}, " " + letters(599) + "+" + letters(599), letters(599) + "\r" + letters(599) + "\n", 0},
    malformed("huge_size_on_short_input", {"-f", "2000000000"}, "0123456789", "", "ERROR: partial record read. Specified recordsize: 2000000000. 10 bytes actually read.\n"),
    {"tabs_expand", {"-f", "4"}, " \tA\t", "        A       \n", 0},
};
INSTANTIATE_TEST_SUITE_P(FixedRecords, EndToEnd, testing::ValuesIn(fixed_records), case_name);

// ---------------------------------------------------------------------------
// Length-framed records.

const case_row framed_records[] = {
    {"empty_input", {"-v"}, "", "", 0},
    {"frames", {"-v"}, frame(" AB") + frame("0CD") + frame("+__"), "AB\n\nCD\r__\n", 0},
    {"length_0_is_empty_nul_record", {"-v"}, frame("$A") + frame("") + frame("+B"), "AB\n", 0},
    {"length_0_first", {"-v"}, frame(""), "\n", 0},
    {"length_1_is_control_only", {"-v"}, frame(" A") + frame("0"), "A\n\n\n", 0},
    {"one_byte_after_last_frame", {"-v"}, frame(" A") + "\x01", "A\n", 0},
    {"three_bytes_after_last_frame", {"-v"}, frame(" A") + "\x01\0\0"s, "A\n", 0},
    malformed("lengths_5_and_minus_1", {"-v"}, "\x05\0\0\0 ABCD\xff\xff\xff\xff"s,
     "", "Data length check failed. First length = 5, second length = -1.\n"),
    malformed("length_check_after_good_record", {"-v"}, frame(" A") + length_field(2) + " B" + length_field(3),
     "A", "Data length check failed. First length = 2, second length = 3.\n"),
    malformed("record_bytes_short", {"-v"}, frame(" A") + length_field(5) + " BC",
     "A", "Not enough data read. Expected 5 bytes, read 3.\n"),
    malformed("record_bytes_missing", {"-v"}, length_field(5), "", "Not enough data read. Expected 5 bytes, read 0.\n"),
    malformed("trailing_length_missing", {"-v"}, frame(" A") + length_field(3) + " B\n", "A", "Unexpected EOF. Last data read was:  B\n\n"),
    malformed("trailing_length_short", {"-v"}, length_field(3) + "0BC" + "\x03\0"s, "", "Unexpected EOF. Last data read was: 0BC\n"),
    malformed("negative_length", {"-v"}, frame(" A") + length_field(-2), "A", "Invalid record length -2.\n"),
    malformed("huge_length_on_short_input", {"-v"}, length_field(2000000000) + " AB",
     "", "Not enough data read. Expected 2000000000 bytes, read 3.\n"),
    {"newline_and_nul_are_record_data", {"-v"}, frame(" A\nB\0C"s) + frame(" D"), "A\nB\nD\n", 0},
    {"record_of_511_bytes", {"-v"}, frame(" " + letters(510)) + frame("1"), letters(510) + "\n\f\n", 0},
    {"record_of_600_bytes", {"-v"}, frame(" " + letters(599)) + frame(" Z"), letters(599) + "\nZ\n", 0},
};
INSTANTIATE_TEST_SUITE_P(FramedRecords, EndToEnd, testing::ValuesIn(framed_records), case_name);

// ---------------------------------------------------------------------------
// The command line: texts, status -1 (255 to the parent), no input read.

const case_row command_lines[] = {
    {"help", {"-h"}, " A\n", USAGE, 255},
    {"question_mark", {"/?"}, " A\n", USAGE, 255},
    {"unknown_letter", {"-x"}, " A\n", USAGE, 255, refused("unknown option -x")},
    {"file_name", {"fort.7"}, " A\n", USAGE, 255, refused("kaz reads standard input, not files: kaz < fort.7")},
    {"empty_argument", {""}, " A\n", USAGE, 255, refused("an empty argument")},
    {"fault_after_accepted_letter", {"-v", "-x"}, " A\n", USAGE, 255, refused("unknown option -x")},
    {"size_digits_in_option", {"-f80", "100"}, " A\n", USAGE, 255,
     refused("unknown option -8 (a value goes in an argument of its own, as in -f 133)")},
    {"f_without_value", {"-fV"}, " A\n", USAGE, 255, refused("option -f needs a record size")},
    {"size_beyond_32_bits", {"-f", "4294967376"}, " A\n", USAGE, 255,
     refused("the record size must be at most 2147483647: 4294967376")},
    {"negative_size", {"-f", "-1"}, " A\n", USAGE, 255, bad_size("-1")},
    {"version", {"-V"}, " A\n", VERSION, 255},
    {"version_before_fault", {"-Vx"}, " A\n", VERSION, 255},
    {"fault_before_version", {"-xV"}, " A\n", USAGE, 255, refused("unknown option -x")},
    {"version_before_f_without_value", {"-V", "-f"}, " A\n", VERSION, 255},
    // A record size is one or more decimal digits and nothing else.
    {"size_with_letter_o", {"-f", "O133"}, " A\n", USAGE, 255, bad_size("O133")},
    {"size_in_hexadecimal", {"-f", "0x50"}, " A\n", USAGE, 255, bad_size("0x50")},
    {"size_empty", {"-f", ""}, " A\n", USAGE, 255, bad_size("")},
    {"size_with_exponent", {"-f", "1e3"}, " A\n", USAGE, 255, bad_size("1e3")},
    {"size_with_point", {"-f", "1.5"}, " A\n", USAGE, 255, bad_size("1.5")},
    {"size_with_plus", {"-f", "+12"}, " A\n", USAGE, 255, bad_size("+12")},
    {"size_with_blank", {"-f", " 12"}, " A\n", USAGE, 255, bad_size(" 12")},
    {"size_with_letters_after", {"-f", "80x"}, " A\n", USAGE, 255, bad_size("80x")},
    {"size_option_as_value", {"-f", "-v"}, " A\n", USAGE, 255, bad_size("-v")},
    {"size_with_leading_zero", {"-f", "003"}, " AB0CD", "AB\n\nCD\n", 0},
    {"negative_size_then_version", {"-f", "-1", "-V"}, " A\n", USAGE, 255, bad_size("-1")},
    {"version_then_negative_size", {"-V", "-f", "-1"}, " A\n", VERSION, 255},
    // The long options of today's programs, where the scan reaches them.
    {"long_option_unknown", {"--helpme"}, " A\n", USAGE, 255, refused("unknown option --helpme")},
    {"double_dash", {"--"}, " A\n", USAGE, 255, refused("unknown option --")},
    {"fault_before_help", {"-x", "--help"}, " A\n", USAGE, 255, refused("unknown option -x")},
    {"version_before_help", {"-V", "--help"}, " A\n", VERSION, 255},
    {"help_as_size", {"-f", "--help"}, " A\n", USAGE, 255, bad_size("--help")},
};
INSTANTIATE_TEST_SUITE_P(CommandLine, EndToEnd, testing::ValuesIn(command_lines), case_name);

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Every byte value as carriage control, after each value that decides
// something.  Length-framed records let the newline byte be a carriage-control
// character too.  The expected sequence is worked out here from the rules as
// a reader of the page states them.

using kaz_reference::advance_before;
using kaz_reference::FIRST_RECORD;

TEST(EveryControlCharacter, AfterEveryPreviousThatMatters) {
    const int previous_values[] = {' ', '0', '1', '+', '$', 0, 'A', '\n', 200};
    for (int previous : previous_values) {
        // Records previous "P", control "C" for every control value in turn.
        std::string input, expected;
        int last = FIRST_RECORD;
        auto add_record = [&](int control, char text) {
            input += frame(std::string(1, static_cast<char>(control)) + text);
            expected += advance_before(control, last) + text;
            last = control;
        };
        for (int control = 0; control < 256; ++control) {
            add_record(previous, 'P');
            add_record(control, 'C');
        }
        expected += "\n";
        auto result = run_kaz({"-v"}, input);
        EXPECT_EQ(result.output, expected) << "after " << previous;
        EXPECT_EQ(result.status, 0);
    }
}

// ---------------------------------------------------------------------------
// Length-framed input cut after every byte of its second frame: the run ends
// at a frame boundary without a message, anywhere else with the message for
// that place.

TEST(FramedInputCut, AtEveryByte) {
    const std::string first = frame(" AB");
    const std::string second = frame("0CD");  // 4 + 3 + 4 bytes
    for (std::size_t kept = 0; kept <= second.size(); ++kept) {
        std::string expected = "AB";
        int status = 1;
        if (kept < 4) {
            expected += "\n";  // not even a whole length field: the end
            status = 0;
        } else if (kept < 7) {
            expected += "Not enough data read. Expected 3 bytes, read " + std::to_string(kept - 4) + ".\n";
        } else if (kept < 11) {
            expected += "Unexpected EOF. Last data read was: 0CD\n";
        } else {
            expected += "\n\nCD\n";
            status = 0;
        }
        auto result = run_kaz({"-v"}, first + second.substr(0, kept));
        EXPECT_EQ(result.output, expected) << kept << " bytes of the second frame";
        EXPECT_EQ(result.status, status) << kept << " bytes of the second frame";
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Long inputs in every form, against the page worked out record by record:
// sets of records of many lengths, with NULs, tabs and control bytes at
// every place, and records across the blocks kaz reads.

constexpr std::size_t BLOCK = kaz::INPUT_BLOCK_SIZE;

// A record of length bytes, the same for the same state: mostly plain
// letters, and for about special_eighths in eight of its bytes a byte that
// does something (a tab, a NUL, a control byte, a newline).  A record for
// text lines holds no newline, for that would end its line.
std::string random_record(std::size_t length, unsigned special_eighths, bool for_text_lines, std::uint32_t& state) {
    const unsigned char controls[] = {' ', ' ', ' ', '0', '1', '+', '$', 0, 'X', 200};
    const unsigned char bytes[] = {'a', ' ', '\t', 0, '\b', '\r', '\f', '\v', 7, 233, 255, '\n'};
    std::string record;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u;
        unsigned char byte;
        if (i == 0) {
            byte = controls[(state >> 8) % sizeof controls];
        } else if ((state >> 20) % 8 < special_eighths) {
            byte = bytes[(state >> 8) % sizeof bytes];
        } else {
            byte = static_cast<unsigned char>('a' + i % 26);
        }
        if (for_text_lines && byte == '\n') byte = 'n';
        record += static_cast<char>(byte);
    }
    return record;
}

// The forms, and how records are put into each.
enum class form { text_lines, fixed_length, length_framed };

// Text lines end in "\n" and, every third, in "\r\n" as Windows writes them.
std::string encode(form in, const std::vector<std::string>& records) {
    std::string input;
    std::size_t count = 0;
    for (const std::string& record : records) {
        switch (in) {
            case form::text_lines: input += record + (++count % 3 == 0 ? "\r\n" : "\n"); break;
            case form::fixed_length: input += record; break;
            case form::length_framed: input += frame(record); break;
        }
    }
    return input;
}

struct record_set {
    std::string name;
    form in;
    std::vector<std::size_t> lengths;  // of the records, in order
    unsigned special_eighths;
};

void PrintTo(const record_set& set, std::ostream* os) { *os << set.name; }

// The record sets of every form.  A text line is at least one byte long: an
// empty line is the blank record " ".
std::vector<record_set> record_sets() {
    std::vector<record_set> sets;
    const std::pair<form, const char*> varying[] = {{form::text_lines, "text_lines"},
                                                    {form::length_framed, "length_framed"}};
    for (auto [in, name] : varying) {
        std::size_t shortest = in == form::text_lines ? 1 : 0;
        // Many records of random lengths up to 300 bytes, much in them.
        std::vector<std::size_t> mixed;
        std::uint32_t state = 2026;
        for (int i = 0; i < 3000; ++i) {
            state = state * 1103515245u + 12345u;
            mixed.push_back(std::max(shortest, static_cast<std::size_t>((state >> 8) % 301)));
        }
        sets.push_back({std::string(name) + "_mixed", in, mixed, 4});
        // Every length up to 700 bytes, then records around the block size.
        std::vector<std::size_t> every;
        for (std::size_t length = shortest; length <= 700; ++length) every.push_back(length);
        for (std::size_t length : {BLOCK - 1, BLOCK, BLOCK + 1, 2 * BLOCK + 1}) {
            every.push_back(length);
            every.push_back(3);
        }
        sets.push_back({std::string(name) + "_every_length", in, every, 1});
        // Records of megabytes, whose storage grows by moving rather than by
        // copying: 9 MiB takes it through every kind of growth.
        sets.push_back({std::string(name) + "_megabytes", in, {3, std::size_t{9} << 20, 5, (std::size_t{5} << 20) + 3}, 1});
    }
    // Fixed-length records of sizes around the piece and block sizes, over
    // several blocks.
    std::vector<std::size_t> sizes = {1, 2, 3, 7, 97, 133, 4096, BLOCK - 1, BLOCK, BLOCK + 1};
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (std::size_t size : sizes) {
        std::size_t count = (3 * BLOCK + 5) / size + 1;
        sets.push_back({"fixed_length_" + std::to_string(size), form::fixed_length,
                        std::vector<std::size_t>(count, size), size == 97 ? 4u : 1u});
    }
    return sets;
}

class LongInput : public testing::TestWithParam<record_set> {};

TEST_P(LongInput, GivesThePageOfItsRecords) {
    const record_set& set = GetParam();
    std::uint32_t state = 1211;
    std::vector<std::string> records;
    for (std::size_t length : set.lengths) {
        records.push_back(random_record(length, set.special_eighths, set.in == form::text_lines, state));
    }
    std::vector<std::string> arguments;
    if (set.in == form::fixed_length) arguments = {"-f", std::to_string(set.lengths.front())};
    if (set.in == form::length_framed) arguments = {"-v"};
    std::string input = encode(set.in, records);
    // Text lines are read back from the input by the rules of lines, which
    // take a record's own last carriage return for a line end when a
    // newline follows it.
    if (set.in == form::text_lines) records = kaz_reference::text_line_records(input);
    auto result = run_kaz(arguments, input);
    EXPECT_EQ(result.output, kaz_reference::page_by_rules(records));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Sets, LongInput, testing::ValuesIn(record_sets()),
                         [](const testing::TestParamInfo<record_set>& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Lines around the output buffer's edges: texts just short of, at and past
// the longest that goes straight into the buffer, and longer than its room,
// each starting at the buffer's last byte and at its first, with an advance
// of one byte and of two.

TEST(OutputEdges, LinesAtTheEndsOfTheBuffer) {
    const std::size_t lengths[] = {kaz::LONGEST_DIRECT_LINE - 1, kaz::LONGEST_DIRECT_LINE,
                                   kaz::LONGEST_DIRECT_LINE + 1, kaz::LONGEST_DIRECT_LINE + 2,
                                   kaz::LONGEST_DIRECT_LINE + 3, kaz::LONGEST_DIRECT_LINE + 4,
                                   kaz::OUTPUT_SLACK,            kaz::OUTPUT_SLACK + 1,
                                   40000};
    // Output before the line: none, all but one byte of a buffer, a whole
    // buffer.  The first record writes no advance, only its text.
    const std::size_t before[] = {0, kaz::OUTPUT_BUFFER_SIZE - 1, kaz::OUTPUT_BUFFER_SIZE};
    for (std::size_t length : lengths) {
        for (std::size_t written : before) {
            for (char control : {' ', '0'}) {
                std::vector<std::string> records;
                if (written > 0) records.push_back(" " + letters(written));
                records.push_back(control + letters(length));
                records.push_back(" END");
                auto result = run_kaz({}, encode(form::text_lines, records));
                ASSERT_EQ(result.output, kaz_reference::page_by_rules(records))
                    << length << " bytes after " << written << ", control '" << control << "'";
                ASSERT_EQ(result.status, 0);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A record that ends exactly at the end of a block, with a tab at its start
// and nothing marked after it: the walk over its marks stops at the block's
// end, in each form.

TEST(BlockEdges, RecordWithATabEndingTheBlock) {
    constexpr std::size_t SIZE = 128;
    static_assert(BLOCK % SIZE == 0, "records of SIZE bytes end at the block's end");
    std::vector<std::string> records;
    for (std::size_t i = 0; i < 2 * BLOCK / SIZE; ++i) {
        bool last_of_block = i == BLOCK / SIZE - 1;
        records.push_back(last_of_block ? " \t" + letters(SIZE - 2) : " " + letters(SIZE - 1));
    }
    auto fixed = run_kaz({"-f", std::to_string(SIZE)}, encode(form::fixed_length, records));
    EXPECT_EQ(fixed.output, kaz_reference::page_by_rules(records));
    EXPECT_EQ(fixed.status, 0);
    // As text lines, the newline takes the last byte of each record's place.
    for (std::string& record : records) record.pop_back();
    auto lines = run_kaz({}, encode(form::text_lines, records));
    EXPECT_EQ(lines.output, kaz_reference::page_by_rules(records));
    EXPECT_EQ(lines.status, 0);
}

// A tab and a NUL in the block after one that held neither: what kaz learnt
// of one block must not be taken for the next.
TEST(BlockEdges, TabAndNulAfterAPlainBlock) {
    std::vector<std::string> records;
    std::string input;
    while (input.size() < BLOCK) {
        records.push_back(" " + letters(126));
        input += records.back() + "\n";
    }
    ASSERT_EQ(input.size(), BLOCK);
    for (std::string record : {" \tX"s, " A\0B"s, "+\t\tY"s}) {
        records.push_back(record);
        input += record + "\n";
    }
    auto result = run_kaz({}, input);
    EXPECT_EQ(result.output, kaz_reference::page_by_rules(records));
    EXPECT_EQ(result.status, 0);
}

// ---------------------------------------------------------------------------
// Input through a pipe in pieces: wherever kaz's reads end (inside a line, a
// record, a length field, or between them) the page is the same.

std::string joined(const std::vector<std::string>& records, const std::string& after_each) {
    std::string input;
    for (const std::string& record : records) input += record + after_each;
    return input;
}

const std::vector<std::string> piece_lines = {" A", " \tX", "+_\0Z\tQ"s, "$B\tC", "\0D"s, "1E\bF\tG", "0\t\t."};
// Six bytes each, for -f 6.
const std::vector<std::string> piece_records = {" AB\tCD", "+__\0\0\0"s, "$D\tEFG", "\0GH\tIJ"s, "1J\bK\tL"};

std::string framed(const std::vector<std::string>& records) {
    std::string input;
    for (const std::string& record : records) input += frame(record);
    return input;
}

const case_row piece_inputs[] = {
    {"text_lines", {}, joined(piece_lines, "\n"), kaz_reference::page_by_rules(piece_lines), 0},
    {"text_lines_crlf", {}, joined(piece_lines, "\r\n"), kaz_reference::page_by_rules(piece_lines), 0},
    {"fixed_length", {"-f", "6"}, joined(piece_records, ""), kaz_reference::page_by_rules(piece_records), 0},
    {"length_framed", {"-v"}, framed(piece_records) + frame(""), kaz_reference::page_by_rules(
        {" AB\tCD", "+__\0\0\0"s, "$D\tEFG", "\0GH\tIJ"s, "1J\bK\tL", ""}), 0},
    malformed("fixed_length_partial_record", {"-f", "6"}, " AB\tCD+_", "AB      CD", "ERROR: partial record read. Specified recordsize: 6. 2 bytes actually read.\n"),
    malformed("length_framed_length_check", {"-v"}, frame(" A") + length_field(2) + " B" + length_field(3),
     "A", "Data length check failed. First length = 2, second length = 3.\n"),
    malformed("length_framed_trailing_length_missing", {"-v"}, frame(" A") + length_field(3) + " B\n" + "\x03\0"s,
     "A", "Unexpected EOF. Last data read was:  B\n\n"),
};

class InPieces : public testing::TestWithParam<case_row> {};

TEST_P(InPieces, SamePageWhereverReadsEnd) {
    const case_row& row = GetParam();
    std::vector<std::vector<std::size_t>> splits;
    for (std::size_t cut = 1; cut < row.input.size(); ++cut) splits.push_back({cut});
    for (std::size_t step : {1, 2, 3, 5}) {
        std::vector<std::size_t> cuts;
        for (std::size_t cut = step; cut < row.input.size(); cut += step) cuts.push_back(cut);
        splits.push_back(cuts);
    }
    for (const auto& cuts : splits) {
        auto result = kaz_test::run_kaz_in_pieces(row.arguments, row.input, cuts);
        std::string where = "reads ending at";
        for (std::size_t cut : cuts) where += " " + std::to_string(cut);
        ASSERT_EQ(result.output, row.output) << where;
        ASSERT_EQ(result.status, row.status) << where;
        ASSERT_EQ(result.errors, row.errors) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Pipe, InPieces, testing::ValuesIn(piece_inputs), case_name);

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A terminal: after the end-of-file key the input has ended, and kaz does
// not ask the terminal again.  (The first key ends the typed line " A"
// without a newline, the second is the end of the input; a third read
// would wait for a key that never comes.)

TEST(Terminal, EndOfFileKeyEndsTheInput) {
    auto result = kaz_test::run_kaz_on_terminal({}, " A\x04\x04", 5);
    EXPECT_EQ(result.output, "A\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// --help and --version, as today's programs answer them: on standard output
// only, with status 0.

TEST(LongOptions, HelpAndVersionEndWithSuccess) {
    auto help = run_kaz({"--help"}, " A\n");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.errors, "");
    EXPECT_EQ(help.output.rfind("Usage: kaz ", 0), 0u) << help.output;
    // The help and nothing after it.
    const std::string help_end = "Full documentation: man kaz\n";
    EXPECT_EQ(help.output.substr(help.output.size() - help_end.size()), help_end) << help.output;
    for (const char* mention : {"-v ", "-f RECORDSIZE", "-V ", "--version", "Exit status:", "man kaz"}) {
        EXPECT_NE(help.output.find(mention), std::string::npos) << mention;
    }
    // The scan answers --help where it reaches it, after letters it accepts.
    EXPECT_EQ(run_kaz({"-v", "--help"}, "").output, help.output);

    auto version = run_kaz({"--version"}, " A\n");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.errors, "");
    // The program's name and the last word of its identification string.
    std::string identification = KAZ_IDENTIFICATION;
    std::string first_line = "kaz " + identification.substr(identification.rfind(' ') + 1) + "\n";
    EXPECT_EQ(version.output.rfind(first_line, 0), 0u) << version.output;
    EXPECT_NE(version.output.find("Licence: MIT"), std::string::npos) << version.output;
}

// ---------------------------------------------------------------------------
// A fault's text goes to standard error too, unless standard output is seen
// there already: the same file, or a terminal.

TEST(Faults, CopiedToStandardErrorOnlyWhereNotSeen) {
    const std::string diagnostic = "Not enough data read. Expected 5 bytes, read 0.\n";
    // The reason a command line is refused goes to standard error alone:
    // before the usage text, when both reach one file or terminal.
    auto same = kaz_test::run_kaz({"-x"}, "", kaz_test::output_to::same_file_as_errors);
    EXPECT_EQ(same.output, "kaz: unknown option -x\n" + USAGE);
    EXPECT_EQ(same.status, 255);
    same = kaz_test::run_kaz({"-v"}, length_field(5), kaz_test::output_to::same_file_as_errors);
    EXPECT_EQ(same.output, diagnostic);
    EXPECT_EQ(same.status, 1);

    auto terminal = kaz_test::run_kaz({"-x"}, "", kaz_test::output_to::terminal);
    EXPECT_EQ(terminal.errors, "kaz: unknown option -x\n");
    EXPECT_EQ(terminal.status, 255);
    terminal = kaz_test::run_kaz({"-v"}, length_field(5), kaz_test::output_to::terminal);
    EXPECT_EQ(terminal.errors, "");
    EXPECT_EQ(terminal.status, 1);
}

}  // namespace

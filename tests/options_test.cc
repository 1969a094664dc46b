/*
 * Checks kaz::scan_options against a table of argument lists. Each row gives the arguments after
 * the program name, the request expected and, for rows that expect run, the input form and record
 * size the options must then hold. The test builds an argv with "kaz" first and a null pointer
 * last, scans it with PLAIN_GRAMMAR and compares; joined labels each failure with the arguments.
 * The rows cover the '-' and '/' prefixes, bundled letters, later options overriding earlier ones,
 * the digits-only rule for a record size, and which of help, usage, version and fault wins when
 * several are asked for.
 */
#include "options/options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using scan_result = kaz::option_request;

// Short names for the three reader forms, so that each row fits on one line.
constexpr kaz::input_form TEXT = kaz::input_form::text_lines;
constexpr kaz::input_form FIXED = kaz::input_form::fixed_length;
constexpr kaz::input_form FRAMED = kaz::input_form::length_framed;

// Rows that expect anything but run give TEXT and 0 there, which the loop never compares.
struct scan_row {
    std::vector<std::string> arguments;
    scan_result result;
    kaz::input_form form;  // checked when the result is run
    std::int32_t count;    // checked when the result is run
};

// Brackets each argument, so {"-f", ""} shows as [-f][] and a leading or trailing space, as in "
// 12", stays visible in a failure message.
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += "[" + argument + "]";
    return text;
}

TEST(ScanArguments, ChoosesReaderAndRecordSize) {
    // Bundled letters take the following arguments in turn: "-ff 80 100" sets 80 and then 100,
    // leaving 100, and the last letter sets the form, so "-vf 80" ends fixed and "-fv 80" ends
    // framed.
    const scan_row rows[] = {
        {{}, scan_result::run, TEXT, 0},
        {{"-"}, scan_result::run, TEXT, 0},
        {{"/"}, scan_result::run, TEXT, 0},
        {{"-v"}, scan_result::run, FRAMED, 0},
        {{"/v"}, scan_result::run, FRAMED, 0},
        {{"-f", "80"}, scan_result::run, FIXED, 80},
        {{"/f", "80"}, scan_result::run, FIXED, 80},
        {{"-f", "80", "-v"}, scan_result::run, FRAMED, 80},
        {{"-v", "-f", "80"}, scan_result::run, FIXED, 80},
        {{"-vf", "80"}, scan_result::run, FIXED, 80},
        {{"-fv", "80"}, scan_result::run, FRAMED, 80},
        {{"-ff", "80", "100"}, scan_result::run, FIXED, 100},
        {{"-f", "80", "/f", "90"}, scan_result::run, FIXED, 90},
        {{"-f", "0"}, scan_result::run, FIXED, 0},
        {{"-f", "0133"}, scan_result::run, FIXED, 133},
        {{"-f", "2147483647"}, scan_result::run, FIXED, 2147483647},
        // A record size is one or more decimal digits and nothing else, and
        // fits the reader; anything else is a fault, used or not.
        {{"-f", "-v"}, scan_result::fault, TEXT, 0},
        {{"-f", "80x"}, scan_result::fault, TEXT, 0},
        {{"-f", "+12"}, scan_result::fault, TEXT, 0},
        {{"-f", " 12"}, scan_result::fault, TEXT, 0},
        {{"-f", "12 "}, scan_result::fault, TEXT, 0},
        {{"-f", "abc"}, scan_result::fault, TEXT, 0},
        {{"-f", ""}, scan_result::fault, TEXT, 0},
        {{"-f", "-0"}, scan_result::fault, TEXT, 0},
        {{"-f", "1.5"}, scan_result::fault, TEXT, 0},
        {{"-f", "1e3"}, scan_result::fault, TEXT, 0},
        {{"-f", "0x50"}, scan_result::fault, TEXT, 0},
        {{"-f", "2147483648"}, scan_result::fault, TEXT, 0},
        {{"-f", "4294967376"}, scan_result::fault, TEXT, 0},
        {{"-f", "99999999999999999999999999"}, scan_result::fault, TEXT, 0},
        {{"-f", "-1"}, scan_result::fault, TEXT, 0},
        {{"-f", "-1", "-v"}, scan_result::fault, TEXT, 0},
        {{"-f", "4294967376", "-f", "80"}, scan_result::fault, TEXT, 0},
        // An f with nothing left to take.
        {{"-f"}, scan_result::fault, TEXT, 0},
        {{"-ff", "80"}, scan_result::fault, TEXT, 0},
        {{"-fV"}, scan_result::fault, TEXT, 0},
        {{"-V", "-f"}, scan_result::version, TEXT, 0},
        // Faults.
        {{"-f", "80", "fort.7"}, scan_result::fault, TEXT, 0},
        {{"fort.7"}, scan_result::fault, TEXT, 0},
        {{""}, scan_result::fault, TEXT, 0},
        {{"--"}, scan_result::fault, TEXT, 0},
        {{"--helpme"}, scan_result::fault, TEXT, 0},
        {{"-x"}, scan_result::fault, TEXT, 0},
        {{"-F"}, scan_result::fault, TEXT, 0},
        {{"-H"}, scan_result::fault, TEXT, 0},
        {{"-/"}, scan_result::fault, TEXT, 0},
        {{"-1"}, scan_result::fault, TEXT, 0},
        {{"-\xe9"}, scan_result::fault, TEXT, 0},
        {{"-v", "-x"}, scan_result::fault, TEXT, 0},
        {{"-xV"}, scan_result::fault, TEXT, 0},
        {{"-f80", "100"}, scan_result::fault, TEXT, 0},
        {{"-x", "--help"}, scan_result::fault, TEXT, 0},
        // Help, asked for.
        {{"-h"}, scan_result::usage, TEXT, 0},
        {{"-?"}, scan_result::usage, TEXT, 0},
        {{"-vh"}, scan_result::usage, TEXT, 0},
        {{"--help"}, scan_result::help, TEXT, 0},
        {{"-v", "--help", "-x"}, scan_result::help, TEXT, 0},
        {{"--version"}, scan_result::long_version, TEXT, 0},
        {{"--version", "--help"}, scan_result::long_version, TEXT, 0},
        // Version.
        {{"-V"}, scan_result::version, TEXT, 0},
        {{"/V"}, scan_result::version, TEXT, 0},
        {{"-vV"}, scan_result::version, TEXT, 0},
        {{"-Vx"}, scan_result::version, TEXT, 0},
        {{"-V", "fort.7"}, scan_result::version, TEXT, 0},
    };
    // Each row's strings outlive the loop body, so the c_str pointers put into argv stay valid for
    // the call.
    for (const scan_row& row : rows) {
        std::vector<const char*> argv{"kaz"};
        for (const std::string& argument : row.arguments) argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        kaz::record_options decided;
        kaz::option_fault fault;
        // argc leaves out the closing null pointer: for {"-f", "80"} argv holds four entries and
        // argc is 3.
        scan_result result =
            kaz::scan_options(static_cast<int>(argv.size() - 1), argv.data(), kaz::PLAIN_GRAMMAR, decided, fault);
        EXPECT_EQ(result, row.result) << joined(row.arguments);
        // A wrong result has already been reported above; form and size mean something only when
        // both the expected and the actual result are run.
        if (result != scan_result::run || row.result != scan_result::run) continue;
        EXPECT_EQ(decided.form, row.form) << joined(row.arguments);
        EXPECT_EQ(decided.record_size, row.count) << joined(row.arguments);
    }
}

}  // namespace

#include "kazpdf/options.h"

#include <cstdlib>
#include <cstring>

#include "messages/messages.h"

namespace kaz {

const char KAZPDF_HELP[] =
    "Usage: kazpdf [OPTION]... [FILE]...\n"
    "Print the carriage-controlled output of Fortran programs to a PDF: each\n"
    "page the program ejected on a page of its own, overprinted lines as they\n"
    "looked on paper.  With no FILE, or when FILE is -, read standard input;\n"
    "several files make one PDF, each starting on a new sheet.\n"
    "\n"
    "Input forms, as for kaz (letters may be combined, as in -vf 80):\n"
    "  (none)             text lines: each line is a record\n"
    "  -v                 length-framed records (unformatted sequential)\n"
    "  -f RECORDSIZE      fixed-length records of RECORDSIZE bytes (direct access)\n"
    "\n"
    "Output:\n"
    "  -o, --output=FILE  write the PDF to FILE, replacing it only once the new\n"
    "                     PDF is whole (default: standard output, never a\n"
    "                     terminal)\n"
    "      --title=TITLE  the document's title (default: the first file's name)\n"
    "      --paper=NAME   fanfold (14 7/8 x 11 in), fanfold-eur, a3, a4, a5, b4,\n"
    "                     b5, letter, legal, tabloid, executive, a PWG name, or\n"
    "                     WxH in in, mm or pt (default: $PAPERSIZE, then\n"
    "                     /etc/papersize, then a4)\n"
    "      --portrait     upright pages, taller than wide\n"
    "      --landscape    sideways pages, wider than tall (default: whichever\n"
    "                     gives larger type; at a pitch, as the paper is named)\n"
    "      --lines=N      N lines on a sheet (default: the longest page that\n"
    "                     fits at 6 points; longer pages go on over sheets)\n"
    "      --cpi=N        the printer's characters to the inch, 4 to 20\n"
    "      --lpi=N        the printer's lines to the inch, 2 to 12; either one\n"
    "                     prints at the printer's pitch instead of fitting the\n"
    "                     type (the other as a line printer's, 10 and 6)\n"
    "      --stationery=NAME  plain, green-bar, blue-bar, gray-bar or lined\n"
    "      --holes        tractor-feed holes in the side margins\n"
    "      --standard-fonts  the standard Courier fonts, not embedded: a smaller\n"
    "                     file, but no PDF/A (default: PDF/A-2u, the type\n"
    "                     embedded)\n"
    "      --verbose      say the paper, type and sheets chosen\n"
    "  -h, -?, --help     print this help and exit\n"
    "  -V, --version      print the version and licence and exit\n"
    "\n"
    "Exit status: 0 on success; 1 for a malformed record (the pages before it\n"
    "and the other files are still printed), a failing file, or a listing in\n"
    "which nothing prints (then no PDF is written); 2 for a command line\n"
    "kazpdf refuses.\n"
    "\n"
    "Full documentation: man kazpdf\n";

namespace {

// Where a refusal's text is put together.
char refusal[512];

const char* refuse(const char* format, const char* value) {
    std::snprintf(refusal, sizeof refusal, format, value);
    return refusal;
}

// Reads a count of lines: decimal digits, at least 1.
bool read_lines(const char* text, std::uint32_t& lines) {
    std::int32_t value = 0;
    if (!read_record_size(text, value) || value < 1) return false;
    lines = static_cast<std::uint32_t>(value);
    return true;
}

// Reads a number of the printer's pitch, decimal with up to three
// decimals, from smallest to largest (thousandths).
bool read_pitch(const char* text, std::uint32_t smallest, std::uint32_t largest, std::uint32_t& value) {
    std::uint64_t number = 0;
    int decimals = -1;
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        if (*text == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (*text < '0' || *text > '9' || decimals >= 3) return false;
        number = number * 10 + static_cast<std::uint64_t>(*text - '0');
        if (decimals >= 0) ++decimals;
        if (number > 100000000) return false;
    }
    for (int k = decimals < 0 ? 0 : decimals; k < 3; ++k) number *= 10;
    if (number < smallest || number > largest) return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

// ---- The options, one row each ----

using option_taker = const char* (*)(kazpdf_options& options, const char* value);

const char* take_output(kazpdf_options& options, const char* value) {
    if (*value == '\0') return "the output file's name is empty";
    options.output = value;
    return nullptr;
}

const char* take_title(kazpdf_options& options, const char* value) {
    options.title = value;
    options.titled = true;
    return nullptr;
}

const char* take_paper(kazpdf_options& options, const char* value) {
    switch (look_up_paper(value, options.paper)) {
        case paper_answer::found:
            options.paper_given = true;
            return nullptr;
        case paper_answer::out_of_range:
            return refuse("paper '%s' is smaller or larger than a PDF page may be: 3 to 14400 points each way", value);
        case paper_answer::unknown:
            break;
    }
    std::snprintf(refusal, sizeof refusal, "unknown paper '%s' (%s, or WxH in in, mm or pt)", value, paper_names());
    return refusal;
}

const char* take_cpi(kazpdf_options& options, const char* value) {
    if (read_pitch(value, SMALLEST_CPI, LARGEST_CPI, options.cpi)) return nullptr;
    return refuse("invalid characters to the inch '%s' (a number from 4 to 20)", value);
}

const char* take_lpi(kazpdf_options& options, const char* value) {
    if (read_pitch(value, SMALLEST_LPI, LARGEST_LPI, options.lpi)) return nullptr;
    return refuse("invalid lines to the inch '%s' (a number from 2 to 12)", value);
}

const char* take_stationery(kazpdf_options& options, const char* value) {
    if (find_stationery(value, options.stationery)) return nullptr;
    std::snprintf(refusal, sizeof refusal, "unknown stationery '%s' (%s)", value, stationery_names());
    return refusal;
}

const char* take_lines(kazpdf_options& options, const char* value) {
    if (read_lines(value, options.lines)) return nullptr;
    return refuse("invalid number of lines '%s'", value);
}

const char* take_holes(kazpdf_options& options, const char*) {
    options.holes = true;
    return nullptr;
}

const char* take_standard_fonts(kazpdf_options& options, const char*) {
    options.standard_fonts = true;
    return nullptr;
}

const char* take_portrait(kazpdf_options& options, const char*) {
    options.turn = orientation::portrait;
    return nullptr;
}

const char* take_landscape(kazpdf_options& options, const char*) {
    options.turn = orientation::landscape;
    return nullptr;
}

const char* take_verbose(kazpdf_options& options, const char*) {
    options.verbose = true;
    return nullptr;
}

// Every long option: its name, whether it takes a value, and what takes
// it.  The grammar reads the names from here, and -o is --output.
struct kazpdf_option {
    long_option option;
    option_taker take;
};

const kazpdf_option OPTIONS[] = {
    {{"output", true}, take_output},
    {{"title", true}, take_title},
    {{"paper", true}, take_paper},
    {{"portrait", false}, take_portrait},
    {{"landscape", false}, take_landscape},
    {{"lines", true}, take_lines},
    {{"cpi", true}, take_cpi},
    {{"lpi", true}, take_lpi},
    {{"stationery", true}, take_stationery},
    {{"holes", false}, take_holes},
    {{"standard-fonts", false}, take_standard_fonts},
    {{"verbose", false}, take_verbose},
};
constexpr std::size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

// The names alone, as the grammar reads them, ended by a null name.
struct long_option_names {
    long_option names[OPTION_COUNT + 1];
};
long_option_names make_names() {
    long_option_names table{};
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) table.names[i] = OPTIONS[i].option;
    table.names[OPTION_COUNT] = long_option{nullptr, false};
    return table;
}
const long_option_names LONG_OPTIONS = make_names();

// Takes an operand, -o, or a long option.
const char* take(void* state, char letter, const char* name, const char* value) {
    auto& options = *static_cast<kazpdf_options*>(state);
    if (letter == 0 && name == nullptr) {
        options.files.push_back(value);
        return nullptr;
    }
    const char* option = name != nullptr ? name : "output";  // the letter o
    for (const kazpdf_option& known : OPTIONS) {
        if (std::strcmp(known.option.name, option) == 0) return known.take(options, value);
    }
    return "an option kazpdf does not know";
}

}  // namespace

option_request read_kazpdf_options(int argc, const char* const* argv, kazpdf_options& options) {
    // "/" begins an option only on Windows, where options always have; on
    // other systems a path such as /tmp/x.lis is a file.
#ifdef _WIN32
    constexpr bool SLASH = true;
#else
    constexpr bool SLASH = false;
#endif
    option_grammar grammar{SLASH, "o", true, true, true, LONG_OPTIONS.names, take, &options};
    option_fault fault;
    option_request request = scan_options(argc, argv, grammar, options.forms, fault);
    if (request == option_request::run && options.forms.form == input_form::fixed_length &&
        options.forms.record_size == 0) {
        fault.kind = fault_kind::program;
        fault.message = "the record size must be at least 1";
        request = option_request::fault;
    }
    if (request != option_request::fault) return request;
    char text[1024];
    describe_fault(fault, "kazpdf", text, sizeof text);
    say(text);
    say("try 'kazpdf --help' for more information");
    return request;
}

std::string read_papersize_file(std::FILE* file) {
    char line[256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        char word[256];
        char* hash = std::strchr(line, '#');
        if (hash != nullptr) *hash = '\0';
        if (std::sscanf(line, "%255s", word) == 1) return word;
    }
    return "";
}

paper_size default_paper() {
    paper_size paper{};
    const char* environment = std::getenv("PAPERSIZE");
    if (environment != nullptr && *environment != '\0') {
        if (find_paper(environment, paper)) return paper;
        say_formatted("paper '%s' from PAPERSIZE is not one kazpdf knows; asking /etc/papersize", environment);
    }
#ifndef _WIN32
    // Debian's convention: the first word of /etc/papersize that is not a
    // comment.
    if (std::FILE* file = std::fopen("/etc/papersize", "r")) {
        std::string name = read_papersize_file(file);
        std::fclose(file);
        if (!name.empty()) {
            if (find_paper(name.c_str(), paper)) return paper;
            say_formatted("paper '%s' from /etc/papersize is not one kazpdf knows; using a4", name.c_str());
        }
    }
#endif
    find_paper("a4", paper);
    return paper;
}

}  // namespace kaz

/*
 * Reads kazpdf's command line into a kazpdf_command. The shared grammar, scan_options, reads the
 * record forms itself and hands each operand, letter and long option to take. take finds that
 * option's row in OPTIONS and calls the row's taker, which stores the value or returns a refusal,
 * often formatted in one shared buffer. Once scanning ends, read_kazpdf_options checks how the
 * options go together: record size, --no-control, the spool options through check_spool, -j with
 * -d, and -o against -d. The first fault is said with a pointer to --help. The names and letters
 * the grammar sees are derived once from OPTIONS into NAMES.
 */
#include "kazpdf/options.h"

#include <cstdlib>
#include <cstring>

#include "layers/stationery.h"
#include "messages/messages.h"
#include "pdf/page_pipeline.h"
#include "split/names.h"

namespace kaz {

// The text printed for -h, -? and --help. It also describes the record-form options that the
// shared grammar reads, not only the rows of OPTIONS below.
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
    "      --rdw          records behind record descriptor words, a mainframe's\n"
    "                     variable records; --bdw: in blocks behind block\n"
    "                     descriptor words\n"
    "      --ebcdic[=CP]  in an EBCDIC code page: 037 (default), 1047, 500, 1140,\n"
    "                     1148\n"
    "      --control=SET  fortran (default), ansi or machine carriage control\n"
    "      --fcb=IMAGE    the channels' lines: STD1, STD2 (default), STD3, or\n"
    "                     LINES,CHANNEL:LINE,...\n"
    "      --no-control   no carriage control: a printer's own stream, whose\n"
    "                     newlines, form feeds and carriage returns drive the\n"
    "                     printer as they are\n"
    "\n"
    "Output:\n"
    "  -o, --output=FILE  write the PDF to FILE, replacing it only once the new\n"
    "                     PDF is whole (default: standard output, never a\n"
    "                     terminal)\n"
    "  -d, --directory=DIR  an archive: one PDF for each FILE, in DIR, named\n"
    "                     after it (report.lis gives DIR/report.pdf)\n"
    "  -j, --jobs=N       with -d, convert N files at a time (default: the\n"
    "                     number of processors)\n"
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
    "      --no-outline   no outline (an entry for each page of the listing,\n"
    "                     titled from its first line) and no page labels\n"
    "      --threads=N    work on N threads: one reads and draws the pages, the\n"
    "                     others compress them (default: $KAZPDF_THREADS, else\n"
    "                     the number of processors); the PDF is the same\n"
    "                     whatever N\n"
    "      --verbose      say the paper, type and sheets chosen\n"
    "\n"
    "Spools: one PDF for each job, in -d's directory, as each job ends:\n"
    "      --split-at=PATTERN  a printed line that matches PATTERN (a POSIX\n"
    "                     extended regular expression) begins a job, with its\n"
    "                     page\n"
    "      --name=TEMPLATE  each job's PDF's name: {n} the job's number, {1} to\n"
    "                     {9} the pattern's groups, {0} its match, {base} the\n"
    "                     spool's name (default: {base}-{n}.pdf); a name taken\n"
    "                     gets -2, -3...; no file is written over\n"
    "      --split-idle=SECONDS  a live stream quiet that long ends the job\n"
    "      --connect=HOST:PORT  read a printer's stream over TCP until stopped,\n"
    "                     connecting again when it drops; SIGINT or SIGTERM\n"
    "                     finishes the job in hand and ends\n"
    "\n"
    "  -h, -?, --help     print this help and exit\n"
    "  -V, --version      print the version and licence and exit\n"
    "\n"
    "Exit status: 0 on success; 1 for a malformed record (the pages before it\n"
    "and the other files are still printed), a failing file, or a listing in\n"
    "which nothing prints (then no PDF is written), and with -d when any file\n"
    "failed; 2 for a command line kazpdf refuses.\n"
    "\n"
    "Full documentation: man kazpdf\n";

namespace {

// Where a refusal's text is put together.
char refusal[512];

// Formats a refusal with one %s into the shared buffer and returns a pointer into it. A later
// refusal overwrites the text, so the caller must pass it on before another is made.
const char* refuse(const char* format, const char* value) {
    std::snprintf(refusal, sizeof refusal, format, value);
    return refusal;
}

// Reads a count of lines: decimal digits, at least 1.
bool read_lines(const char* text, std::uint32_t& lines) {
    // read_record_size parses the digits into a signed 32-bit value, and zero is then refused:
    // "66" gives 66, "0" gives false.
    std::int32_t value = 0;
    if (!read_record_size(text, value) || value < 1) return false;
    lines = static_cast<std::uint32_t>(value);
    return true;
}

// ---- The options, one row each ----

using option_taker = const char* (*)(kazpdf_command& command, const char* value);

// Every taker returns nullptr when it accepts the value, and otherwise the refusal's text, either
// a literal or the shared buffer.
const char* take_output(kazpdf_command& command, const char* value) {
    if (*value == '\0') return "the output file's name is empty";
    command.job.output = value;
    return nullptr;
}

const char* take_directory(kazpdf_command& command, const char* value) {
    if (*value == '\0') return "the directory's name is empty";
    command.directory = value;
    return nullptr;
}

const char* take_jobs(kazpdf_command& command, const char* value) {
    std::int32_t jobs = 0;
    // Accepts 1 to 1024: "8" sets 8, while "0" and "2000" are refused. The command's default of 0
    // stands for the processors, so it cannot be given explicitly.
    if (!read_record_size(value, jobs) || jobs < 1 || jobs > 1024) {
        return refuse("invalid number of jobs '%s' (a number from 1 to 1024)", value);
    }
    command.jobs = static_cast<unsigned>(jobs);
    return nullptr;
}

const char* take_title(kazpdf_command& command, const char* value) {
    command.job.settings.title = value;
    // titled records that --title was given at all, even with an empty title, so that check_spool
    // can refuse it for a spool.
    command.job.settings.titled = true;
    return nullptr;
}

const char* take_paper(kazpdf_command& command, const char* value) {
    // look_up_paper writes into settings.paper. paper_given is set only on found, so an unknown
    // name or a size out of range leaves the command without a given paper.
    switch (look_up_paper(value, command.job.settings.paper)) {
        case paper_answer::found:
            command.paper_given = true;
            return nullptr;
        case paper_answer::out_of_range:
            return refuse("paper '%s' is smaller or larger than a PDF page may be: 3 to 14400 points each way", value);
        case paper_answer::unknown:
            break;
    }
    // The unknown case needs two strings, the value and the list of names, so it formats directly
    // rather than through refuse.
    std::snprintf(refusal, sizeof refusal, "unknown paper '%s' (%s, or WxH in in, mm or pt)", value, paper_names());
    return refusal;
}

const char* take_cpi(kazpdf_command& command, const char* value) {
    // The bounds are SMALLEST_CPI and LARGEST_CPI; the message quotes them as 4 and 20.
    if (read_decimal(value, SMALLEST_CPI, LARGEST_CPI, command.job.settings.cpi)) return nullptr;
    return refuse("invalid characters to the inch '%s' (a number from 4 to 20)", value);
}

const char* take_lpi(kazpdf_command& command, const char* value) {
    if (read_decimal(value, SMALLEST_LPI, LARGEST_LPI, command.job.settings.lpi)) return nullptr;
    return refuse("invalid lines to the inch '%s' (a number from 2 to 12)", value);
}

const char* take_stationery(kazpdf_command& command, const char* value) {
    if (find_stationery(value, command.job.settings.stationery)) return nullptr;
    std::snprintf(refusal, sizeof refusal, "unknown stationery '%s' (%s)", value, stationery_names());
    return refusal;
}

const char* take_lines(kazpdf_command& command, const char* value) {
    // read_lines refuses zero, so a --lines that was given is always at least 1.
    if (read_lines(value, command.job.settings.lines)) return nullptr;
    return refuse("invalid number of lines '%s'", value);
}

const char* take_holes(kazpdf_command& command, const char*) {
    command.job.settings.holes = true;
    return nullptr;
}

const char* take_standard_fonts(kazpdf_command& command, const char*) {
    command.job.settings.standard_fonts = true;
    return nullptr;
}

const char* take_portrait(kazpdf_command& command, const char*) {
    command.job.settings.turn = orientation::portrait;
    return nullptr;
}

const char* take_landscape(kazpdf_command& command, const char*) {
    command.job.settings.turn = orientation::landscape;
    return nullptr;
}

const char* take_no_outline(kazpdf_command& command, const char*) {
    command.job.settings.outline = false;
    return nullptr;
}

const char* take_threads(kazpdf_command& command, const char* value) {
    std::int32_t threads = 0;
    // The upper bound is MOST_COMPRESSING_THREADS.
    if (!read_record_size(value, threads) || threads < 1 || threads > static_cast<std::int32_t>(MOST_COMPRESSING_THREADS)) {
        // %.200s caps the echoed value at 200 characters, so the rest of the message still fits in
        // the 512-byte buffer.
        std::snprintf(refusal, sizeof refusal, "invalid number of threads '%.200s' (a number from 1 to %u)", value,
                      MOST_COMPRESSING_THREADS);
        return refusal;
    }
    command.job.settings.threads = static_cast<unsigned>(threads);
    return nullptr;
}

const char* take_no_control(kazpdf_command& command, const char*) {
    // read_kazpdf_options refuses this later if any record form, code page or control set was also
    // asked for.
    command.job.settings.printer_bytes = true;
    return nullptr;
}

const char* take_split_at(kazpdf_command& command, const char* value) {
    // compile_pattern returns nullptr on success, or the reason the pattern is refused.
    const char* why = compile_pattern(value, command.spool.separator);
    if (why != nullptr) {
        std::snprintf(refusal, sizeof refusal, "invalid pattern '%.200s': %s", value, why);
        return refusal;
    }
    command.spool.split = true;
    // separated tells check_spool that separator holds a compiled pattern whose groups a name
    // template may use.
    command.spool.separated = true;
    return nullptr;
}

const char* take_name(kazpdf_command& command, const char* value) {
    if (*value == '\0') return "the name template is empty";
    // Only the emptiness is checked here. The template's groups depend on --split-at, which may
    // come later on the line, so check_spool checks the template after every option is read.
    command.name_given = value;
    command.named = true;
    return nullptr;
}

const char* take_split_idle(kazpdf_command& command, const char* value) {
    // With up to three decimals the count is in thousandths of a second: "2.5" gives 2500, and
    // "0.001" the smallest, 1.
    std::uint32_t milliseconds = 0;
    // Seconds, with up to three decimals, from a thousandth to a day.
    if (!read_decimal(value, 1, 86400000, milliseconds)) {
        return refuse("invalid time '%s' (seconds, from 0.001 to 86400)", value);
    }
    // Each spool option (--split-at, --split-idle, --connect) sets split; check_spool then
    // requires the spool's other conditions.
    command.spool.split = true;
    command.spool.idle_milliseconds = milliseconds;
    return nullptr;
}

const char* take_connect(kazpdf_command& command, const char* value) {
    std::string why;
    // read_peer_address fills peer, or puts the reason in why, which the message appends after the
    // quoted value.
    if (!read_peer_address(value, command.spool.peer, why)) {
        std::snprintf(refusal, sizeof refusal, "'%.200s' %s", value, why.c_str());
        return refusal;
    }
    command.spool.split = true;
    command.spool.connect = true;
    return nullptr;
}

const char* take_verbose(kazpdf_command& command, const char*) {
    command.job.settings.verbose = true;
    return nullptr;
}

// Every long option: its name, whether it takes a value, its letter (or
// 0), and what takes it.  The grammar reads the names and letters from
// here.
struct kazpdf_option {
    long_option option;
    char letter;
    option_taker take;
};

// Adding an option takes only a row here: NAMES and the letters the grammar accepts are derived
// from this table, and take looks the taker up in it. The letters o, d and j are the only ones
// given.
const kazpdf_option OPTIONS[] = {
    {{"output", true}, 'o', take_output},
    {{"directory", true}, 'd', take_directory},
    {{"jobs", true}, 'j', take_jobs},
    {{"title", true}, 0, take_title},
    {{"paper", true}, 0, take_paper},
    {{"portrait", false}, 0, take_portrait},
    {{"landscape", false}, 0, take_landscape},
    {{"lines", true}, 0, take_lines},
    {{"cpi", true}, 0, take_cpi},
    {{"lpi", true}, 0, take_lpi},
    {{"stationery", true}, 0, take_stationery},
    {{"holes", false}, 0, take_holes},
    {{"standard-fonts", false}, 0, take_standard_fonts},
    {{"no-outline", false}, 0, take_no_outline},
    {{"no-control", false}, 0, take_no_control},
    {{"threads", true}, 0, take_threads},
    {{"split-at", true}, 0, take_split_at},
    {{"name", true}, 0, take_name},
    {{"split-idle", true}, 0, take_split_idle},
    {{"connect", true}, 0, take_connect},
    {{"verbose", false}, 0, take_verbose},
};
constexpr std::size_t OPTION_COUNT = sizeof OPTIONS / sizeof OPTIONS[0];

// The names alone, as the grammar reads them, ended by a null name, and
// the letters that take a value.
struct option_names {
    // One slot more than the rows for the null name that ends the list. letters is sized as if
    // every row had a letter, plus the '\0'.
    long_option names[OPTION_COUNT + 1];
    char letters[OPTION_COUNT + 1];
};
option_names make_names() {
    // Value-initialized, so every letter slot past those filled is already '\0'.
    option_names table{};
    std::size_t letters = 0;
    for (std::size_t i = 0; i < OPTION_COUNT; ++i) {
        table.names[i] = OPTIONS[i].option;
        // Letters keep the rows' order; the table above gives "odj".
        if (OPTIONS[i].letter != 0) table.letters[letters++] = OPTIONS[i].letter;
    }
    table.names[OPTION_COUNT] = long_option{nullptr, false};
    table.letters[letters] = '\0';
    return table;
}
// Built once during static initialization, from OPTIONS, which is defined earlier in this file.
const option_names NAMES = make_names();

// Takes an operand, a letter, or a long option.
const char* take(void* state, char letter, const char* name, const char* value) {
    // state is the kazpdf_command that read_kazpdf_options handed the grammar.
    auto& command = *static_cast<kazpdf_command*>(state);
    // With neither letter nor name the value is an operand, a file to read, "-" included.
    if (letter == 0 && name == nullptr) {
        command.job.inputs.push_back(value);
        return nullptr;
    }
    for (const kazpdf_option& known : OPTIONS) {
        // A long option is matched by its name, a letter by its letter; the first matching row
        // takes the value.
        if (name != nullptr ? std::strcmp(known.option.name, name) == 0 : known.letter == letter) {
            return known.take(command, value);
        }
    }
    return "an option kazpdf does not know";
}

// The spool's options go together: a directory for the jobs, one source,
// and a name that the pattern can fill.
void check_spool(kazpdf_command& command, option_fault& fault, option_request& request) {
    // The checks run in order and only the first that fails is refused, so a command line with
    // several faults hears of one.
    spool_request& spool = command.spool;
    const char* refused = nullptr;
    // Static so that its text outlives this call: fault.message keeps a pointer to it after
    // check_spool returns.
    static std::string why;
    if (!spool.split) {
        if (command.named) refused = "--name names the jobs of a spool: it goes with --split-at, --split-idle or --connect";
    } else if (command.directory.empty()) {
        refused = "a spool's jobs go into a directory: name it with -d";
    } else if (command.jobs != 0) {
        refused = "-j goes with an archive of files, not a spool, whose jobs are printed as they end";
    } else if (command.job.settings.titled) {
        refused = "--title titles one PDF: each job of a spool is titled by its name";
    } else if (spool.connect && !command.job.inputs.empty()) {
        refused = "--connect reads the spool from the connection: name no file";
    } else if ((spool.connect || spool.idle_milliseconds != 0) && !connections_supported()) {
        refused = spool.connect ? "--connect is not available in this build for Windows"
                                : "--split-idle is not available in this build for Windows";
    } else if (command.named) {
        // Without --split-at there are no groups, so the template is checked as having none to
        // refer to.
        unsigned groups = spool.separated ? spool.separator.groups : 0;
        if (!check_name_template(command.name_given, groups, why)) {
            why = "--name '" + command.name_given + "' " + why;
            refused = why.c_str();
        } else {
            // Only a checked template reaches the spool.
            spool.name_template = command.name_given;
        }
    }
    if (refused == nullptr) {
        // Reached whenever nothing is refused, spool or not, so spool.directory always mirrors -d
        // after a successful check.
        spool.directory = command.directory;
        return;
    }
    fault.kind = fault_kind::program;
    fault.message = refused;
    request = option_request::fault;
}

}  // namespace

// Each check after scan_options runs only while the request is still run, so the first refusal
// stands and its message is the one said.
option_request read_kazpdf_options(int argc, const char* const* argv, kazpdf_command& command,
                                   const message_context& messages) {
    // "/" begins an option only on Windows, where options always have; on
    // other systems a path such as /tmp/x.lis is a file.
#ifdef _WIN32
    constexpr bool SLASH = true;
#else
    constexpr bool SLASH = false;
#endif
    // The grammar gets the derived letters and names, with take and the command as its state.
    option_grammar grammar{SLASH, NAMES.letters, true, true, true, NAMES.names, take, &command};
    option_fault fault;
    // The record forms the shared grammar reads go straight into settings.forms.
    option_request request = scan_options(argc, argv, grammar, command.job.settings.forms, fault);
    // A fixed-length form (-f) with a record size of 0 is refused here, after scanning.
    if (request == option_request::run && command.job.settings.forms.form == input_form::fixed_length &&
        command.job.settings.forms.record_size == 0) {
        fault.kind = fault_kind::program;
        fault.message = "the record size must be at least 1";
        request = option_request::fault;
    }
    // --no-control reads plain text lines as the printer would, so any other record form, or a
    // control set that needs channels, is refused.
    if (request == option_request::run && command.job.settings.printer_bytes &&
        (command.job.settings.forms.form != input_form::text_lines || needs_channels(command.job.settings.forms.channels))) {
        fault.kind = fault_kind::program;
        fault.message = "--no-control reads a printer's own stream of text: it takes no record form, code page or "
                        "control set";
        request = option_request::fault;
    }
    if (request == option_request::run) check_spool(command, fault, request);
    // check_spool has already refused -j with a spool; this refuses -j with no directory at all.
    if (request == option_request::run && command.jobs != 0 && command.directory.empty()) {
        fault.kind = fault_kind::program;
        fault.message = "-j goes with -d: it converts several files into a directory at a time";
        request = option_request::fault;
    }
    if (request == option_request::run && !command.directory.empty() && !command.job.output.empty()) {
        fault.kind = fault_kind::program;
        fault.message = "-o and -d do not go together: -d names each PDF after its input";
        request = option_request::fault;
    }
    // Run, help, version and usage return without a word; only a fault is described.
    if (request != option_request::fault) return request;
    char text[1024];
    // describe_fault puts the fault's text behind the program's name into the 1024-byte buffer.
    describe_fault(fault, "kazpdf", text, sizeof text);
    say(messages, text);
    say(messages, "try 'kazpdf --help' for more information");
    return request;
}

}  // namespace kaz

#include "kazpdf/kazpdf.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cli/cli.h"
#include "filter/filter.h"
#include "pdf/pdf_file.h"
#include "pdf/printer.h"
#include "stream/input.h"
#include "stream/output.h"
#include "stream/system.h"

#ifdef _WIN32
#define kaz_open _open
#define KAZ_OPEN_READ _O_RDONLY
#else
#define kaz_open open
#define KAZ_OPEN_READ O_RDONLY
#endif

namespace kaz {

namespace {

// ---- Messages ----

void say(const std::string& message) {
    std::string line = "kazpdf: " + message + "\n";
    write_to_standard_error(line.data(), line.size());
}

[[noreturn]] void usage_error(const std::string& message) {
    say(message);
    say("try 'kazpdf --help' for more information");
    std::exit(PDF_USAGE);
}

const char HELP[] =
    "Usage: kazpdf [OPTION]... [FILE]...\n"
    "Print the carriage-controlled output of Fortran programs to a PDF: each\n"
    "page the program ejected on a page of its own, overprinted lines as they\n"
    "looked on paper.  With no FILE, or when FILE is -, read standard input;\n"
    "several files make one PDF, each starting on a new sheet.\n"
    "\n"
    "Input forms, as for kaz:\n"
    "  (none)             text lines: each line is a record\n"
    "  -v                 length-framed records (unformatted sequential)\n"
    "  -f RECORDSIZE      fixed-length records of RECORDSIZE bytes (direct access)\n"
    "\n"
    "Output:\n"
    "  -o, --output=FILE  write the PDF to FILE (default: standard output,\n"
    "                     never a terminal)\n"
    "      --title=TITLE  the document's title (default: the first file's name)\n"
    "      --paper=NAME   a4, letter or legal (default: $PAPERSIZE, then\n"
    "                     /etc/papersize, then a4)\n"
    "      --portrait     upright pages\n"
    "      --landscape    sideways pages (default: whichever gives larger type)\n"
    "      --lines=N      N lines on a sheet (default: the longest page, while\n"
    "                     the type stays at least 6 points; else 66)\n"
    "      --help         print this help and exit\n"
    "      --version      print the version and licence and exit\n"
    "\n"
    "Exit status: 0 on success; 1 for a malformed record (the pages before it\n"
    "are still written) or a failing file; 2 for a command-line error.\n"
    "\n"
    "Full documentation: man kazpdf\n";

// ---- The command line ----

// Reads a count of lines: decimal digits, at least 1.
bool read_lines(const char* text, std::uint32_t& lines) {
    std::int32_t value = 0;
    if (!read_record_size(text, value) || value < 1) return false;
    lines = static_cast<std::uint32_t>(value);
    return true;
}

// The long options that take a value.
enum class valued { none, output, title, paper, lines };

valued long_with_value(const std::string& name) {
    if (name == "output") return valued::output;
    if (name == "title") return valued::title;
    if (name == "paper") return valued::paper;
    if (name == "lines") return valued::lines;
    return valued::none;
}

void take_value(pdf_options& options, valued option, const char* value) {
    switch (option) {
        case valued::output:
            if (*value == '\0') usage_error("the output file's name is empty");
            options.output = value;
            break;
        case valued::title:
            options.title = value;
            options.titled = true;
            break;
        case valued::paper:
            if (!find_paper(value, options.paper)) usage_error(std::string("unknown paper '") + value + "' (a4, letter or legal)");
            options.paper_given = true;
            break;
        case valued::lines:
            if (!read_lines(value, options.lines)) usage_error(std::string("invalid number of lines '") + value + "'");
            break;
        case valued::none: break;
    }
}

}  // namespace

void read_pdf_options(int argc, const char* const* argv, pdf_options& options) {
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (options_ended || argument == "-" || argument.empty() || argument[0] != '-') {
            options.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            options_ended = true;
            continue;
        }
        if (argument.compare(0, 2, "--") == 0) {
            std::string name = argument.substr(2);
            std::size_t equals = name.find('=');
            std::string value_text;
            bool has_value = equals != std::string::npos;
            if (has_value) {
                value_text = name.substr(equals + 1);
                name = name.substr(0, equals);
            }
            valued option = long_with_value(name);
            if (option != valued::none) {
                if (!has_value) {
                    if (i + 1 >= argc) usage_error("option '--" + name + "' needs a value");
                    value_text = argv[++i];
                }
                take_value(options, option, value_text.c_str());
                continue;
            }
            if (has_value) usage_error("option '--" + name + "' takes no value");
            if (name == "help") {
                options.help = true;
                return;
            }
            if (name == "version") {
                options.version = true;
                return;
            }
            if (name == "portrait") {
                options.turn = orientation::portrait;
            } else if (name == "landscape") {
                options.turn = orientation::landscape;
            } else {
                usage_error("unknown option '" + argument + "'");
            }
            continue;
        }
        // Short options, several in one argument; one that takes a value
        // takes the rest of the argument, or the next argument.
        for (std::size_t k = 1; k < argument.size(); ++k) {
            char letter = argument[k];
            if (letter == 'v') {
                options.form = input_form::length_framed;
                continue;
            }
            if (letter != 'f' && letter != 'o') usage_error(std::string("unknown option '-") + letter + "'");
            const char* value;
            if (k + 1 < argument.size()) {
                value = argv[i] + k + 1;
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                usage_error(std::string("option '-") + letter + "' needs a value");
            }
            if (letter == 'f') {
                if (!read_record_size(value, options.record_size)) {
                    usage_error(std::string("invalid record size '") + value + "' (decimal digits)");
                }
                options.form = input_form::fixed_length;
            } else {
                take_value(options, valued::output, value);
            }
            break;
        }
    }
}

paper_size default_paper() {
    paper_size paper{};
    find_paper("a4", paper);
    std::string name;
    std::string origin;
    const char* environment = std::getenv("PAPERSIZE");
    if (environment != nullptr && *environment != '\0') {
        name = environment;
        origin = "PAPERSIZE";
    }
#ifndef _WIN32
    if (name.empty()) {
        // Debian's convention: the first word of /etc/papersize that is
        // not a comment.
        if (std::FILE* file = std::fopen("/etc/papersize", "r")) {
            char line[256];
            while (name.empty() && std::fgets(line, sizeof line, file) != nullptr) {
                char word[256];
                if (line[0] != '#' && std::sscanf(line, "%255s", word) == 1) name = word;
            }
            std::fclose(file);
            origin = "/etc/papersize";
        }
    }
#endif
    if (!name.empty() && !find_paper(name.c_str(), paper)) {
        say("paper '" + name + "' from " + origin + " is not one of a4, letter or legal; using a4");
        find_paper("a4", paper);
    }
    return paper;
}

namespace {

// ---- The run ----

// The printer that the translated bytes drive.
printer the_printer;

// The finished document: where it goes and what it says.
struct document_plan {
    pdf_options options;
    std::FILE* out = nullptr;
    std::string out_name;     // for messages
    std::string source_name;  // of the file being read, for messages
    int status = PDF_SUCCESS;
};
document_plan plan;

void take_translation(const unsigned char* bytes, std::size_t size) { print_bytes(the_printer, bytes, size); }

void report_record(const char* message, std::size_t size) {
    std::string line = "kazpdf: " + plan.source_name + ": " + std::string(message, size);
    write_to_standard_error(line.data(), line.size());
}

// The name of an input in messages and titles.
std::string shown_name(const std::string& file) { return file == "-" ? "standard input" : file; }

// The creation date, from SOURCE_DATE_EPOCH when it is set.
void read_date(pdf_information& information) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch == nullptr || *epoch == '\0') return;
    char* end = nullptr;
    errno = 0;
    long long seconds = std::strtoll(epoch, &end, 10);
    // A PDF date has four digits for the year: up to the end of 9999.
    constexpr long long LAST_SECOND = 253402300799;
    if (errno != 0 || *end != '\0' || seconds < 0 || seconds > LAST_SECOND) {
        say(std::string("SOURCE_DATE_EPOCH '") + epoch + "' is not a count of seconds; no date is written");
        return;
    }
    information.dated = true;
    information.date = seconds;
}

// Writes the PDF of everything printed, and says how the run ends.
int write_document(int status) {
    // Written once, even should writing it run out of memory and end the
    // run again from within.
    static bool begun = false;
    if (begun) return PDF_FAILURE;
    begun = true;
    end_printed_file(the_printer);
    const pdf_options& options = plan.options;
    layout_request request{options.paper_given ? options.paper : default_paper(), options.turn, options.lines};
    page_layout layout = lay_out(request, the_printer.widest, longest_form(the_printer));
    pdf_information information;
    information.title = options.titled ? options.title : shown_name(options.files.front());
    information.producer = std::string("kazpdf ") + program_version();
    read_date(information);
    bool written = write_pdf(the_printer, layout, information, plan.out);
    int error_number = errno;
    if (std::fflush(plan.out) != 0) {
        written = false;
        error_number = errno;
    }
    if (plan.out != stdout && std::fclose(plan.out) != 0 && written) {
        written = false;
        error_number = errno;
    }
    if (!written) {
        say(plan.out_name + ": write error: " + std::strerror(error_number));
        return PDF_FAILURE;
    }
    return status > plan.status ? status : plan.status;
}

// A run that ends from within the translation (a malformed record, a
// failing read) still writes the pages before it.
const output_sink pdf_sink = {take_translation, report_record, write_document};

// Opens an input file, or standard input for "-"; returns its descriptor,
// or -1 after saying why not.
int open_input(const std::string& name) {
    if (name == "-") return STANDARD_INPUT;
    int descriptor = kaz_open(name.c_str(), KAZ_OPEN_READ);
    if (descriptor < 0) say(name + ": " + std::strerror(errno));
    return descriptor;
}

[[noreturn]] void print_pdf_version() {
    std::string text = std::string("kazpdf ") + program_version() + "\n" + LICENCE_LINES;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? PDF_SUCCESS : PDF_FAILURE);
}

[[noreturn]] void print_pdf_help() {
    std::fwrite(HELP, 1, sizeof HELP - 1, stdout);
    std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? PDF_SUCCESS : PDF_FAILURE);
}

// Where the PDF goes: the output file, or standard output when it is not a
// terminal.
void open_output() {
    pdf_options& options = plan.options;
    if (options.output.empty() || options.output == "-") {
        if (kaz_isatty(STANDARD_OUTPUT)) {
            usage_error("will not write a PDF to a terminal; use -o FILE, or redirect standard output");
        }
#ifdef _WIN32
        // A text-mode stream would turn every newline of the PDF into CR-LF.
        _setmode(STANDARD_OUTPUT, _O_BINARY);
#endif
        plan.out = stdout;
        plan.out_name = "standard output";
    } else {
        plan.out = std::fopen(options.output.c_str(), "wb");
        plan.out_name = options.output;
        if (plan.out == nullptr) {
            say(options.output + ": " + std::strerror(errno));
            std::exit(PDF_FAILURE);
        }
    }
    static char buffer[1 << 20];
    std::setvbuf(plan.out, buffer, _IOFBF, sizeof buffer);
}

}  // namespace

void run_kazpdf(int argc, const char* const* argv) {
    message_origin = "kazpdf";
    pdf_options& options = plan.options;
    read_pdf_options(argc, argv, options);
    if (options.help) print_pdf_help();
    if (options.version) print_pdf_version();
    if (options.files.empty()) options.files.push_back("-");

    // Every input is opened before anything is written, so that a name
    // typed wrong costs no half-made PDF.
    std::vector<int> descriptors;
    bool all_open = true;
    for (const std::string& name : options.files) {
        int descriptor = open_input(name);
        all_open = all_open && descriptor >= 0;
        descriptors.push_back(descriptor);
    }
    if (!all_open) std::exit(PDF_FAILURE);
    open_output();

    use_output_sink(pdf_sink);
    record_buffer buffer;
    allocate_record_buffer(buffer);
    try {
        for (std::size_t i = 0; i < options.files.size(); ++i) {
            const std::string& name = options.files[i];
            plan.source_name = shown_name(name);
            // Messages of kaz's own reading name the file they are about.
            static std::string origin;
            origin = "kazpdf: " + plan.source_name;
            message_origin = origin.c_str();
            start_printed_file(the_printer);
            record_reader reader = start_reading(options.form, descriptors[i]);
            std::int32_t count = options.record_size;
            translate_records(reader, buffer, count);
            flush_output();
            end_printed_file(the_printer);
            if (const char* cut = input_cut_short()) {
                write_to_standard_error(cut, std::strlen(cut));
                plan.status = PDF_FAILURE;
            }
        }
        message_origin = "kazpdf";
        std::exit(write_document(plan.status));
    } catch (const std::bad_alloc&) {
        say("memory exhausted");
        std::exit(PDF_FAILURE);
    }
}

}  // namespace kaz

/*
 * Turns the print system's option string into job settings. split_print_options cuts the string
 * into name and value pairs, and apply_print_options applies them in order, so a later option
 * overrides an earlier one for the same setting; a value it cannot use brings a warning. Options
 * that belong to the later filters pass without a word, declined text options get a warning with
 * the reason, and any other name gets a DEBUG line. default_page_size reads the printer
 * description's default paper, which the filter uses when no option named a paper.
 */
#include "cups/options.h"

#include <cstdlib>
#include <cstring>

#include "options/options.h"

namespace kaz {

namespace {

// An empty value counts as true, so "holes=" turns the holes on; a bare name never arrives here
// empty, because split_print_options gives it "true".
bool is_true(const std::string& value) { return value == "true" || value == "yes" || value == "on" || value.empty(); }

// A paper of the print system's names: a PWG or PPD name, kazpdf's own,
// "Custom.WxH" with a unit (points without one), or "wWIDTHhHEIGHT" in
// points.  The first of a list "media=a4,tray1" that is a paper.
bool find_print_paper(const std::string& names, paper_size& paper) {
    // The loop runs while from <= size, so a trailing comma still tries one empty name before the
    // break; the first name that find_paper knows is used.
    std::size_t from = 0;
    while (from <= names.size()) {
        std::size_t comma = names.find(',', from);
        std::string name = names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (name.compare(0, 7, "Custom.") == 0) {
            name = name.substr(7);
            // A size with no unit is taken in points: "Custom.612x792" becomes "612x792pt", while
            // "Custom.8.5x11in" keeps its unit.
            if (name.find_first_not_of("0123456789.x") == std::string::npos) name += "pt";
        } else if (name.size() > 1 && name[0] == 'w' && name.find('h') != std::string::npos) {
            std::size_t h = name.find('h');
            // Width and height are taken in points: "w612h792" becomes "612x792pt".
            name = name.substr(1, h - 1) + "x" + name.substr(h + 1) + "pt";
        }
        if (find_paper(name.c_str(), paper)) return true;
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return false;
}

// The options of the filters after this one, and of the print system: not
// this filter's to honour.
const char* const OTHERS[] = {
    "copies", "page-ranges", "number-up", "number-up-layout", "page-border", "sides", "Duplex", "collate",
    "outputorder", "OutputOrder", "page-set", "mirror", "fit-to-page", "print-scaling", "job-sheets",
    "job-priority", "job-hold-until", "job-uuid", "job-originating-host-name", "job-originating-user-name",
    "time-at-creation", "time-at-processing", "job-impressions", "document-format", "finishings", "print-quality",
    "printer-resolution", "Resolution", "ColorModel", "print-color-mode", "output-bin", "InputSlot", "MediaType",
    "media-source", "media-type", "PageRegion", "cupsPrintQuality", "multiple-document-handling",
    "job-cancel-after", "job-account-id", "job-accounting-user-id", "job-password", "job-id", "job-name", nullptr};

// Text options of the print system's text filter that a listing has no
// use for, with why.
struct declined {
    const char* name;
    const char* why;
};
// Ended by a pair of null pointers; a name found here gets its warning even if OTHERS lists it
// too.
const declined DECLINED[] = {
    {"page-left", "the side margins are the tractor strips' (at a pitch) or a third of an inch"},
    {"page-right", "the side margins are the tractor strips' (at a pitch) or a third of an inch"},
    {"page-top", "the form runs from the top edge at a pitch, and a third of an inch below it otherwise"},
    {"page-bottom", "the form runs to the bottom edge at a pitch, and a third of an inch above it otherwise"},
    {"wrap", "a line too wide folds onto the lines below, with a mark: nothing is cut"},
    {"columns", "a listing's pages are printed one column to a sheet"},
    {"prettyprint", "a listing is printed as the program wrote it"},
    {"nowrap", "a line too wide folds onto the lines below, with a mark: nothing is cut"},
    {nullptr, nullptr}};

}  // namespace

std::vector<std::pair<std::string, std::string>> split_print_options(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> options;
    std::size_t i = 0;
    // Options are separated by blanks or tabs, and a name runs up to "=" or a blank. Example:
    // media=a4 nolandscape title='Job 1' gives (media, a4), (landscape, false) and (title, Job 1).
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i >= text.size()) break;
        std::string name;
        while (i < text.size() && text[i] != '=' && text[i] != ' ' && text[i] != '\t') name += text[i++];
        std::string value;
        bool valued = i < text.size() && text[i] == '=';
        if (valued) {
            ++i;
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
                char c = text[i];
                // A backslash takes the next character as it stands; a quote takes everything up
                // to its match, and an unmatched quote runs to the end of the text, leaving i past
                // the end so that both loops stop.
                if (c == '\\' && i + 1 < text.size()) {
                    value += text[i + 1];
                    i += 2;
                } else if (c == '\'' || c == '"') {
                    std::size_t end = text.find(c, i + 1);
                    if (end == std::string::npos) end = text.size();
                    value += text.substr(i + 1, end - i - 1);
                    i = end + 1;
                } else {
                    value += c;
                    ++i;
                }
            }
        }
        // A bare name that is longer than "no" and starts with it is the negative form; "no" on
        // its own, or a name with a value, is kept as written.
        if (!valued && name.size() > 2 && name.compare(0, 2, "no") == 0) {
            options.emplace_back(name.substr(2), "false");
        } else {
            options.emplace_back(name, valued ? value : "true");
        }
    }
    return options;
}

bool apply_print_options(const std::vector<std::pair<std::string, std::string>>& options, job_settings& settings,
                         const message_context& messages) {
    // Set only by a paper name that find_print_paper knows, so that otherwise the caller looks to
    // the printer's default.
    bool paper_given = false;
    for (const auto& option : options) {
        const std::string& name = option.first;
        const std::string& value = option.second;
        if (name == "cpi") {
            if (!read_decimal(value.c_str(), SMALLEST_CPI, LARGEST_CPI, settings.cpi)) {
                warn_formatted(messages, "cpi=%s is no pitch a line printer had (4 to 20): the type is fitted",
                               value.c_str());
            }
        } else if (name == "lpi") {
            if (!read_decimal(value.c_str(), SMALLEST_LPI, LARGEST_LPI, settings.lpi)) {
                warn_formatted(messages, "lpi=%s is no pitch a line printer had (2 to 12): the type is fitted",
                               value.c_str());
            }
        } else if (name == "media" || name == "PageSize" || name == "media-size-name") {
            if (find_print_paper(value, settings.paper)) {
                paper_given = true;
            } else {
                // The warning tells which paper stays: the one given by an earlier option, or else
                // the printer's default that the caller will choose.
                warn_formatted(messages, "%s=%s is no paper kaztopdf knows: %s", name.c_str(), value.c_str(),
                               paper_given ? "the other paper asked for is used" : "the printer's default is used");
            }
        } else if (name == "landscape") {
            if (is_true(value)) settings.turn = orientation::landscape;
        } else if (name == "orientation-requested") {
            if (value == "3") {
                settings.turn = orientation::portrait;
            } else if (value == "4") {
                settings.turn = orientation::landscape;
            } else {
                warn_formatted(messages, "orientation-requested=%s: a listing is printed upright (3) or sideways (4)",
                               value.c_str());
                // The values 5 and 6 bring a warning but are still applied, as landscape and
                // portrait; any other value leaves the orientation as it was.
                if (value == "5") settings.turn = orientation::landscape;
                if (value == "6") settings.turn = orientation::portrait;
            }
        } else if (name == "lines" || name == "lines-per-page") {
            std::int32_t lines = 0;
            // read_record_size refuses signs and everything other than digits; zero is refused
            // here as well.
            if (read_record_size(value.c_str(), lines) && lines > 0) {
                settings.lines = static_cast<std::uint32_t>(lines);
            } else {
                warn_formatted(messages, "%s=%s is no number of lines: the listing's own are used", name.c_str(),
                               value.c_str());
            }
        } else if (name == "stationery") {
            if (!find_stationery(value.c_str(), settings.stationery)) {
                warn_formatted(messages, "stationery=%s is none kaztopdf has (%s): plain paper is used", value.c_str(),
                               stationery_names());
            }
        } else if (name == "holes" || name == "tractor-holes") {
            settings.holes = is_true(value);
        } else if (name == "standard-fonts") {
            settings.standard_fonts = is_true(value);
        } else if (name == "records" || name == "record-format") {
            if (value == "lines" || value == "text") {
                settings.forms.form = input_form::text_lines;
            } else if (value == "fixed") {
                settings.forms.form = input_form::fixed_length;
            } else if (value == "framed" || value == "variable") {
                settings.forms.form = input_form::length_framed;
            } else {
                warn_formatted(messages, "records=%s is no record form (lines, fixed or framed): lines are read",
                               value.c_str());
            }
        } else if (name == "record-size") {
            std::int32_t size = 0;
            if (read_record_size(value.c_str(), size) && size > 0) {
                settings.forms.record_size = size;
                // A record size given while the form is still text lines makes the form
                // fixed-length; a later records option can set the form again.
                if (settings.forms.form == input_form::text_lines) settings.forms.form = input_form::fixed_length;
            } else {
                warn_formatted(messages, "record-size=%s is no record size", value.c_str());
            }
        } else if (name == "verbose") {
            settings.verbose = is_true(value);
        } else {
            bool theirs = false;
            // OTHERS ends with a null pointer; a name found there only keeps the DEBUG line from
            // being written.
            for (const char* const* other = OTHERS; *other != nullptr; ++other) theirs = theirs || name == *other;
            const declined* refused = nullptr;
            for (const declined* d = DECLINED; d->name != nullptr; ++d) {
                if (name == d->name) refused = d;
            }
            // A declined name gets its warning even when OTHERS lists it.
            if (refused != nullptr) {
                warn_formatted(messages, "%s is not honoured: %s", name.c_str(), refused->why);
            } else if (!theirs) {
                std::string line = "DEBUG: option " + name + " is none of kaztopdf's; the filters after it may take it\n";
                write_to_standard_error(line.data(), line.size());
            }
        }
    }
    // Checked once, after all the options, so the order of records and record-size does not matter
    // for this case: fixed records with no size fall back to text lines.
    if (settings.forms.form == input_form::fixed_length && settings.forms.record_size == 0) {
        warn(messages, "records=fixed needs record-size: text lines are read");
        settings.forms.form = input_form::text_lines;
    }
    return paper_given;
}

// Scans the description line by line for one beginning with *DefaultPageSize: and returns the
// first blank-delimited word after it, at most 255 characters long: "*DefaultPageSize: A4" gives
// "A4". With no such line the result is empty, which the filter treats as having no default.
std::string default_page_size(std::FILE* description) {
    // fgets reads at most 511 characters at a time, so a longer line arrives in several pieces.
    char line[512];
    while (std::fgets(line, sizeof line, description) != nullptr) {
        const char key[] = "*DefaultPageSize:";
        if (std::strncmp(line, key, sizeof key - 1) != 0) continue;
        char name[256];
        if (std::sscanf(line + sizeof key - 1, "%255s", name) == 1) return name;
    }
    return "";
}

}  // namespace kaz

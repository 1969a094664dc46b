/*
 * Builds the file names of the PDFs cut from a spool. check_name_template validates a user
 * template against the separator pattern's group count. job_file_name later expands the template
 * with a cut_job's fields, its number and the spool's base. Every expanded field passes through
 * safe_name_part. The finished name then gets ".pdf", a guard against a leading dot and Windows
 * device names, and a length cap.
 */
#include "split/names.h"

#include <cctype>
#include <cstring>

#include "stream/choice_names.h"

namespace kaz {

namespace {

// Names that Windows keeps for devices, whatever their extension.
bool device_name(const std::string& name) {
    // Only the text before the first dot counts, with trailing blanks dropped, so "NUL .txt" is
    // checked as "NUL".
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    static const char* const DEVICES[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : DEVICES) {
        if (same_name(stem.c_str(), device)) return true;
    }
    // COM1 to COM9 and LPT1 to LPT9 are device names; "COM0" is not.
    if (stem.size() == 4 && std::isdigit(static_cast<unsigned char>(stem[3])) && stem[3] != '0') {
        std::string head = stem.substr(0, 3);
        return same_name(head.c_str(), "COM") || same_name(head.c_str(), "LPT");
    }
    return false;
}

bool ends_in_pdf(const std::string& name) {
    return name.size() >= 4 && same_name(name.c_str() + name.size() - 4, ".pdf");
}

// The field a "{...}" names: 0 to 9 for the groups, 10 for {n}, 11 for
// {base}; -1 for none.
int field_of(const std::string& inside) {
    // Only a single digit is a group, so "{10}" names no field.
    if (inside.size() == 1 && inside[0] >= '0' && inside[0] <= '9') return inside[0] - '0';
    if (inside == "n") return 10;
    if (inside == "base") return 11;
    return -1;
}

}  // namespace

std::string safe_name_part(const std::string& text) {
    std::string safe;
    for (unsigned char c : text) {
        // Each byte outside printable ASCII becomes its own '_', so a two-byte UTF-8 character
        // gives "__".
        bool kept = c >= 0x20 && c < 0x7f && std::strchr("/\\<>:\"|?*", c) == nullptr;
        safe += kept ? static_cast<char>(c) : '_';
    }
    return safe;
}

bool check_name_template(const std::string& text, unsigned groups, std::string& why) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A separator is refused anywhere in the template, inside braces too.
        if (c == '/' || c == '\\') {
            why = "names a file in the directory, so it holds no '/' or '\\'";
            return false;
        }
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            why = "has a '}' that closes nothing (write '}}' for a brace)";
            return false;
        }
        if (c != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        std::size_t close = text.find('}', i);
        if (close == std::string::npos) {
            why = "has a '{' that is not closed (write '{{' for a brace)";
            return false;
        }
        std::string inside = text.substr(i + 1, close - i - 1);
        int field = field_of(inside);
        if (field < 0) {
            why = "has the field {" + inside + "}: the fields are {n}, {base}, and {0} to {9} for the pattern's match "
                                               "and its groups";
            return false;
        }
        // With 2 groups, "{3}" is refused; {0} is always allowed.
        if (field >= 1 && field <= 9 && static_cast<unsigned>(field) > groups) {
            why = "has the field {" + inside + "}, but the pattern has " + std::to_string(groups) +
                  (groups == 1 ? " group" : " groups");
            return false;
        }
        i = close;
    }
    return true;
}

namespace {

// Whether a template puts in a field of the separator.
bool uses_separator(const std::string& name_template) {
    // Finds a one-digit field; a '{' just before it marks an escaped brace rather than a field.
    for (std::size_t i = 0; i + 2 < name_template.size(); ++i) {
        if (name_template[i] == '{' && name_template[i + 2] == '}' && name_template[i + 1] >= '0' &&
            name_template[i + 1] <= '9' && (i == 0 || name_template[i - 1] != '{')) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string job_file_name(const std::string& name_template, const cut_job& job, std::uint64_t number,
                          const std::string& base) {
    // A job without a separator (the text before the first) has no fields
    // to name it by.
    if (!job.separated && uses_separator(name_template)) return job_file_name(DEFAULT_JOB_NAME, job, number, base);
    std::string name;
    for (std::size_t i = 0; i < name_template.size(); ++i) {
        char c = name_template[i];
        if ((c == '{' || c == '}') && i + 1 < name_template.size() && name_template[i + 1] == c) {
            name += c;
            ++i;
            continue;
        }
        // A '{' with no closing brace, or a lone '}', is copied as plain text.
        std::size_t close = c == '{' ? name_template.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            name += safe_name_part(std::string(1, c));
            continue;
        }
        // Unknown fields put in nothing; check_name_template refuses them beforehand.
        int field = field_of(name_template.substr(i + 1, close - i - 1));
        if (field == 10) {
            name += std::to_string(number);
        } else if (field == 11) {
            name += safe_name_part(base);
        } else if (field >= 0) {
            name += safe_name_part(job.fields[field]);
        }
        i = close;
    }
    if (!ends_in_pdf(name)) name += ".pdf";
    // Nothing before the extension: the default name.
    if (name.size() == 4) return job_file_name(DEFAULT_JOB_NAME, job, number, base);
    // ".x.pdf" becomes "_x.pdf".
    if (name[0] == '.') name[0] = '_';
    // "NUL.pdf" becomes "_NUL.pdf".
    if (device_name(name)) name.insert(name.begin(), '_');
    // A name cut to its most bytes keeps its extension; Windows drops
    // blanks and dots at a name's end, so none stands before it.
    std::size_t stem = name.size() - 4;
    // 200 - 4 - 16 = 180 bytes of stem at most, so a name of 184 bytes leaves 16 for a clash's
    // number.
    std::size_t most = NAME_BYTES - 4 - 16;  // room for a clash's number
    if (stem > most) stem = most;
    std::string head = name.substr(0, stem);
    while (!head.empty() && (head.back() == ' ' || head.back() == '.')) head.back() = '_';
    return head + name.substr(name.size() - 4);
}

}  // namespace kaz

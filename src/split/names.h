// The names of the PDFs cut from a spool: a template of the user's, with
// the fields of the job's separator and its number put in.
//
//   {n}        the job's number: 1 for the first job the spool prints
//   {0}        the separator's whole match
//   {1}..{9}   its groups
//   {base}     the spool's name without its folders and its extension
//              (standard input: "stdin"; a connection: HOST-PORT)
//   {{  }}     a brace
//
// A field is trimmed of blanks, and each character a file name cannot hold
// on some system (a folder's separator, a control, < > : " | ? *, anything
// outside ASCII) becomes "_", so that a spool gives the same names on
// every system; so does a leading dot, and a name that Windows keeps for a
// device (CON, NUL, COM1...) gets one before it.  A name that does not end
// in ".pdf" gets it, and one left with nothing before it gets the default
// name.  The name's length is cut to NAME_BYTES.
#ifndef KAZ_SPLIT_NAMES_H
#define KAZ_SPLIT_NAMES_H

#include <cstdint>
#include <string>

#include "split/splitter.h"

namespace kaz {

// The default template.
constexpr const char DEFAULT_JOB_NAME[] = "{base}-{n}.pdf";

// The most bytes of a name, ".pdf" and a number for a clash included,
// well within what every file system holds.
constexpr std::size_t NAME_BYTES = 200;

// Checks a template against a pattern of groups groups.  Returns false,
// with why, when it is refused.
bool check_name_template(const std::string& text, unsigned groups, std::string& why);

// The name of a job's PDF: the template with the job's fields, its number
// and the spool's base put in.
std::string job_file_name(const std::string& name_template, const cut_job& job, std::uint64_t number,
                          const std::string& base);

// A field made fit for a file's name.
std::string safe_name_part(const std::string& text);

}  // namespace kaz

#endif

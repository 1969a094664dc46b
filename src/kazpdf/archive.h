// kazpdf's archive mode (-d DIR): one PDF for each input, in a directory,
// named after the input, converted several at a time, each a job of its
// own; a file that fails is said and the others go on.
#ifndef KAZ_KAZPDF_ARCHIVE_H
#define KAZ_KAZPDF_ARCHIVE_H

#include <string>

#include "kazpdf/options.h"

namespace kaz {

// The name of an input's PDF: its base name, without its last extension,
// with ".pdf" (report.lis gives report.pdf).
std::string archive_name(const std::string& input);

// Prints every input of command into its directory, command.jobs at a
// time.  Returns the status: 0 when every PDF was written, 1 when any file
// failed, 2 when the names clash or no file was named (then nothing is
// written).
int print_archive(const kazpdf_command& command);

}  // namespace kaz

#endif

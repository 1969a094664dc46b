// The exit statuses of both programs: one vocabulary, so that kaz and
// kazpdf mean the same by the same number.
#ifndef KAZ_MESSAGES_EXIT_STATUS_H
#define KAZ_MESSAGES_EXIT_STATUS_H

namespace kaz {

constexpr int STATUS_SUCCESS = 0;       // the input was translated (or the PDF
                                        // written), or --help or --version
constexpr int STATUS_FAILURE = 1;       // a malformed record, a file or stream
                                        // that failed, memory exhausted
constexpr int STATUS_USAGE = 2;         // kazpdf: a command line it refuses
constexpr int STATUS_COMMAND_LINE = -1; // kaz: the usage or version text,
                                        // as kaz has always ended; 255 to a
                                        // POSIX parent

}  // namespace kaz

#endif

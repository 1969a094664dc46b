// The three standard streams, made sure of before a program opens any
// file: a descriptor 0, 1 or 2 that the caller left closed would otherwise
// be taken by the first file opened, so that messages or a PDF would land
// in the wrong place.
#ifndef KAZ_STREAM_STANDARD_STREAMS_H
#define KAZ_STREAM_STANDARD_STREAMS_H

namespace kaz {

// Which standard streams the process started without.
struct standard_streams {
    bool closed[3] = {false, false, false};  // input, output, error
};

// Opens the null device on each standard descriptor that is closed, the
// other way round (standard input for writing, standard output and error
// for reading), so that no file takes its place and a use of it fails as
// a closed one would.  Returns which were closed.  On Windows the C
// runtime keeps the three descriptors whatever the caller gave: nothing
// to do there.
standard_streams open_standard_streams();

}  // namespace kaz

#endif

// The name and version that both programs print, and their licence.
#ifndef KAZ_VERSION_VERSION_H
#define KAZ_VERSION_VERSION_H

namespace kaz {

// "@(#)" marks the string for programs that search a binary for its name and
// version; kaz's version letter prints what stands behind the marker.
extern const char IDENTIFICATION_STRING[];

// The length of the marker "@(#)".
constexpr int IDENTIFICATION_MARKER_LENGTH = 4;

// The version: the last word of the identification string ("6.6-5").
const char* program_version();

// The copyright and licence lines that --version prints after the name and
// version.
extern const char LICENCE_LINES[];

}  // namespace kaz

#endif

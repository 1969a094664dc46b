#include "version/version.h"

#include <cstring>

namespace kaz {

// Kept whole in the program file, even in an optimised and stripped build,
// so that a search for "@(#)" finds the program's name and version.
#if defined(__GNUC__)
__attribute__((used))
#endif
extern const char IDENTIFICATION_STRING[] = "@(#)Velmor Print Filter 6.6-5";

extern const char LICENCE_LINES[] =
    "Copyright (c) 2026 the kaz authors.\n"
    "Licence: MIT (the LICENSE file): free to use, change and pass on, without warranty.\n";

const char* program_version() { return std::strrchr(IDENTIFICATION_STRING, ' ') + 1; }

}  // namespace kaz

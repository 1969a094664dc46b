// An ICC profile of the sRGB colour space (IEC 61966-2.1), version 4.2,
// written from the standard's published colorimetry: its primaries and
// white adapted to the D50 of the profile connection space, and its tone
// curve as the parametric curve it is defined by.  The output intent of an
// archival PDF carries it.
#ifndef KAZ_PDF_SRGB_PROFILE_H
#define KAZ_PDF_SRGB_PROFILE_H

#include <string>

namespace kaz {

// The profile's description, which names the output condition too.
extern const char SRGB_DESCRIPTION[];

// The profile's bytes, the same on every machine.
std::string srgb_profile();

}  // namespace kaz

#endif

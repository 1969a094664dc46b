// The bytes of the fonts compiled into kazpdf (cmake/embed-fonts.cmake):
// Liberation Mono, regular and bold, under the SIL Open Font License 1.1
// (LICENSE.fonts).
#ifndef KAZ_TYPE_FONT_DATA_H
#define KAZ_TYPE_FONT_DATA_H

#include <cstddef>

namespace kaz {

extern const unsigned char LIBERATION_MONO_REGULAR[];
extern const std::size_t LIBERATION_MONO_REGULAR_SIZE;
extern const unsigned char LIBERATION_MONO_BOLD[];
extern const std::size_t LIBERATION_MONO_BOLD_SIZE;

}  // namespace kaz

#endif

// The page numbers a listing prints on its own pages, and the labels that
// number a document's sheets after them.
//
// A printed line holds a plain page number when it shows
//
//   PAGE 12   Page: 12   PAGE NO. 12   PG 12   page 12 of 40
//       the word (in either case) standing alone, then the number
//   - 12 -
//       the number alone between two dashes, and nothing else on the line
//
// A number of one to six digits, from 1.  Anything else, a date or a count
// in the text, is not taken for one.
#ifndef KAZ_OUTLINE_PAGE_NUMBERS_H
#define KAZ_OUTLINE_PAGE_NUMBERS_H

#include <cstdint>
#include <string>

namespace kaz {

// The most digits of a page number.
constexpr unsigned PAGE_NUMBER_DIGITS = 6;

// The plain page number a printed line shows, or 0 for none.
std::uint32_t page_number_in(const std::string& line);

// The label of a sheet of a page that goes on over more sheets: the
// page's number, then for its second sheet "a", its third "b", ... "z",
// "aa", "ab", ... (12, 12a, 12b).
std::string continued_label(std::uint64_t number, std::uint64_t sheet_of_page);

}  // namespace kaz

#endif

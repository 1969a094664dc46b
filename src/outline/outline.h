// The way into a long listing: an outline (the reader's bookmarks) with
// an entry for each page of the listing, not each sheet, titled from its
// first printed line, under an entry for each file (when the PDF holds
// several) or for the job; and page labels that number the sheets as the
// listing numbered its pages (page_numbers.h), 1, 2, 3... where it did not,
// and 12, 12a, 12b for a page that goes on over three sheets.
//
// It watches the pages as the document writes them, keeps a few words for
// each page of the listing and its title, and writes the outline and the
// labels at the end of the document: a listing of 100,000 pages keeps
// some megabytes.
#ifndef KAZ_OUTLINE_OUTLINE_H
#define KAZ_OUTLINE_OUTLINE_H

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document.h"

namespace kaz {

// The most characters of an entry's title.
constexpr std::size_t OUTLINE_TITLE_CHARACTERS = 60;

// The printed lines at the top and at the bottom of a page that are
// looked at for its number.
constexpr unsigned NUMBERED_LINES = 2;

// A page of the listing, in sixteen bytes: a listing of a million pages
// keeps 16 MB of them, and its titles.
struct outline_page {
    std::uint64_t object = 0;       // the page object of its first sheet
    std::uint32_t sheets = 0;       // the sheets it goes over
    std::uint32_t number_and_title = 0;  // the number it prints (0 for
                                    // none) in the low PAGE_NUMBER_BITS,
                                    // the bytes of its title above them
};

// How a page's number and its title's length share a word.
constexpr unsigned PAGE_NUMBER_BITS = 24;
static_assert((std::uint64_t{1} << PAGE_NUMBER_BITS) > 999999, "a page number of six digits fits its bits");
static_assert(OUTLINE_TITLE_CHARACTERS * 4 < (std::uint64_t{1} << (32 - PAGE_NUMBER_BITS)),
              "a title of UTF-8 characters fits the bits of its length");

// A run of pages of one file.
struct outline_run {
    std::uint32_t file;
    std::uint64_t pages;
};

struct outline_state {
    std::vector<std::string> files;  // the title of each file's entry
    bool entry_above = false;        // an entry for the file even when
                                     // there is one: a job's name
    std::deque<outline_page> pages;  // in pieces: no copy as they grow
    std::vector<outline_run> runs;   // the pages of each file, in order
    std::string titles;              // every page's title, one after another
    std::uint64_t sheets = 0;        // sheets seen
    // The pages whose objects are not known yet: each one's first sheet,
    // and its place among the pages.
    std::deque<std::pair<std::uint64_t, std::size_t>> unplaced;
    // The page in hand: its first and last printed lines so far.
    std::string first_lines[NUMBERED_LINES];
    unsigned first_count = 0;
    std::string last_lines[NUMBERED_LINES];  // the last one first
    unsigned last_count = 0;
};

// A file of the listing begins, titled title: the pages that follow are
// under its entry.
void begin_outline_file(outline_state& outline, const std::string& title);

// The watcher of the document's pages, and the part that writes the
// outline and the labels.
page_watcher outline_watcher(outline_state& outline);
document_part outline_part(outline_state& outline);

// The text of a printed row of a sheet: its characters, each place's first,
// a space for each column where nothing was struck.
std::string row_text(const sheet& page, const sheet_line& line);

// A title for a page from its first printed line: runs of spaces made
// one, no space at either end, at most OUTLINE_TITLE_CHARACTERS
// characters.
std::string page_title(const std::string& line);

}  // namespace kaz

#endif

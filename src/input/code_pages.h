// The EBCDIC code pages of IBM's print datasets, as tables of their own:
// each byte's Unicode character.  IBM-037 (US and Canada), IBM-1047 (z/OS
// UNIX and C: the brackets and the not sign moved), IBM-500
// (international), and the euro variants IBM-1140 (037) and IBM-1148 (500),
// whose X'9F' is the euro sign where their bases have the currency sign.
#ifndef KAZ_INPUT_CODE_PAGES_H
#define KAZ_INPUT_CODE_PAGES_H

#include <cstddef>

namespace kaz {

enum class code_page { none, ibm037, ibm1047, ibm500, ibm1140, ibm1148 };

// Finds a code page by its number, with or without "IBM", "IBM-" or "CP"
// before it, in any case: "037", "37", "1047", "IBM-1047", "cp500".
// Returns false for anything else.
bool find_code_page(const char* name, code_page& page);

// The code pages' numbers, for messages: "037, 1047, 500, 1140 or 1148".
const char* code_page_names();

// The character of each byte of a code page: 256 entries.
const char32_t* code_page_table(code_page page);

}  // namespace kaz

#endif

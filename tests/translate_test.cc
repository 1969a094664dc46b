#include "translate/line_output.h"
#include "translate/translate.h"

#include <gtest/gtest.h>

#include <string>

#include "guarded_memory.h"

namespace {

struct sequence_row {
    int control;
    int previous;
    const char* written;
};

constexpr int FIRST = kaz::NO_PREVIOUS_RECORD;

TEST(CarriageControlSequence, ByThisAndThePreviousCharacter) {
    const sequence_row rows[] = {
        // The first record: only the advance.
        {'0', FIRST, "\n"},
        {'1', FIRST, "\f"},
        {' ', FIRST, ""},
        {'+', FIRST, ""},
        {'\0', FIRST, ""},
        {'$', FIRST, ""},
        {'A', FIRST, ""},
        {200, FIRST, ""},
        // Overprint records return to the start of the line, unless the
        // line was left open for them by "$" or NUL.
        {'+', ' ', "\r"},
        {'+', '+', "\r"},
        {'+', '0', "\r"},
        {'+', '1', "\r"},
        {'+', 'A', "\r"},
        {'+', 200, "\r"},
        {'+', '$', ""},
        {'+', '\0', ""},
        {'\0', ' ', "\r"},
        {'\0', '+', "\r"},
        {'\0', '$', ""},
        {'\0', '\0', ""},
        // Advances, whatever came before.
        {'0', '$', "\n\n"},
        {'0', '\0', "\n\n"},
        {'1', '+', "\n\f"},
        {'1', '$', "\n\f"},
        {' ', '$', "\n"},
        {'$', '$', "\n"},
        {'2', ' ', "\n"},
        {'\t', ' ', "\n"},
        {127, ' ', "\n"},
        {128, '$', "\n"},
        {255, '\0', "\n"},
    };
    for (const sequence_row& row : rows) {
        EXPECT_EQ(std::string(kaz::carriage_control_sequence(static_cast<unsigned char>(row.control), row.previous)),
                  row.written)
            << "control " << row.control << " after " << row.previous;
    }
}

}  // namespace

namespace {

// A line put straight into the output stays inside the room the output
// buffer has behind its bytes, and reads its text no further than a record's
// bytes have room: both ends lie against inaccessible pages.
TEST(PutLine, StaysInsideTheOutputRoomAndTheRecord) {
    using namespace kaz;
    const std::size_t sizes[] = {0, 1, COPY_PIECE - 1, COPY_PIECE, COPY_PIECE + 1, SHORT_LINE - 1, SHORT_LINE,
                                 SHORT_LINE + 1, LONGEST_DIRECT_LINE - 1, LONGEST_DIRECT_LINE};
    auto advance_of = [](std::string_view sequence) {
        line_advance advance{};
        for (std::size_t i = 0; i < sequence.size(); ++i) advance.bytes[i] = static_cast<unsigned char>(sequence[i]);
        advance.size = static_cast<unsigned char>(sequence.size());
        return advance;
    };
    const line_advance advances[] = {advance_of(""), advance_of("\r"), advance_of("\n\f")};
    kaz_test::guarded_memory out = kaz_test::map_guarded(OUTPUT_SLACK);
    for (std::size_t size : sizes) {
        kaz_test::guarded_memory text = kaz_test::map_guarded(size + READ_PAST);
        for (std::size_t i = 0; i < size; ++i) text.begin[i] = static_cast<unsigned char>('a' + i % 26);
        for (const line_advance& advance : advances) {
            std::size_t put = put_line(out.begin, advance, text.begin, size);
            ASSERT_EQ(put, advance.size + size);
            std::string line(reinterpret_cast<const char*>(out.begin), put);
            std::string expected = std::string(reinterpret_cast<const char*>(advance.bytes), advance.size) +
                                   std::string(reinterpret_cast<const char*>(text.begin), size);
            ASSERT_EQ(line, expected) << size << " bytes after " << int(advance.size);
        }
        kaz_test::unmap_guarded(text);
    }
    kaz_test::unmap_guarded(out);
}

}  // namespace

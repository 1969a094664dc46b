/*
 * Tests the translation helpers against fixed expectations. Carriage control sequences are checked
 * from a table of this and the previous control character. put_line is run between guard pages so
 * any access past its allowed room faults. Each code page table is compared byte by byte with what
 * iconv produces. Code page name lookup and forms control buffer parsing are checked on accepted
 * and refused inputs.
 */
#include "input/code_pages.h"
#include "translate/channels.h"
#include "translate/line_output.h"
#include "translate/translate.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "guarded_memory.h"

namespace {

// One case: the current record's control character, the previous record's control character (or
// FIRST), and the exact bytes expected before the record's text.
struct sequence_row {
    int control;
    int previous;
    const char* written;
};

// Stands for the previous character when a record is the first one, so only its own advance is
// written.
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
        // The cast makes values such as 200 or 255 arrive as the byte they name. The returned
        // sequence is compared by content, so an empty expectation means nothing is written.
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
    // Sizes sit on both sides of each threshold. For example, COPY_PIECE - 1, COPY_PIECE and
    // COPY_PIECE + 1 each exercise a different copy path, and LONGEST_DIRECT_LINE is the largest
    // size tried.
    const std::size_t sizes[] = {0, 1, COPY_PIECE - 1, COPY_PIECE, COPY_PIECE + 1, SHORT_LINE - 1, SHORT_LINE,
                                 SHORT_LINE + 1, LONGEST_DIRECT_LINE - 1, LONGEST_DIRECT_LINE};
    // Builds a line_advance from a string by copying its bytes one by one and storing their count
    // in size.
    auto advance_of = [](std::string_view sequence) {
        line_advance advance{};
        for (std::size_t i = 0; i < sequence.size(); ++i) advance.bytes[i] = static_cast<unsigned char>(sequence[i]);
        advance.size = static_cast<unsigned char>(sequence.size());
        return advance;
    };
    const line_advance advances[] = {advance_of(""), advance_of("\r"), advance_of("\n\f")};
    // The output gets exactly OUTPUT_SLACK accessible bytes, so a write beyond that room hits a
    // guard page.
    kaz_test::guarded_memory out = kaz_test::map_guarded(OUTPUT_SLACK);
    for (std::size_t size : sizes) {
        // The text has READ_PAST spare bytes after its size, so put_line may read that far ahead
        // but no further.
        kaz_test::guarded_memory text = kaz_test::map_guarded(size + READ_PAST);
        // The repeating a..z pattern makes a byte copied from the wrong offset show up in the
        // comparison.
        for (std::size_t i = 0; i < size; ++i) text.begin[i] = static_cast<unsigned char>('a' + i % 26);
        for (const line_advance& advance : advances) {
            std::size_t put = put_line(out.begin, advance, text.begin, size);
            // The count is the advance plus the text. For example, "\n\f" followed by 5 text bytes
            // gives 7.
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

namespace {

// The code pages, byte for byte, against glibc's iconv: every byte of each
// page, read by iconv into UTF-32BE.
TEST(CodePages, EveryByteAsIconvReadsIt) {
    const std::pair<const char*, kaz::code_page> pages[] = {
        {"IBM037", kaz::code_page::ibm037},   {"IBM1047", kaz::code_page::ibm1047},
        {"IBM500", kaz::code_page::ibm500},   {"IBM1140", kaz::code_page::ibm1140},
        {"IBM1148", kaz::code_page::ibm1148},
    };
    // mkstemp rewrites the XXXXXX in name to make a unique file and returns a negative descriptor
    // on failure.
    char name[] = "/tmp/kaz-page-XXXXXX";
    int descriptor = mkstemp(name);
    ASSERT_GE(descriptor, 0);
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
    // The file holds each byte value from 0 to 255 once, in order, so the byte at offset i is i.
    ASSERT_EQ(write(descriptor, bytes, sizeof bytes), 256);
    close(descriptor);
    for (const auto& page : pages) {
        std::string command = std::string("iconv -f ") + page.first + " -t UTF-32BE " + name;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        unsigned char read[1024];
        std::size_t got = std::fread(read, 1, sizeof read, pipe);
        // pclose gives iconv's exit status, which is nonzero if iconv could not convert the file.
        ASSERT_EQ(pclose(pipe), 0) << command;
        // Each of the 256 input bytes becomes 4 UTF-32BE bytes, 1024 in all.
        ASSERT_EQ(got, 1024u) << page.first;
        const char32_t* table = kaz::code_page_table(page.second);
        for (int i = 0; i < 256; ++i) {
            // Big-endian reassembly puts read[4*i] in the top byte. For example, 00 00 00 41
            // becomes 0x41.
            char32_t want = static_cast<char32_t>(read[4 * i]) << 24 | static_cast<char32_t>(read[4 * i + 1]) << 16 |
                            static_cast<char32_t>(read[4 * i + 2]) << 8 | read[4 * i + 3];
            EXPECT_EQ(table[i], want) << page.first << " byte " << i;
        }
    }
    unlink(name);
    kaz::code_page found = kaz::code_page::none;
    // Lookup accepts a bare number, an "IBM-" or "cp" prefix, and lowercase. It refuses an
    // unlisted number and a prefix with no number.
    EXPECT_TRUE(kaz::find_code_page("37", found));
    EXPECT_EQ(found, kaz::code_page::ibm037);
    EXPECT_TRUE(kaz::find_code_page("IBM-1047", found));
    EXPECT_EQ(found, kaz::code_page::ibm1047);
    EXPECT_TRUE(kaz::find_code_page("cp1148", found));
    EXPECT_EQ(found, kaz::code_page::ibm1148);
    EXPECT_TRUE(kaz::find_code_page("ibm500", found));
    EXPECT_EQ(found, kaz::code_page::ibm500);
    EXPECT_FALSE(kaz::find_code_page("1252", found));
    EXPECT_FALSE(kaz::find_code_page("ibm", found));
    // The refusal names them all.
    EXPECT_STREQ(kaz::code_page_names(), "037, 1047, 500, 1140 or 1148");
}

// A forms control buffer as the command line gives it.
TEST(CodePages, FormsControlBuffers) {
    kaz::forms_control fcb{};
    // A null return means the text was accepted. Refusals return a non-null value.
    EXPECT_EQ(kaz::read_forms_control("STD3", fcb), nullptr);
    EXPECT_EQ(fcb.lines, 88u);
    EXPECT_EQ(kaz::read_forms_control("std1", fcb), nullptr);
    EXPECT_EQ(fcb.lines, 51u);
    // The first field is the form's line count, followed by channel:line pairs. Channels left
    // unset read as 0.
    EXPECT_EQ(kaz::read_forms_control("66,1:1,9:60,12:63", fcb), nullptr);
    EXPECT_EQ(fcb.channel_line[9], 60u);
    EXPECT_EQ(fcb.channel_line[2], 0u);
    EXPECT_NE(kaz::read_forms_control("66,13:1", fcb), nullptr);
    EXPECT_NE(kaz::read_forms_control("66,1:67", fcb), nullptr);
    EXPECT_NE(kaz::read_forms_control("STD4", fcb), nullptr);
    EXPECT_NE(kaz::read_forms_control("66,1:1,", fcb), nullptr);
}

}  // namespace

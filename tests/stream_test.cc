// The marks of a block's newlines and text bytes, on every path this machine
// has, against a byte-by-byte look; the searches over them; and the copies
// in whole pieces.
#include "stream/byte_marks.h"
#include "stream/copy.h"
#include "stream/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "guarded_memory.h"

namespace {

// Bytes of every value, mostly plain, so that marked bytes fall at every
// place of a group and groups without any occur too.
std::vector<unsigned char> sample_bytes(std::size_t size, std::uint32_t seed) {
    std::vector<unsigned char> bytes(size + kaz::MARK_GROUP);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        unsigned value = (seed >> 8) % 512;
        bytes[i] = static_cast<unsigned char>(value < 256 ? value : 'a' + value % 26);
    }
    return bytes;
}

bool marked(const std::vector<kaz::mark_word>& marks, std::size_t i) {
    return (marks[i / kaz::MARK_GROUP] >> (i % kaz::MARK_GROUP)) & 1;
}

// Marks samples of many sizes with each choice of the optional sets, and
// checks every bit of every set made; a set not asked for is left as it
// was.
void expect_exact_marks(kaz::marker mark, const char* path) {
    constexpr kaz::mark_word UNTOUCHED = 0x5555555555555555u;
    for (std::size_t size : {1ul, 7ul, 63ul, 64ul, 65ul, 1000ul, 4096ul}) {
        std::vector<unsigned char> bytes = sample_bytes(size, static_cast<std::uint32_t>(size));
        std::size_t groups = (size + kaz::MARK_GROUP - 1) / kaz::MARK_GROUP;
        for (int sets = 0; sets < 4; ++sets) {
            bool with_newlines = sets & 1;
            bool with_nuls = sets & 2;
            std::vector<kaz::mark_word> newlines(groups, UNTOUCHED), text_marks(groups), nuls(groups, UNTOUCHED);
            mark(bytes.data(), size,
                 kaz::mark_sets{with_newlines ? newlines.data() : nullptr, text_marks.data(),
                                with_nuls ? nuls.data() : nullptr});
            for (std::size_t i = 0; i < size; ++i) {
                unsigned char b = bytes[i];
                bool wanted = b == 0 || b == '\t' || b == '\b' || b == '\v' || b == '\f' || b == '\r';
                ASSERT_EQ(marked(text_marks, i), wanted) << path << ", byte " << int(b) << " at " << i << " of " << size;
                if (with_newlines) {
                    ASSERT_EQ(marked(newlines, i), b == '\n') << path << ", byte " << i << " of " << size;
                }
                if (with_nuls) {
                    ASSERT_EQ(marked(nuls, i), b == 0) << path << ", byte " << i << " of " << size;
                }
            }
            const std::vector<kaz::mark_word> untouched(groups, UNTOUCHED);
            if (!with_newlines) {
                ASSERT_EQ(newlines, untouched) << path << ": newline marks not asked for";
            }
            if (!with_nuls) {
                ASSERT_EQ(nuls, untouched) << path << ": NUL marks not asked for";
            }
        }
    }
}

TEST(ByteMarks, EveryPathThisProcessorRunsMarksExactly) {
    kaz::marking_path paths[kaz::MARKING_PATHS];
    std::size_t count = kaz::available_marking_paths(paths);
    ASSERT_GE(count, 1u);
    for (std::size_t i = 0; i < count; ++i) expect_exact_marks(paths[i].mark, paths[i].name);
    expect_exact_marks(kaz::mark_bytes, "chosen");
}

// The paths an x86 processor must list: a path it runs but does not list
// would be tested nowhere.
TEST(ByteMarks, ListsEveryPathTheProcessorRuns) {
    kaz::marking_path paths[kaz::MARKING_PATHS];
    std::size_t count = kaz::available_marking_paths(paths);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) names.emplace_back(paths[i].name);
    std::vector<std::string> wanted{"portable"};
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    __builtin_cpu_init();
#if defined(__x86_64__)
    wanted.emplace_back("sse2");  // every x86-64 processor has it
#else
    if (__builtin_cpu_supports("sse2")) wanted.emplace_back("sse2");
#endif
    if (__builtin_cpu_supports("avx2")) wanted.emplace_back("avx2");
#endif
    EXPECT_EQ(names, wanted);
}

TEST(ByteMarks, SearchesStopAtTheirEnd) {
    // A block as refill_input leaves it: a newline at 3, a tab at 70, a NUL
    // at 200, nothing else marked; a newline at 310, past the block's end,
    // is left from an earlier block.
    static kaz::input_stream in;
    std::memset(in.block, 'x', 320);
    in.block[310] = '\n';
    in.block[3] = '\n';
    in.block[70] = '\t';
    in.block[200] = '\0';
    kaz::start_input(in, kaz::STANDARD_INPUT, kaz::input_mode{true, false}, nullptr);
    kaz::mark_input_block(in, 300);
    const unsigned char* block = in.block;
    in.end = block + 300;
    EXPECT_EQ(kaz::next_newline(in, block), block + 3);
    EXPECT_EQ(kaz::next_newline(in, block + 3), block + 3);
    EXPECT_EQ(kaz::next_newline(in, block + 4), block + 300);
    auto next_text_mark = [](const unsigned char* from, const unsigned char* to) {
        return kaz::next_marked(kaz::input_text_bytes(in), from, to);
    };
    EXPECT_EQ(next_text_mark(block, block + 70), block + 70);
    EXPECT_EQ(next_text_mark(block, block + 71), block + 70);
    EXPECT_EQ(next_text_mark(block + 71, block + 200), block + 200);
    EXPECT_EQ(next_text_mark(block + 71, block + 201), block + 200);
    EXPECT_EQ(next_text_mark(block + 201, block + 300), block + 300);
    EXPECT_EQ(next_text_mark(block + 5, block + 5), block + 5);
}

TEST(ByteMarks, AnyMarkedAgreesWithALookAtEveryByte) {
    // Stretches of every start and length up to seven words over marked
    // bytes: at both ends of words and alone in the middle of one; and, in
    // the sparse layout, far apart, so that a stretch of three words or more
    // without a mark ends right before one.
    const std::vector<std::vector<std::size_t>> layouts = {
        {0, 63, 64, 130, 191, 256, 320, 399},
        {0, 5 * kaz::MARK_GROUP + 1, 7 * kaz::MARK_GROUP - 1},
    };
    constexpr std::size_t SIZE = 7 * kaz::MARK_GROUP;
    for (const std::vector<std::size_t>& layout : layouts) {
        std::vector<unsigned char> bytes(SIZE + kaz::MARK_GROUP, 'x');
        for (std::size_t at : layout) bytes[at] = '\t';
        std::vector<kaz::mark_word> text_marks(SIZE / kaz::MARK_GROUP);
        kaz::mark_bytes(bytes.data(), SIZE, kaz::mark_sets{nullptr, text_marks.data(), nullptr});
        kaz::marks_view marks{text_marks.data(), bytes.data()};
        for (std::size_t from = 0; from <= SIZE; ++from) {
            bool seen = false;
            for (std::size_t to = from; to <= SIZE; ++to) {
                if (to > from) seen = seen || bytes[to - 1] == '\t';
                ASSERT_EQ(kaz::any_marked(marks, bytes.data() + from, bytes.data() + to), seen)
                    << "from " << from << " to " << to;
            }
        }
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The copies read past the end of what they copy no further than a record's
// bytes have room: a source that ends READ_PAST bytes before an inaccessible
// page (the least room any source has: the input block, record storage, a
// constant record) is copied whole, for sizes at and around every piece.

std::vector<std::size_t> sizes_around_pieces() {
    using namespace kaz;
    return {0, 1, COPY_PIECE - 1, COPY_PIECE, COPY_PIECE + 1, SHORT_STRETCH + 1, SHORT_LINE - 1, SHORT_LINE,
            SHORT_LINE + 1, 1000};
}

TEST(Copies, ReadNoFurtherThanTheRoomBehindARecord) {
    static_assert(kaz::READ_PAST <= kaz::INPUT_BLOCK_SLACK && kaz::READ_PAST <= kaz::STORAGE_SLACK &&
                      kaz::READ_PAST < kaz::CONSTANT_RECORD_LENGTH,
                  "every source has READ_PAST bytes of room");
    for (std::size_t size : sizes_around_pieces()) {
        kaz_test::guarded_memory source = kaz_test::map_guarded(size + kaz::READ_PAST);
        for (std::size_t i = 0; i < size; ++i) source.begin[i] = static_cast<unsigned char>('a' + i % 26);
        std::vector<unsigned char> copied(size + kaz::READ_PAST, '#');
        kaz::copy_at_least<kaz::SHORT_LINE>(copied.data(), source.begin, size);
        EXPECT_TRUE(std::equal(source.begin, source.begin + size, copied.begin())) << size << " bytes";
        std::fill(copied.begin(), copied.end(), '#');
        kaz::copy_at_least<kaz::SHORT_STRETCH>(copied.data(), source.begin, size);
        EXPECT_TRUE(std::equal(source.begin, source.begin + size, copied.begin())) << size << " bytes";
        std::fill(copied.begin(), copied.end(), '#');
        kaz::copy_in_pieces(copied.data(), source.begin, size);
        EXPECT_TRUE(std::equal(source.begin, source.begin + size, copied.begin())) << size << " bytes";
        kaz_test::unmap_guarded(source);
    }
}

}  // namespace

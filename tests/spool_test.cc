// Spools and the way into a listing, room by room: where the splitter cuts
// a spool's translation into jobs, how the jobs' files are named, which
// printed lines hold a page number, and the labels and titles of pages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/files.h"
#include "outline/outline.h"
#include "outline/page_numbers.h"
#include "split/names.h"
#include "split/splitter.h"
#include "stream/system.h"

namespace {

// ---------------------------------------------------------------------------
// The splitter, fed a translation in pieces of every size.

struct taken_job {
    // The job's bytes as read back from its file, not as the splitter held them.
    std::string bytes;
    // The test expects this to be true exactly when the job's first field is not empty.
    bool separated;
    std::string field1;
};

// Reads the whole job back from its descriptor into a taken_job and appends it to the vector that
// state points to.
bool take_job(void* state, const kaz::cut_job& job) {
    auto& jobs = *static_cast<std::vector<taken_job>*>(state);
    std::string bytes(job.bytes, '\0');
    // Reading starts at offset 0, whatever position the job's file was left at.
    EXPECT_TRUE(kaz::move_to(job.descriptor, 0));
    std::size_t got = 0;
    while (got < bytes.size()) {
        // Reads in a loop, since one read may return fewer bytes than asked; at n <= 0 the loop
        // stops and leaves the string short, which the comparisons in the test then catch.
        auto n = kaz_read(job.descriptor, &bytes[got], static_cast<unsigned>(bytes.size() - got));
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Nothing lies past the job's bytes in its file.
    char more;
    // A one-byte read returning 0 right after job.bytes bytes shows the file holds exactly those
    // bytes.
    EXPECT_EQ(kaz_read(job.descriptor, &more, 1), 0);
    jobs.push_back(taken_job{bytes, job.separated, job.fields[1]});
    return true;
}

// Handed to start_splitter as its way to get a scratch file for the jobs.
int scratch() { return kaz::make_scratch_file(); }

// The jobs a translation is cut into, fed piece bytes at a time; idle_at:
// where the door ends the job in hand as the stream falls quiet.
std::vector<taken_job> split(const std::string& pattern_text, const std::string& translation, std::size_t piece,
                             std::size_t idle_at = std::string::npos) {
    kaz::pattern separator;
    // Each pattern used here is expected to compile with nullptr returned.
    EXPECT_EQ(kaz::compile_pattern(pattern_text, separator), nullptr);
    std::vector<taken_job> jobs;
    kaz::spool_splitter splitter;
    // Each finished job goes to take_job, with &jobs as its state.
    kaz::start_splitter(splitter, &separator, kaz::job_taker{take_job, &jobs}, scratch);
    kaz::begin_spool_source(splitter);
    auto feed = [&](const std::string& bytes) {
        // The last piece may be shorter: 10 bytes in pieces of 3 go as 3, 3, 3 and 1, since substr
        // stops at the end.
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            std::string part = bytes.substr(at, piece);
            EXPECT_EQ(kaz::split_translation(&splitter, reinterpret_cast<const unsigned char*>(part.data()),
                                             part.size()),
                      0);
        }
    };
    // With idle_at left at npos the translation is fed in one go, with no quiet point.
    if (idle_at == std::string::npos) {
        feed(translation);
    } else {
        feed(translation.substr(0, idle_at));
        // Ends the job in hand between the two halves. For "one\ntwo\nthree\n" with idle_at 7 the
        // halves are "one\ntwo" and "\nthree\n", and the expected jobs are "one\ntwo" and
        // "three\n".
        kaz::end_job_in_hand(splitter);
        feed(translation.substr(idle_at));
    }
    // Ends the last job, so that its bytes reach take_job before the splitter is released.
    kaz::end_job_in_hand(splitter);
    kaz::release_splitter(splitter);
    return jobs;
}

struct split_case {
    const char* name;
    const char* translation;
    std::vector<const char*> jobs;     // each job's bytes
    std::vector<const char*> fields;   // each job's first group
    // npos means the stream never falls quiet.
    std::size_t idle_at = std::string::npos;
};

TEST(Splitter, CutsAtTheSeparatorsPage) {
    // A run of x's exactly SEPARATOR_LINE_BYTES long, for the cases on how far into a line a match
    // may lie.
    const std::string long_line(kaz::SEPARATOR_LINE_BYTES, 'x');
    const split_case cases[] = {
        {"text before the first separator is a job of its own",
         "leading\n\fJOB A\nx\n\fJOB B\ny\n",
         {"leading\n", "\fJOB A\nx\n", "\fJOB B\ny\n"},
         {"", "A", "B"}},
        {"the separator page names its job more than once",
         "\fJOB A\nJOB A\nbody\n\fpage two\n\fJOB B\n",
         {"\fJOB A\nJOB A\nbody\n\fpage two\n", "\fJOB B\n"},
         {"A", "B"}},
        {"lines above the separator on its page go with it",
         "\fJOB A\nbody\n\fheading\n\nJOB B\nbody\n",
         {"\fJOB A\nbody\n", "\fheading\n\nJOB B\nbody\n"},
         {"A", "B"}},
        {"without form feeds the line itself begins the job, once",
         "x\nJOB A\ny\nJOB B\nz\n",
         {"x\n", "JOB A\ny\nJOB B\nz\n"},
         {"", "A"}},
        {"blank lines before the first separator make no job",
         "\n\n\fJOB A\nx\n",
         {"\n\n\fJOB A\nx\n"},
         {"A"}},
        {"an overprinted line is matched a part at a time",
         "\fJOB A\nx\n\fBANNER\rJOB B\n",
         {"\fJOB A\nx\n", "\fBANNER\rJOB B\n"},
         {"A", "B"}},
        {"a page that prints nothing is no job",
         "\fJOB A\nx\n\f\n\n",
         {"\fJOB A\nx\n\f\n\n"},
         {"A"}},
        {"a quiet stream ends the job; the next begins without the newline it owed",
         "one\ntwo\nthree\n",
         {"one\ntwo", "three\n"},
         {"", ""},
         7},
    };
    for (const split_case& c : cases) {
        // Pieces of 1, 3 and 7 bytes put piece ends at every place relative to a separator; 1 <<
        // 20 feeds each translation in one piece.
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 20}) {
            std::vector<taken_job> jobs = split("^JOB (.)", c.translation, piece, c.idle_at);
            ASSERT_EQ(jobs.size(), c.jobs.size()) << c.name << ", in pieces of " << piece;
            for (std::size_t i = 0; i < jobs.size(); ++i) {
                EXPECT_EQ(jobs[i].bytes, c.jobs[i]) << c.name << ", job " << i << ", in pieces of " << piece;
                EXPECT_EQ(jobs[i].field1, c.fields[i]) << c.name << ", job " << i;
                // A job counts as separated exactly when its expected field is not empty.
                EXPECT_EQ(jobs[i].separated, *c.fields[i] != '\0') << c.name << ", job " << i;
            }
        }
    }
    // Only the first bytes of a line are matched.
    std::vector<taken_job> jobs = split("JOB (.)", "\fa\n\f" + long_line + "JOB B\n", 4096);
    // With the full run of x's, "JOB B" begins only after SEPARATOR_LINE_BYTES bytes of its line,
    // so no second job begins.
    EXPECT_EQ(jobs.size(), 1u);
    // With six fewer x's the line before "JOB B" is SEPARATOR_LINE_BYTES - 6 bytes long, so the
    // match ends one byte before that limit and a second job is cut.
    jobs = split("JOB (.)", "\fa\n\f" + long_line.substr(6) + "JOB B\n", 4096);
    EXPECT_EQ(jobs.size(), 2u);
}

// ---------------------------------------------------------------------------
// The names of the jobs' files.

TEST(JobNames, FromTheTemplateAndTheJobsFields) {
    struct name_case {
        const char* name_template;
        bool separated;
        const char* field;
        const char* expected;
    } cases[] = {
        {"{n}-{1}.pdf", true, "PAY/ROLL", "3-PAY_ROLL.pdf"},
        {"{1}", true, "PAYROLL", "PAYROLL.pdf"},
        {"{1}.PDF", true, "A", "A.PDF"},
        {"{{{n}}}", true, "A", "{3}.pdf"},
        {"{1}", true, "CON", "_CON.pdf"},
        {"{1}", true, "lpt1.txt", "_lpt1.txt.pdf"},
        {"{1}", true, "COM0", "COM0.pdf"},
        {"{1}", true, ".profile", "_profile.pdf"},
        {"{1}", true, "A.", "A_.pdf"},
        {"{1}", true, "a<b>c:d\"e|f?g*h\\i", "a_b_c_d_e_f_g_h_i.pdf"},
        {"x{1}y", true, "M\xc3\xbcller", "xM__llery.pdf"},
        {"{1}", true, "", "spool-3.pdf"},
        {"{n}-{1}.pdf", false, "", "spool-3.pdf"},
        {"{base}-{n}.pdf", false, "", "spool-3.pdf"},
        {"job", false, "", "job.pdf"},
    };
    // Every case names job 3 of spool "spool". For example, "{n}-{1}.pdf" with "PAY/ROLL" gives
    // "3-PAY_ROLL.pdf", while an empty field or an unseparated job gives "spool-3.pdf".
    for (const name_case& c : cases) {
        kaz::cut_job job;
        job.separated = c.separated;
        job.fields[1] = c.field;
        EXPECT_EQ(kaz::job_file_name(c.name_template, job, 3, "spool"), c.expected) << c.name_template << " " << c.field;
    }
    // A long field is cut, the extension kept, with room for a clash's
    // number.
    kaz::cut_job job;
    job.separated = true;
    job.fields[1] = std::string(300, 'A');
    std::string name = kaz::job_file_name("{1}", job, 1, "spool");
    // Sixteen bytes must still fit after the name, for the number a clash adds.
    EXPECT_LE(name.size() + 16, kaz::NAME_BYTES);
    // The cut falls inside the field, so the name still ends with an A and the ".pdf" extension.
    EXPECT_EQ(name.substr(name.size() - 5), "A.pdf");
}

TEST(JobNames, TemplatesRefused) {
    struct template_case {
        const char* text;
        unsigned groups;
        bool accepted;
    } cases[] = {
        {"{n}-{1}-{2}.pdf", 2, true}, {"{{}}{base}{0}", 0, true}, {"{3}", 2, false}, {"{x}", 9, false},
        {"a/b", 0, false},           {"a\\b", 0, false},          {"{n", 0, false},  {"n}", 0, false},
    };
    // The cases check the group count: "{3}" is refused with 2 groups. They also refuse an unknown
    // field, a slash or backslash and an unmatched brace.
    for (const template_case& c : cases) {
        std::string why;
        EXPECT_EQ(kaz::check_name_template(c.text, c.groups, why), c.accepted) << c.text << ": " << why;
        // why must be filled exactly when the template is refused.
        EXPECT_EQ(why.empty(), c.accepted) << c.text;
    }
}

TEST(JobNames, AClashTakesTheNextNumber) {
    // The number goes before the extension, or at the end when there is none; a name that is only
    // ".pdf" counts as having none.
    EXPECT_EQ(kaz::numbered_name("out/PAYROLL.pdf", 2), "out/PAYROLL-2.pdf");
    EXPECT_EQ(kaz::numbered_name("out.d/PAYROLL", 3), "out.d/PAYROLL-3");
    EXPECT_EQ(kaz::numbered_name(".pdf", 2), ".pdf-2");
}

// ---------------------------------------------------------------------------
// Page numbers, labels and titles.

TEST(PageNumbers, OnlyPlainOnesAreTaken) {
    struct number_case {
        const char* line;
        std::uint32_t number;
    } cases[] = {
        {"PROGRAM X       PAGE 12", 12}, {"Page: 7", 7},          {"PAGE NO. 3", 3},    {"page no 3", 3},
        {"PG 4", 4},                     {"page 5 of 40", 5},     {"RUN 7 PAGE 3", 3},  {"PAGE#9", 9},
        {"- 9 -", 9},                    {"   -9-   ", 9},        {"PAGES 12", 0},      {"HOMEPAGE 3", 0},
        {"PAGE 1234567", 0},             {"PAGE 123456", 123456}, {"PAGE 0", 0},        {"1986 REPORT", 0},
        {"PAGE 12A", 0},                 {"- 12 - x", 0},         {"12", 0},            {"PAGE", 0},
        {"PAGE X PAGE 2", 2},
    };
    // 0 means no plain page number. For example, "PAGE 123456" is taken but the seven digits of
    // "PAGE 1234567" are not, and in "PAGE X PAGE 2" the second PAGE is the one that is taken.
    for (const number_case& c : cases) EXPECT_EQ(kaz::page_number_in(c.line), c.number) << c.line;
}

TEST(PageNumbers, ALongerPageGoesOnWithLetters) {
    EXPECT_EQ(kaz::continued_label(12, 0), "12");
    // Letters count as in spreadsheet columns: 1 is a and 26 is z. Then 27 is aa, 26 + 26 * 26 =
    // 702 is zz, and 703 is aaa.
    EXPECT_EQ(kaz::continued_label(12, 1), "12a");
    EXPECT_EQ(kaz::continued_label(12, 2), "12b");
    EXPECT_EQ(kaz::continued_label(12, 26), "12z");
    EXPECT_EQ(kaz::continued_label(12, 27), "12aa");
    EXPECT_EQ(kaz::continued_label(12, 28), "12ab");
    EXPECT_EQ(kaz::continued_label(12, 26 + 26 * 26), "12zz");
    EXPECT_EQ(kaz::continued_label(12, 27 + 26 * 26), "12aaa");
}

TEST(Outline, TitlesAreTheFirstLineTrimmed) {
    // Blanks at both ends are dropped and inner runs of blanks become one; a title is at most 60
    // characters.
    EXPECT_EQ(kaz::page_title("   PROGRAM   X    PAGE 1   "), "PROGRAM X PAGE 1");
    EXPECT_EQ(kaz::page_title(std::string(70, 'A')), std::string(60, 'A'));
    // Sixty characters, not bytes.
    std::string umlauts;
    for (int i = 0; i < 70; ++i) umlauts += "\xc3\xbc";
    // Seventy two-byte characters are cut to sixty, which is 120 bytes.
    EXPECT_EQ(kaz::page_title(umlauts).size(), 120u);
    // No blank at the end of a cut title.
    EXPECT_EQ(kaz::page_title(std::string(59, 'A') + " B"), std::string(59, 'A'));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// An output that keeps existing files: a name taken while the PDF was
// being written is not written over.

std::string read_all(const std::string& path) {
    // A file that cannot be opened reads as empty, so a missing file compares equal to "".
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

void write_all(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // A failed ASSERT here returns only from write_all; the test goes on.
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}

TEST(KeptFiles, ANameTakenMeanwhileIsNotWrittenOver) {
    char folder_template[] = "/tmp/kaz-kept-XXXXXX";
    ASSERT_NE(mkdtemp(folder_template), nullptr);
    std::string folder = folder_template;
    std::string path = folder + "/JOB.pdf";
    kaz::output_target target;
    ASSERT_EQ(kaz::look_at_output(path, target), 0);
    // Set between look_at_output and open_output, so that the commit does not write over an
    // existing name.
    target.keep_existing = true;
    ASSERT_EQ(kaz::open_output(target), 0);
    // These bytes go to the descriptor opened for the output, not yet to JOB.pdf.
    ASSERT_EQ(kaz_write(target.descriptor, "new", 3), 3);
    // Another program takes the name, and then the next one, meanwhile.
    write_all(path, "older");
    // Both names are taken after open_output, so the commit has to find JOB-3.pdf by itself.
    write_all(folder + "/JOB-2.pdf", "older too");
    ASSERT_EQ(kaz::commit_output(target), 0);
    EXPECT_EQ(target.final_path, folder + "/JOB-3.pdf");
    EXPECT_EQ(read_all(path), "older");
    EXPECT_EQ(read_all(folder + "/JOB-2.pdf"), "older too");
    EXPECT_EQ(read_all(folder + "/JOB-3.pdf"), "new");
    // The temporary file is gone.
    EXPECT_EQ(kaz::free_name(folder + "/JOB.pdf"), folder + "/JOB-4.pdf");
    // Removes the scratch folder and whatever the test left in it.
    std::string command = "rm -r " + folder;
    EXPECT_EQ(std::system(command.c_str()), 0);
}

}  // namespace

/*
 * Saves small vectors and populations through vektor_speichern and population_speichern, then
 * reads the files back to pin down their exact text, their modes and what stays on disk when
 * writing fails. Every FilesTest case works in a temporary directory of its own, so listing that
 * directory also reveals a temporary file left behind. The tests look at no return value of the
 * two writers: a failure shows in former content that survives and in later files that still come
 * out whole. Number formatting is checked apart from files, by comparing format_number with an
 * output stream.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <array>
#include <cfloat>
#include <climits>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "constants.h"
#include "operators.h"
#include "program_runner.h"

namespace {

class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        directory_ = make_temporary_directory();
    }
    void TearDown() override {
        remove_tree(directory_);
    }
    std::string path(const std::string& name) const {
        return directory_ + "/" + name;
    }
    // Takes the members by value because the writer needs pointers to mutable int pairs. The
    // pointers lead into this copy, so members must not grow or shrink between collecting them and
    // the call.
    void save_population(std::vector<std::array<int, 2>> members, const std::string& file) {
        std::vector<int*> population;
        for (auto& member : members) {
            population.push_back(member.data());
        }
        population_speichern(population.data(), static_cast<int>(population.size()), file);
    }

    // Set anew before each test and removed with all its content afterwards, so tests can reuse
    // the same file names.
    std::string directory_;
};

// Six digits means significant digits, not decimals: gene 1048575 is the coordinate 104.8575 and
// prints as 104.858, while gene 1000000 prints as plain 100 without trailing zeros.
TEST_F(FilesTest, PopulationLinesAreCoordinatesWithSixDigits) {
    save_population({{0, 500000}, {1048575, 1}, {123456, 7}, {1000000, 999999}},
                    path("generation_0"));
    EXPECT_EQ(read_file(path("generation_0")),
              "0\t50\n104.858\t0.0001\n12.3456\t0.0007\n100\t99.9999\n");
}

TEST_F(FilesTest, HistoryLinesUseGeneralNotation) {
    // The last two values cover both sides of the notation: 1234.5678 is cut to 1234.57, and
    // 0.0000015 is small enough to switch to an exponent.
    const double history[] = {0, 12.34567, -3.25, 1234.5678, 0.0000015};
    vektor_speichern(history, 5, path("avfitness"));
    EXPECT_EQ(read_file(path("avfitness")), "0\n12.3457\n-3.25\n1234.57\n1.5e-06\n");
}

TEST_F(FilesTest, ExistingFilesAreReplacedWhole) {
    // The former content is longer than the new one, 12 bytes against 6, so a writer that
    // overwrote without truncating would leave a visible tail.
    write_file(path("avfitness"), "1\n2\n3\n4\n5\n6\n");
    const double history[] = {7.5, 8};
    vektor_speichern(history, 2, path("avfitness"));
    EXPECT_EQ(read_file(path("avfitness")), "7.5\n8\n");

    write_file(path("generation_3"), "1\t2\n3\t4\n");
    // An empty population must still replace the file, leaving it present with no bytes rather
    // than deleting it or keeping the old lines.
    save_population({}, path("generation_3"));
    EXPECT_TRUE(path_exists(path("generation_3")));
    EXPECT_EQ(read_file(path("generation_3")), "");
}

TEST_F(FilesTest, FilesThatCannotBeOpenedAreSkippedQuietly) {
    const double history[] = {1, 2};
    vektor_speichern(history, 2, path("missing/avfitness"));
    save_population({{1, 2}}, path("missing/generation_0"));
    EXPECT_FALSE(path_exists(path("missing")));

    // Here the names exist but are directories. They must stay directories and stay empty, so
    // nothing may be dropped inside them either.
    std::filesystem::create_directory(path("generation_0"));
    std::filesystem::create_directory(path("avfitness"));
    save_population({{1, 2}}, path("generation_0"));
    vektor_speichern(history, 2, path("avfitness"));
    EXPECT_TRUE(std::filesystem::is_directory(path("generation_0")));
    EXPECT_TRUE(std::filesystem::is_empty(path("generation_0")));
    EXPECT_TRUE(std::filesystem::is_empty(path("avfitness")));
}

TEST_F(FilesTest, WriteErrorsAreIgnoredAndLeaveLaterFilesWhole) {
    const double history[] = {1, 2, 3};
    // On Linux /dev/full can be opened, but writes to it fail for lack of space, so this reaches
    // the error path after a successful open. The ordinary saves that follow show that no error
    // state carries over.
    vektor_speichern(history, 3, "/dev/full");
    save_population({{1, 2}, {3, 4}}, "/dev/full");
    vektor_speichern(history, 3, path("avfitness"));
    save_population({{1, 2}, {3, 4}}, path("generation_1"));
    EXPECT_EQ(read_file(path("avfitness")), "1\n2\n3\n");
    EXPECT_EQ(read_file(path("generation_1")), "0.0001\t0.0002\n0.0003\t0.0004\n");
}

// What the stream's default conversion prints for value.
std::string stream_text(std::ostringstream& stream, double value) {
    // Empties the text of the previous value; the stream itself is reused so that a loop over
    // every gene need not construct one each time.
    stream.str("");
    stream << value;
    return stream.str();
}

std::string converted_text(double value) {
    char text[32];
    // The result of format_number marks how much of the buffer belongs to the text, so no
    // terminating zero is relied on.
    return std::string(text, format_number(text, value));
}

TEST(NumberFormatTest, EveryCoordinateAsTheStreamPrintsIt) {
    std::ostringstream stream;
    for (int gene = 0; gene < (1 << kGeneBits); ++gene) {
        const double coordinate = gene / kGeneScale;
        // ASSERT stops at the first mismatch, since a systematic error would otherwise report a
        // failure for each gene.
        ASSERT_EQ(converted_text(coordinate), stream_text(stream, coordinate)) << "gene " << gene;
    }
}

// Rounding can change the notation: to six digits 999999.4 stays 999999, but 999999.5 becomes
// 1e+06.
TEST(NumberFormatTest, MeansAndFitnessAsTheStreamPrintsThem) {
    // Signs, the edges of fixed notation, values that round up into the next decade, halfway
    // ties that the binary value decides either way, and the extremes of a double.
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -19.5312,
                             50,
                             104.8575,
                             100.0015,
                             100.0025,
                             0.00005,
                             0.0001,
                             0.0000999999,
                             0.00009999995,
                             1.5e-06,
                             12.34567,
                             1234.5678,
                             -3.25,
                             999999.4,
                             999999.5,
                             99999.95,
                             123456.5,
                             1e6,
                             -1e6,
                             2.5e-05,
                             0.125,
                             1.0000005,
                             INT_MAX / kGeneScale,
                             INT_MIN / kGeneScale,
                             1e100,
                             -1e-100,
                             DBL_MAX,
                             DBL_MIN,
                             DBL_TRUE_MIN,
                             1.0 / 3};
    std::ostringstream stream;
    for (const double value : values) {
        EXPECT_EQ(converted_text(value), stream_text(stream, value)) << value;
    }
}

// Returns the permission bits without the file type, or -1 when stat fails, a value no real mode
// can equal. A symbolic link is followed to its target.
int mode_of(const std::string& path) {
    struct stat entry;
    return stat(path.c_str(), &entry) == 0 ? static_cast<int>(entry.st_mode & 07777) : -1;
}

TEST_F(FilesTest, NewFilesGetTheModeOfAnOrdinaryCreate) {
    const double history[] = {1};
    for (const mode_t mask : {022, 077, 002}) {
        // The mask belongs to the whole process, so it is put back right after the save and before
        // anything is checked. Mask 022 must give 0644, 077 must give 0600 and 002 must give 0664.
        const mode_t former = umask(mask);
        vektor_speichern(history, 1, path("avfitness"));
        umask(former);
        EXPECT_EQ(mode_of(path("avfitness")), 0666 & ~static_cast<int>(mask)) << mask;
        // Without the removal the next round would replace an existing file, which keeps its mode,
        // instead of creating one.
        std::filesystem::remove(path("avfitness"));
    }
}

TEST_F(FilesTest, ReplacedFilesKeepTheirMode) {
    write_file(path("generation_0"), "former\n");
    // 0640 differs from what a new file gets under the common mask 022, which is 0644, so a
    // replacement that merely created a file would show.
    chmod(path("generation_0").c_str(), 0640);
    save_population({{1, 2}}, path("generation_0"));
    EXPECT_EQ(read_file(path("generation_0")), "0.0001\t0.0002\n");
    EXPECT_EQ(mode_of(path("generation_0")), 0640);
    EXPECT_EQ(list_directory(directory_), std::vector<std::string>{"generation_0"});
}

TEST_F(FilesTest, FifosAndLinksAreLeftAlone) {
    // Opening a FIFO for writing would wait for a reader; a link is not followed.
    ASSERT_EQ(mkfifo(path("generation_0").c_str(), 0644), 0);
    write_file(path("target"), "former\n");
    // Writing through the link would change target, and replacing the link would turn avfitness
    // into a regular file; the checks below rule out both.
    std::filesystem::create_symlink(path("target"), path("avfitness"));
    const double history[] = {1, 2};
    save_population({{1, 2}}, path("generation_0"));
    vektor_speichern(history, 2, path("avfitness"));
    EXPECT_TRUE(std::filesystem::is_fifo(path("generation_0")));
    EXPECT_TRUE(std::filesystem::is_symlink(path("avfitness")));
    EXPECT_EQ(read_file(path("target")), "former\n");
    EXPECT_EQ(list_directory(directory_),
              (std::vector<std::string>{"avfitness", "generation_0", "target"}));
}

// Runs write with the size of any file limited to limit bytes, as prlimit --fsize does; the
// signal of a write beyond the limit is ignored, so that the write fails instead.
template <typename Write>
void with_file_size_limit(rlim_t limit, Write write) {
    rlimit former;
    getrlimit(RLIMIT_FSIZE, &former);
    rlimit limited = former;
    // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise the
    // soft one again without privileges.
    limited.rlim_cur = limit;
    // The signal must be ignored before the limit takes effect and regain its handler only after
    // the limit is lifted, because by default it ends the process.
    void (*former_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    write();
    setrlimit(RLIMIT_FSIZE, &former);
    std::signal(SIGXFSZ, former_handler);
}

TEST_F(FilesTest, FileTooLargeKeepsItsFormerContent) {
    // A size limit fails a write the way a full file system does.
    write_file(path("avfitness"), "former\n");
    // Each line "12.3457\n" has 8 bytes, so 100 lines make 800 bytes against a limit of 100. The
    // short history needs 4 bytes and must still succeed under the same limit.
    const std::vector<double> long_history(100, 12.3457);
    const double short_history[] = {1, 2};
    with_file_size_limit(100, [&] {
        vektor_speichern(long_history.data(), 100, path("avfitness"));
        vektor_speichern(short_history, 2, path("short"));
    });
    EXPECT_EQ(read_file(path("avfitness")), "former\n");
    EXPECT_EQ(read_file(path("short")), "1\n2\n");
    EXPECT_EQ(list_directory(directory_), (std::vector<std::string>{"avfitness", "short"}));
}

TEST_F(FilesTest, FilesOfWholeBlocksAndAcrossABlockEndAreWrittenWhole) {
    // Lines "1\n" end exactly at the end of one or of two blocks; lines "10\n" cross the
    // first block's end in the middle of a line.
    struct Case {
        double value;
        std::size_t lines;
        const char* line;
    };
    // With a block of 4096 bytes, for example, the last case has 1366 lines or 4098 bytes, and its
    // final line starts at byte 4095 and runs over the block's end.
    const Case cases[] = {{1, kDataBlockSize / 2, "1\n"},
                          {1, kDataBlockSize, "1\n"},
                          {10, kDataBlockSize / 3 + 1, "10\n"}};
    for (const Case& c : cases) {
        const std::vector<double> history(c.lines, c.value);
        vektor_speichern(history.data(), static_cast<int>(c.lines), path("avfitness"));
        std::string expected;
        for (std::size_t i = 0; i < c.lines; ++i) {
            expected += c.line;
        }
        EXPECT_EQ(read_file(path("avfitness")), expected) << c.lines << " lines " << c.line;
        EXPECT_EQ(list_directory(directory_), std::vector<std::string>{"avfitness"});
    }
}

TEST_F(FilesTest, WriteFailingAfterTheFirstBlockKeepsTheFormerContent) {
    // The first block reaches the temporary, the second does not fit under the limit.
    write_file(path("avfitness"), "former\n");
    const std::vector<double> history(kDataBlockSize, 1);  // two blocks of "1\n"
    // The limit lies at one and a half blocks, so the failure comes when part of the data is
    // already on disk. Writing straight into avfitness would have destroyed the former content by
    // then.
    with_file_size_limit(kDataBlockSize + kDataBlockSize / 2, [&] {
        vektor_speichern(history.data(), static_cast<int>(history.size()), path("avfitness"));
    });
    EXPECT_EQ(read_file(path("avfitness")), "former\n");
    EXPECT_EQ(list_directory(directory_), std::vector<std::string>{"avfitness"});
}

}  // namespace

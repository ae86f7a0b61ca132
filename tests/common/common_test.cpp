// The shared layer: the CSV dialect both ways, whole files read and written in one step, shell
// words, processes bound to their starter, the status of a signal, the folder for temporaries
// and the running program's folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "csv.h"
#include "process.h"
#include "program_runner.h"
#include "stopping.h"
#include "text.h"
#include "whole_file.h"

namespace {

Csv parsed_csv(const std::string& text) {
    Csv table;
    std::string error;
    EXPECT_TRUE(parse_csv(text, table, error)) << error;
    return table;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(ParseCsv, QuotedFieldsKeepCommasQuotesAndLineBreaks) {
    const Csv table = parsed_csv("name,note\n\"a,b\",\"say \"\"hi\"\"\"\nc,\"two\nlines\"\n");
    EXPECT_EQ(table.header, (std::vector<std::string>{"name", "note"}));
    EXPECT_EQ(table.rows, (Rows{{"a,b", "say \"hi\""}, {"c", "two\nlines"}}));
}

TEST(ParseCsv, EmptyCellsAnywhereInARow) {
    EXPECT_EQ(parsed_csv("a,b,c\n,,\n1,,\n,,3\n\"\",x,\n").rows,
              (Rows{{"", "", ""}, {"1", "", ""}, {"", "", "3"}, {"", "x", ""}}));
}

TEST(ParseCsv, LineEndsByteOrderMarkAndLastLine) {
    const Rows expected{{"1", "2"}, {"3", "4"}};
    EXPECT_EQ(parsed_csv("a,b\r\n1,2\r\n3,4\r\n").rows, expected);
    EXPECT_EQ(parsed_csv("a,b\n1,2\n3,4").rows, expected);
    const Csv with_mark = parsed_csv(
        "\xEF\xBB\xBF"
        "a,b\n1,2\n3,4\n");
    EXPECT_EQ(with_mark.header, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(with_mark.rows, expected);
}

TEST(ParseCsv, AHeaderOnlyGivesNoRows) {
    for (const char* text : {"runs,success rate\n", "runs,success rate"}) {
        const Csv table = parsed_csv(text);
        EXPECT_EQ(table.header, (std::vector<std::string>{"runs", "success rate"}));
        EXPECT_TRUE(table.rows.empty());
    }
}

TEST(ParseCsv, FaultsNameTheirLine) {
    const struct {
        const char *text, *error;
    } cases[] = {
        {"", "no header row"},
        {"\xEF\xBB\xBF", "no header row"},
        {"a,b\n1,\"open\n2,3\n", "line 2: a quote is not closed"},
        {"a,b\n\"1\"x,2\n", "line 2: text after a closing quote"},
        {"a,b\n1,2\n\"x\ny\",2,3\n", "line 3: 3 fields where the header has 2"},
        {"a,b\n1,2\n\n", "line 3: 1 fields where the header has 2"},
    };
    for (const auto& c : cases) {
        Csv table;
        std::string error;
        EXPECT_FALSE(parse_csv(c.text, table, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A line of commas is refused at the limit, header or row, however long it is, whereas a line
// of the most fields is read.
TEST(ParseCsv, ALineOfMoreThanTheMostFieldsIsRefused) {
    const std::string most(kMostCsvFields - 1, ',');
    const std::string refusal = " fields, the most a line may hold";
    const std::string beyond = std::to_string(kMostCsvFields) + refusal;
    const struct {
        std::string text, error;
    } cases[] = {
        {most + ",\n", "line 1: more than " + beyond},
        {most + ",", "line 1: more than " + beyond},
        {most + "\n" + most + ",\n", "line 2: more than " + beyond},
        {"a\n" + std::string(100000, ','), "line 2: more than " + beyond},
        {"a\n\"x\ny\"," + most, "line 2: more than " + beyond},
    };
    for (const auto& c : cases) {
        Csv table;
        std::string error;
        EXPECT_FALSE(parse_csv(c.text, table, error)) << c.text.size();
        EXPECT_EQ(error, c.error) << c.text.size();
    }
    for (const std::string& text : {most + "\n" + most + "\n", most + "\n" + most}) {
        const Csv table = parsed_csv(text);
        EXPECT_EQ(table.header.size(), kMostCsvFields);
        ASSERT_EQ(table.rows.size(), 1u);
        EXPECT_EQ(table.rows[0].size(), kMostCsvFields);
    }
}

TEST(CsvLine, QuotesOnlyWhatMustBeQuotedAndReadsBackAsWritten) {
    const std::vector<std::string> fields = {
        "o0-gaminimize-n50", "96% [90.16, 98.43]", "say \"hi\"", "", "two\nlines", "cr\r", "-45.1"};
    const std::string line = csv_line(fields);
    EXPECT_EQ(
        line,
        "o0-gaminimize-n50,\"96% [90.16, 98.43]\",\"say \"\"hi\"\"\",,\"two\nlines\",\"cr\r\","
        "-45.1\n");
    const Csv table = parsed_csv(line + line);
    EXPECT_EQ(table.header, fields);
    EXPECT_EQ(table.rows, Rows{fields});
    for (const std::string& field : fields) {
        EXPECT_EQ(csv_special_characters(field) > 0, csv_field(field) != field) << field;
    }
    EXPECT_EQ(csv_special_characters("a,\"b\"\r\n"), 5u);
    EXPECT_EQ(csv_special_characters(std::string(600, ',') + "x\n"), 601u);  // beyond a byte
}

TEST(ShellWords, QuotesOnlyWhatAShellWouldChange) {
    EXPECT_EQ(shell_words({"build/study/gaminimize-study", "--population", "50,100,200",
                           "--target=0.001", "--out", "study-a"}),
              "build/study/gaminimize-study --population 50,100,200 --target=0.001 --out study-a");
    EXPECT_EQ(shell_words({"--out", "my study", "", "it's", "a$b", "*", "~x", "new\nline"}),
              "--out 'my study' '' 'it'\\''s' 'a$b' '*' '~x' 'new\nline'");
}

TEST(ShellWords, AShellReadsTheWordsBackAsTheyWere) {
    const std::vector<std::string> words = {"a b", "", "it's", "$HOME", "`x`", "new\nline", "-n"};
    std::string output;
    EXPECT_EQ(capture_process({"sh", "-c", "printf '%s|' " + shell_words(words)}, output, false),
              0);
    EXPECT_EQ(output, join(words, "|") + "|");
}

TEST(Split, EveryFieldBetweenSeparatorsEmptyOnesIncluded) {
    EXPECT_EQ(split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
    EXPECT_EQ(split("", ','), std::vector<std::string>{""});
}

class WholeFileTest : public testing::Test {
  protected:
    void TearDown() override {
        remove_tree(folder_);
    }
    const std::string folder_ = make_temporary_directory();
};

TEST_F(WholeFileTest, ReplacesTheFileWholeWithTheModeOfANewFileAndLeavesNoTemporary) {
    const std::string path = folder_ + "/runs.csv";
    write_file(path, "old\n");
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(write_whole_file(path, "new,content\n"));
    ::umask(mask);
    EXPECT_EQ(read_file(path), "new,content\n");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(list_directory(folder_), std::vector<std::string>{"runs.csv"});
}

TEST_F(WholeFileTest, AFileThatCannotBeWrittenKeepsWhatWasThereAndLeavesNoTemporary) {
    make_directory_tree(folder_ + "/index.html/old");  // a folder in the file's place
    EXPECT_FALSE(write_whole_file(folder_ + "/index.html", "<html></html>"));
    EXPECT_EQ(list_directory(folder_), std::vector<std::string>{"index.html"});
    EXPECT_TRUE(path_exists(folder_ + "/index.html/old"));
    EXPECT_FALSE(write_whole_file(folder_ + "/missing/x", "x"));
}

TEST_F(WholeFileTest, ReadTextGivesTheWholeFileOrNothing) {
    const std::string bytes("line 1\n\0binary\xff\n", 16);
    write_file(folder_ + "/data", bytes);
    EXPECT_EQ(read_text(folder_ + "/data"), bytes);
    EXPECT_EQ(read_text(folder_ + "/missing"), "");
    EXPECT_EQ(read_text(folder_), "");  // a folder
}

TEST_F(WholeFileTest, AFileIsARegularFileOrALinkToOne) {
    write_file(folder_ + "/data", "x");
    std::filesystem::create_symlink(folder_ + "/data", folder_ + "/link");
    std::filesystem::create_symlink(folder_ + "/nowhere", folder_ + "/dangling");
    EXPECT_TRUE(is_file(folder_ + "/data"));
    EXPECT_TRUE(is_file(folder_ + "/link"));
    EXPECT_FALSE(is_file(folder_ + "/dangling"));
    EXPECT_FALSE(is_file(folder_));
    EXPECT_FALSE(is_file(folder_ + "/missing"));
}

// Lines of a few bytes each, passed on after every line: well past two pieces in all.
void make_numbered_lines(PiecewiseText& out) {
    for (int line = 0; line < 400000; ++line) {
        out.text += "line " + std::to_string(line) + "\n";
        pass_on(out);
    }
}

TEST_F(WholeFileTest, AFileMadeInPiecesHoldsTheWholeTextAndNoPieceIsHeldWhole) {
    const std::string whole = made_text(make_numbered_lines);
    ASSERT_GT(whole.size(), 2 * kPieceBytes);
    const std::string path = folder_ + "/targets.csv";
    write_file(path, "old\n");
    std::size_t most_held = 0;
    EXPECT_TRUE(write_made_file(path, [&](PiecewiseText& out) {
        make_numbered_lines(out);
        most_held = std::max(most_held, out.text.size());
    }));
    EXPECT_EQ(read_file(path), whole);
    EXPECT_LT(most_held, kPieceBytes);
    EXPECT_EQ(list_directory(folder_), std::vector<std::string>{"targets.csv"});
}

// A write that fails after the first pieces went out (the file size limit, its signal ignored)
// leaves the former file as it was, no temporary beside it, and says why.
TEST_F(WholeFileTest, AFileMadeInPiecesThatFailsHalfWayKeepsWhatWasThere) {
    const std::string path = folder_ + "/budgets.csv";
    write_file(path, "old\n");
    struct rlimit former {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &former), 0);
    const auto former_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = former;
    limited.rlim_cur = 3 * kPieceBytes / 2;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool still_in_pieces = false;
    const bool written = write_made_file(path, [&](PiecewiseText& out) {
        make_numbered_lines(out);
        still_in_pieces = out.text.size() < kPieceBytes;
    });
    const int error = errno;
    ::setrlimit(RLIMIT_FSIZE, &former);
    ::signal(SIGXFSZ, former_handler);
    EXPECT_TRUE(still_in_pieces);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(read_file(path), "old\n");
    EXPECT_EQ(list_directory(folder_), std::vector<std::string>{"budgets.csv"});
}

TEST_F(WholeFileTest, ATemporaryInProgressIsKnownByItsName) {
    FileInProgress file;
    ASSERT_TRUE(begin_file(folder_ + "/summary.csv", file));
    const std::vector<std::string> names = list_directory(folder_);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(is_temporary_name(names[0])) << names[0];
    EXPECT_FALSE(path_exists(folder_ + "/summary.csv"));
    abandon_file(file);
    EXPECT_TRUE(list_directory(folder_).empty());
    for (const char* name :
         {"summary.csv", ".lock", ".work-abc123", "runs.csv.tmp", ".tmp-abcdef"}) {
        EXPECT_FALSE(is_temporary_name(name)) << name;
    }
}

TEST(ProcessStatus, ASignalEndsAProcessWith128PlusTheSignal) {
    EXPECT_EQ(status_of_signal(15), 143);
    EXPECT_EQ(run_process({"sh", "-c", "kill -TERM $$"}), 143);
    EXPECT_EQ(run_process({"sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(run_process({"/nonexistent/command"}), 127);
}

// A process that a child of the test started, and that child then killed: the pid of what it
// started, bound to it or not.
pid_t started_by_a_killed_parent(int parent_death_signal) {
    int ends[2];
    if (pipe(ends) != 0) {
        return -1;
    }
    const pid_t parent = fork();
    if (parent == 0) {
        SpawnOptions options;
        options.parent_death_signal = parent_death_signal;
        const pid_t child = spawn_process({"sleep", "60"}, options);
        if (write(ends[1], &child, sizeof child) != sizeof child) {
            _exit(1);
        }
        pause();
        _exit(0);
    }
    pid_t child = -1;
    if (read(ends[0], &child, sizeof child) != sizeof child) {
        child = -1;
    }
    close(ends[0]);
    close(ends[1]);
    kill(parent, SIGKILL);
    waitpid(parent, nullptr, 0);
    return child;
}

bool ends_within(pid_t process, int milliseconds) {
    for (int wait = 0; wait < milliseconds / 10; ++wait) {
        if (process_has_ended(process)) {
            return true;
        }
        usleep(10000);
    }
    return false;
}

TEST(SpawnProcess, AChildEndsWithTheProcessThatStartedItUnlessToldOtherwise) {
    const pid_t bound = started_by_a_killed_parent(SIGKILL);
    ASSERT_GT(bound, 1);
    EXPECT_TRUE(ends_within(bound, 10000));
    const pid_t free = started_by_a_killed_parent(0);
    ASSERT_GT(free, 1);
    EXPECT_FALSE(ends_within(free, 200));
    kill(free, SIGKILL);
}

TEST(SpawnProcess, TheChildTakesItsEnvironmentAndSigpipeAtItsDefault) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    SpawnOptions options;
    options.output = ends[1];
    options.environment = environment_with({"GAMINIMIZE_TEST=set", "HOME=/nowhere"});
    const pid_t shell = spawn_process(
        {"sh", "-c", "echo \"$GAMINIMIZE_TEST $HOME\"; env | grep -c ^HOME="}, options);
    close(ends[1]);
    EXPECT_EQ(read_to_end(ends[0]), "set /nowhere\n1\n");
    close(ends[0]);
    EXPECT_EQ(wait_process(shell), 0);
    // Ignored here, the child gets SIGPIPE again when its reader has gone.
    const auto former = signal(SIGPIPE, SIG_IGN);
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    close(ends[0]);
    SpawnOptions writer;
    writer.output = ends[1];
    EXPECT_EQ(run_process({"yes"}, writer), status_of_signal(SIGPIPE));
    close(ends[1]);
    signal(SIGPIPE, former);
}

// Each child gets SIGTERM first, so that it can remove what it made, and SIGKILL only when it
// has not ended after the grace.
TEST_F(WholeFileTest, EveryDescendantIsAskedToEndThenKilled) {
    const std::string made = folder_ + "/made";
    // Each shell marks that its trap is set.
    const pid_t tidy = spawn_process({"sh", "-c",
                                      "trap 'touch \"$0\"; exit 0' TERM; : >\"$1\"; while :; do "
                                      "sleep 0.01; done",
                                      made, folder_ + "/tidy"});
    const pid_t stubborn =
        spawn_process({"sh", "-c", "trap '' TERM; : >\"$0\"; while :; do sleep 0.01; done",
                       folder_ + "/stubborn"});
    while (!path_exists(folder_ + "/tidy") || !path_exists(folder_ + "/stubborn")) {
        usleep(1000);
    }
    std::vector<pid_t> ended = end_every_descendant();
    std::sort(ended.begin(), ended.end());
    EXPECT_TRUE(std::binary_search(ended.begin(), ended.end(), tidy));
    EXPECT_TRUE(std::binary_search(ended.begin(), ended.end(), stubborn));
    EXPECT_TRUE(path_exists(made));
    EXPECT_TRUE(process_has_ended(tidy));
    EXPECT_TRUE(process_has_ended(stubborn));
}

TEST(ProcessHasEnded, ForAProcessGoneOrAZombieThatWaitsToBeReaped) {
    EXPECT_FALSE(process_has_ended(getpid()));
    const pid_t zombie = fork();
    if (zombie == 0) {
        _exit(0);
    }
    EXPECT_TRUE(ends_within(zombie, 10000));  // not yet reaped
    waitpid(zombie, nullptr, 0);
    EXPECT_TRUE(process_has_ended(zombie));
}

TEST(TemporaryFolder, IsTmpdirWhenSetElseTmp) {
    const char* former = getenv("TMPDIR");
    const std::string kept = former != nullptr ? former : "";
    const struct {
        const char* tmpdir;  // null: unset
        const char* folder;
    } cases[] = {{nullptr, "/tmp"},
                 {"", "/tmp"},
                 {"/scratch", "/scratch"},
                 {"/scratch//", "/scratch"},
                 {"/", "/"}};
    for (const auto& c : cases) {
        if (c.tmpdir == nullptr) {
            unsetenv("TMPDIR");
        } else {
            setenv("TMPDIR", c.tmpdir, 1);
        }
        EXPECT_EQ(temporary_folder(), c.folder) << (c.tmpdir ? c.tmpdir : "unset");
    }
    if (former != nullptr) {
        setenv("TMPDIR", kept.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST(ProgramFolder, IsTheFolderThatHoldsTheRunningProgram) {
    const std::string folder = program_folder();
    EXPECT_EQ(folder.front(), '/');
    EXPECT_TRUE(path_exists(folder + "/common_tests")) << folder;
}

}  // namespace

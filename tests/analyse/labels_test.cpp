// Labels are data everywhere: an objective's label with line ends, '=', quotes, control
// characters or 10,000 characters goes through gaminimize-analyse into every file, picture and
// page, each shows it literally (the CSV files as it is, summary.txt and what is printed as a
// terminal shows it, the pictures so and XML-escaped, the page HTML-escaped), and nothing else
// changes; so does a study folder's name through gaminimize-study.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "csv.h"
#include "page.h"
#include "program_runner.h"
#include "scratch_folder.h"
#include "study_commands.h"
#include "terminal_text.h"

namespace fs = std::filesystem;

namespace {

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Text as gnuplot writes it into an SVG.
std::string svg_text(const std::string& text) {
    return replaced(replaced(text, "&", "&amp;"), "<", "&lt;");
}

// Two settings of the objective LABEL and one of "zridge", each of two seeds. The settings are
// listed by their objectives' labels, and "zridge" comes after every label tried, so that each
// keeps the place that the plain label has.
std::string table_of(const std::string& label) {
    std::vector<std::vector<std::string>> rows = {
        {"setting", "objective", "program", "seed", "evaluations", "best_so_far", "known_minimum"}};
    for (const auto& [setting, objective] :
         {std::pair<std::string, std::string>{"a", label}, {"b", label}, {"c", "zridge"}}) {
        for (const std::string seed : {"s1", "s2"}) {
            const std::string last = setting == "a" ? "0.5" : seed == "s1" ? "0.0002" : "2";
            rows.push_back({setting, objective, "cma", seed, "10", "3", "0"});
            rows.push_back({setting, objective, "cma", seed, "20", last, "0"});
        }
    }
    std::string text;
    for (const auto& row : rows) {
        text += csv_line(row);
    }
    return text;
}

const std::vector<std::string>& hostile_labels() {
    static const std::vector<std::string> labels = {
        "x\ny",
        "x\ntitles=HACKED1 HACKED2",
        "x\r\nname=o9 evil\nfiles=a.png\n",
        "a=b; \"c\" 'd' <e>&f `g` $(h)",
        "\x1b]0;owned\x07\x1b[2J\xc2\x9b\tx",
        std::string(10000, 'L') + "=\n",
    };
    return labels;
}

class LabelsTest : public testing::Test {
  protected:
    // The analysis of the table whose objective is LABEL, with its standard output, read from
    // one path so that the page names the same table.
    std::map<std::string, std::string> analysed(const std::string& label, const std::string& out,
                                                std::string& printed) {
        write_file(folder_ + "/table.csv", table_of(label));
        const CommandRun run = run_command(ANALYSE_PATH, {folder_ + "/table.csv", "--out", out});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        printed = run.out;
        return files_in(out);
    }
    const ScratchFolder scratch_;
    const std::string folder_ = scratch_.path;
};

TEST_F(LabelsTest, ALabelReachesEveryFilePictureAndPageOfAnAnalysisLiterallyAndAlone) {
    const std::string plain = "sphere";
    std::string printed_plain;
    const auto expected = analysed(plain, folder_ + "/plain", printed_plain);
    ASSERT_GT(expected.count("pictures/median-o0-cma.svg"), 0u);
    int number = 0;
    for (const std::string& label : hostile_labels()) {
        SCOPED_TRACE(terminal_text(label.substr(0, 40)));
        std::string printed;
        const auto files = analysed(label, folder_ + "/" + std::to_string(++number), printed);
        ASSERT_EQ(files.size(), expected.size());
        const std::string shown = terminal_text(label);
        EXPECT_EQ(replaced(printed, shown, plain), printed_plain);
        for (const auto& [name, text] : files) {
            SCOPED_TRACE(name);
            ASSERT_EQ(expected.count(name), 1u);
            const std::string& plain_text = expected.at(name);
            const std::string extension = fs::path(name).extension().string();
            if (extension == ".csv") {
                // As it is, each value a field of its own.
                Csv read;
                Csv read_plain;
                std::string error;
                ASSERT_TRUE(parse_csv(text, read, error)) << error;
                ASSERT_TRUE(parse_csv(plain_text, read_plain, error)) << error;
                for (auto& row : read.rows) {
                    for (std::string& cell : row) {
                        cell = replaced(cell, label, plain);
                    }
                }
                EXPECT_EQ(read.header, read_plain.header);
                EXPECT_EQ(read.rows, read_plain.rows);
            } else if (name == "summary.txt") {
                EXPECT_EQ(replaced(text, shown, plain), plain_text);
                EXPECT_NE(text.find(shown), std::string::npos);
            } else if (extension == ".svg") {
                EXPECT_EQ(replaced(text, svg_text(shown), plain), plain_text);
            } else if (name == "index.html") {
                // The page writes a table's cells breakable, the rest plain.
                const std::string page = replaced(replaced(text, escape_breakable(label), plain),
                                                  escape_html(label), plain);
                EXPECT_EQ(page, plain_text);
                EXPECT_NE(text.find(escape_html(label)), std::string::npos);
            } else if (name == ".lock") {
                EXPECT_EQ(text, plain_text);
            } else {
                EXPECT_EQ(extension, ".png");
                EXPECT_EQ(text.substr(0, 8), "\x89PNG\r\n\x1a\n");
            }
        }
        // The objective's pictures show the label: a caption per picture of its group.
        const std::string median = files.at("pictures/median-o0-cma.svg");
        EXPECT_NE(median.find(svg_text("objective " + shown + ", cma")), std::string::npos);
    }
}

// A study folder's name, whatever it holds, is only a name: the study's files are those of a
// folder of a plain name, and its page shows the name.
TEST_F(LabelsTest, AStudyFoldersNameIsOnlyAName) {
    const std::vector<std::string> options = {"--objective", "1", "--population",  "5",
                                              "--children",  "2", "--generations", "2",
                                              "--runs",      "3", "--out"};
    ASSERT_EQ(run_study(with(options, {folder_ + "/plain"})).status, 0);
    auto expected = result_files(folder_ + "/plain");
    for (const std::string& name : std::vector<std::string>{
             "x\ny", "x\ntitles=HACKED1 HACKED2", "a=b; \"c\" 'd' <e>&f `g` $(h)",
             "\x1b]0;owned\x07\x1b[2J\xc2\x9b\tx", std::string(200, 'L') + "=\n"}) {
        SCOPED_TRACE(terminal_text(name.substr(0, 40)));
        const std::string out = folder_ + "/" + name;
        const CommandRun run = run_study(with(options, {out}));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(result_files(out), expected);
        EXPECT_NE(read_file(out + "/index.html").find("gaminimize study: " + escape_html(name)),
                  std::string::npos);
    }
}

}  // namespace

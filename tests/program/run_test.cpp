// Whole-program runs with a fixed clock, checked from the report and the data files alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "operators.h"
#include "reference_model.h"
#include "run_directory.h"

namespace {

// One cycle of the report. The numbers stay text so that they can be compared with the files digit
// by digit.
struct Cycle {
    int number = 0;
    std::string mean, x, y, best;
};

// The report after the dialogue: four lines per cycle in their exact layout.
std::vector<Cycle> parse_report(const std::string& out) {
    // A missing start line is recorded as a failure and gives an empty list, so callers that index
    // the cycles must first assert how many there are.
    std::vector<Cycle> cycles;
    const std::size_t start = out.find(kStart);
    if (start == std::string::npos) {
        ADD_FAILURE() << "no start line in: " << out;
        return cycles;
    }
    const std::string report = out.substr(start + kStart.size());
    EXPECT_TRUE(report.empty() || report.back() == '\n');
    const std::vector<std::string> lines = split_lines(report);
    EXPECT_EQ(lines.size() % 4, 0u) << report;
    // The bound leaves out an incomplete last cycle, which the check of the line count has already
    // reported.
    for (std::size_t i = 0; i + 3 < lines.size(); i += 4) {
        const std::string header = "Erzeuge Generation No. ";
        const std::string mean = "   Durchschnittliche Fitness: ";
        const std::string best = "   Bestes Individuum:          ( ";
        const std::string fitness = "      Dessen Fitness:         ";
        Cycle cycle;
        EXPECT_EQ(lines[i].substr(0, header.size()), header);
        EXPECT_EQ(lines[i].substr(lines[i].size() - 3), "...");
        // atoi stops at the dots after the number.
        cycle.number = std::atoi(lines[i].c_str() + header.size());
        EXPECT_EQ(lines[i + 1].substr(0, mean.size()), mean);
        cycle.mean = lines[i + 1].substr(mean.size());
        EXPECT_EQ(lines[i + 2].substr(0, best.size()), best);
        const std::string point = lines[i + 2].substr(best.size());
        const std::size_t comma = point.find(", ");
        EXPECT_EQ(point.back(), ')');
        cycle.x = point.substr(0, comma);
        // Skips the comma and space and drops the closing bracket: in "12.5, 3)" the comma is at 4
        // and the size is 8, so one character is taken from position 6.
        cycle.y = point.substr(comma + 2, point.size() - comma - 3);
        EXPECT_EQ(lines[i + 3].substr(0, fitness.size()), fitness);
        cycle.best = lines[i + 3].substr(fitness.size());
        cycles.push_back(cycle);
    }
    return cycles;
}

// A line of a population file, as printed and as the genes recovered from it. The texts are for
// comparing with the report, the genes for recomputing the fitness.
struct Point {
    std::string x_text, y_text;
    int x_gene, y_gene;
    bool exact;  // coordinates of 100 and more are rounded to three decimals
};

std::vector<Point> parse_population(const std::string& content) {
    std::vector<Point> points;
    for (const std::string& line : split_lines(content)) {
        const std::size_t tab = line.find('\t');
        Point p{line.substr(0, tab), line.substr(tab + 1), 0, 0, true};
        const double x = std::stod(p.x_text), y = std::stod(p.y_text);
        // Rounded, not cut off: the parsed decimal times 10000 can fall just below the whole
        // number, and a plain cast would then give the gene below.
        p.x_gene = static_cast<int>(std::lround(x * 10000));
        p.y_gene = static_cast<int>(std::lround(y * 10000));
        // Six significant digits leave four decimals only below 100. Gene 1000001 prints as 100,
        // just like gene 1000000, so 100 itself cannot count as exact.
        p.exact = x < 100 && y < 100;
        points.push_back(p);
    }
    return points;
}

// The mean as the report forms it: each fitness divided by 10000, summed in order.
double mean_of(const std::vector<int>& fitness) {
    double sum = 0;
    for (int f : fitness) {
        // Dividing the finished total instead could round differently and change the last printed
        // digit.
        sum += f / 10000.0;
    }
    return sum / static_cast<double>(fitness.size());
}

// Starts a program under the fixture's options_ and reads back what it wrote. Tests that leave
// options_.fixed_time alone run under the same clock, so the same input can be run twice and
// compared.
class RunTest : public RunDirectoryTest {
  protected:
    // Each run must end with status 0 and an empty error stream. These checks do not stop the
    // test, so the output is returned even after a failure.
    ProgramRun run(const std::string& input, const char* program = GAMINIMIZE_PATH) {
        const ProgramRun result = run_program_with_input(program, input, options_);
        EXPECT_EQ(result.exit_status, 0) << input << result.err;
        EXPECT_EQ(result.err, "");
        return result;
    }
    std::string data(const std::string& name) const {
        return read_file(data_path(name));
    }
    // G cycles leave G + 2 files: the averages and the populations 0 to G. The names are sorted as
    // text, which puts generation_10 before generation_2, because the lists are compared in order.
    static std::vector<std::string> expected_files(int generations) {
        std::vector<std::string> names = {"avfitness"};
        for (int g = 0; g <= generations; ++g) {
            names.push_back("generation_" + std::to_string(g));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Objective 1 with N = 7, M = 3 and G = 0: the report must end at the start line and the history
// must be empty, as no mean is formed.
TEST_F(RunTest, NoGenerationsWritesTheInitialPopulationOnly) {
    const ProgramRun result = run("1 7 3 0\n");
    EXPECT_TRUE(parse_report(result.out).empty());
    EXPECT_EQ(result.out.substr(result.out.size() - kStart.size()), kStart);
    EXPECT_EQ(data_files(), expected_files(0));
    EXPECT_EQ(data("avfitness"), "");

    // The first 280 draws after seeding with the clock, and nothing drawn before them.
    std::srand(static_cast<unsigned>(options_.fixed_time));
    // Seven members with two genes of 20 bits each make the 280 draws. erzeuge_individuum runs
    // here in the test's own process, so members must be created in file order to meet the same
    // draws.
    std::ostringstream expected;
    for (int i = 0; i < 7; ++i) {
        int genes[2];
        erzeuge_individuum(genes);
        expected << genes[0] / 10000.0 << '\t' << genes[1] / 10000.0 << '\n';
    }
    EXPECT_EQ(data("generation_0"), expected.str());
}

// The survivors of the only cycle are written as generation_0 and again at the end as
// generation_1, so both files must be equal.
TEST_F(RunTest, OneGeneration) {
    const ProgramRun result = run("0 20 10 1\n");
    const std::vector<Cycle> cycles = parse_report(result.out);
    ASSERT_EQ(cycles.size(), 1u);
    EXPECT_EQ(cycles[0].number, 1);
    EXPECT_EQ(data_files(), expected_files(1));
    EXPECT_EQ(data("generation_0"), data("generation_1"));
    EXPECT_EQ(data("avfitness"), cycles[0].mean + "\n");
}

// The presets, every objective in both programs, checked cycle by cycle against the files:
// the best point, its fitness, the order and the mean recomputed from each population file.
TEST_F(RunTest, PresetRunsAgreeWithTheirFiles) {
    struct Program {
        const char* path;
        double x_root;
    };
    for (const Program program : {Program{GAMINIMIZE_PATH, 25}, {GAMINIMIZE_ASYM_PATH, 25.001}}) {
        for (int objective = 0; objective < 3; ++objective) {
            // Only the objective is answered. The blank lines hold no numbers, so the presets
            // apply, seen below as 40 cycles of 200 members.
            const ProgramRun result = run(std::to_string(objective) + "\n\n\n\n", program.path);
            const std::vector<Cycle> cycles = parse_report(result.out);
            ASSERT_EQ(cycles.size(), 40u);
            // Counts the cycles whose mean could be recomputed, so that the test cannot pass by
            // skipping nearly all of them.
            int means_checked = 0;
            EXPECT_EQ(data_files(), expected_files(40));
            EXPECT_EQ(data("generation_39"), data("generation_40"));
            const std::vector<std::string> history = split_lines(data("avfitness"));
            ASSERT_EQ(history.size(), 40u);
            for (int g = 0; g < 40; ++g) {
                SCOPED_TRACE(std::string(program.path) + " objective " + std::to_string(objective) +
                             " generation " + std::to_string(g));
                EXPECT_EQ(cycles[g].number, g + 1);
                EXPECT_EQ(history[g], cycles[g].mean);
                const std::vector<Point> points =
                    parse_population(data("generation_" + std::to_string(g)));
                ASSERT_EQ(points.size(), 200u);
                // Survivors are written in order of fitness, so the best point is the first line.
                EXPECT_EQ(cycles[g].x, points[0].x_text);
                EXPECT_EQ(cycles[g].y, points[0].y_text);
                std::vector<int> fitness;
                for (const Point& p : points) {
                    fitness.push_back(
                        reference_fitness(objective, program.x_root, p.x_gene, p.y_gene));
                }
                // A rounded coordinate may stand for a neighbouring gene with another fitness, so
                // such points are left out here and in the order check.
                if (points[0].exact) {
                    EXPECT_EQ(cycles[g].best, stream_text(fitness[0] / 10000.0));
                }
                // Only neighbours are compared, and both must be exact. The message counts lines
                // from 1, so index i is line i + 1.
                for (std::size_t i = 1; i < points.size(); ++i) {
                    if (points[i - 1].exact && points[i].exact) {
                        EXPECT_LE(fitness[i - 1], fitness[i]) << "line " << i + 1;
                    }
                }
                const bool all_exact = std::all_of(points.begin(), points.end(),
                                                   [](const Point& p) { return p.exact; });
                // One rounded member is enough to shift the sum, so the mean needs the whole
                // population to be exact.
                if (all_exact) {
                    EXPECT_EQ(cycles[g].mean, stream_text(mean_of(fitness)));
                    ++means_checked;
                }
            }
            // Rounded coordinates hide their genes; the populations soon lie below 100.
            EXPECT_GE(means_checked, 30) << program.path << " objective " << objective;
        }
    }
}

// With N = 1 the mean is one fitness divided by 1, so both must print alike, with five children
// per cycle or with none.
TEST_F(RunTest, SingleMemberPrintsMeanEqualToBest) {
    for (const char* input : {"0 1 5 30\n", "1 1 0 30\n"}) {
        const std::vector<Cycle> cycles = parse_report(run(input).out);
        ASSERT_EQ(cycles.size(), 30u);
        for (const Cycle& cycle : cycles) {
            EXPECT_EQ(cycle.mean, cycle.best) << input << " generation " << cycle.number;
        }
    }
}

// N = 0 is run only with G = 0: a cycle would have no best member to print and no count to divide
// by.
TEST_F(RunTest, EmptyPopulationWithoutGenerationsWritesEmptyFiles) {
    run("2 0 5 0\n");
    EXPECT_EQ(data_files(), expected_files(0));
    EXPECT_EQ(data("generation_0"), "");
    EXPECT_EQ(data("avfitness"), "");
}

TEST_F(RunTest, SameClockAndAnswersReproduceTheRun) {
    // The report joins the files in one map, so a single comparison covers all that a run
    // produces.
    auto run_and_take = [this](long long clock) {
        options_.fixed_time = clock;
        const std::string report = run("0 30 10 8\n").out;
        std::map<std::string, std::string> files = take_data_files();
        files["report"] = report;
        return files;
    };
    const auto first = run_and_take(1766275200);
    EXPECT_EQ(first, run_and_take(1766275200));
    EXPECT_NE(first.at("report"), run_and_take(1766275201).at("report"));
    EXPECT_NE(first.at("generation_8"), run_and_take(42).at("generation_8"));
}

// Without the directory the program must still succeed, which run checks, print the same report
// and not create the directory again.
TEST_F(RunTest, MissingDataDirectoryChangesOnlyTheFiles) {
    const std::string report = run("0 30 10 5\n").out;
    remove_tree(directory_ + "/plots");
    EXPECT_EQ(run("0 30 10 5\n").out, report);
    EXPECT_TRUE(list_directory(directory_).empty());
}

// The old contents are made two and three times as long, so a program that overwrote without
// truncating would leave a tail behind. The same clock and answers make the new contents
// predictable.
TEST_F(RunTest, LongerExistingFilesAreReplacedWhole) {
    run("0 30 10 5\n");
    const std::string population = data("generation_5"), history = data("avfitness");
    write_file(data_path("generation_5"), population + population);
    write_file(data_path("avfitness"), history + history + history);
    run("0 30 10 5\n");
    EXPECT_EQ(data("generation_5"), population);
    EXPECT_EQ(data("avfitness"), history);
}

// The programs differ in the root x_root, which enters objective 2 alone; under one clock the
// other objectives must give identical reports.
TEST_F(RunTest, TheTwoProgramsDifferInObjectiveTwoOnly) {
    for (int objective = 0; objective < 3; ++objective) {
        const std::string input = std::to_string(objective) + " 50 20 10\n";
        const std::string symmetric = run(input, GAMINIMIZE_PATH).out;
        const std::string asymmetric = run(input, GAMINIMIZE_ASYM_PATH).out;
        if (objective == 2) {
            EXPECT_NE(symmetric, asymmetric);
        } else {
            EXPECT_EQ(symmetric, asymmetric) << "objective " << objective;
        }
    }
}

}  // namespace

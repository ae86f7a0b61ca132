#include "page_arguments.h"

#include <filesystem>

#include "result_tables.h"
#include "text.h"
#include "texts.h"

namespace fs = std::filesystem;

std::vector<std::string> verdict_arguments() {
    return {"--verdict", "The best settings and those not distinguishable from them=" +
                             std::string(kVerdictsFile)};
}

std::vector<std::string> answer_arguments() {
    return {"--compact-table", "The answer: success, ERT and the comparison with the best=" +
                                   std::string(kConclusionsFile)};
}

std::vector<std::string> judgement_arguments(const std::string& target_text,
                                             const std::string& judging) {
    return {"--fact",
            "Success=best-so-far " + success_phrase(target_text, judging) +
                " (rates with their 95% Wilson interval)",
            "--fact",
            "ERT=evaluations of all runs, each to its first success or its end, per success (95% "
            "interval: the corners of a 97.5% Wilson interval of the success rate and a 97.5% "
            "bootstrap interval of the mean evaluations of a success)",
            "--fact",
            "Against the best=the runs ranked within each seed; the best has the lowest sum of "
            "ranks of its objective and program; p: step-down permutation test of the largest "
            "difference within seeds, each setting judged after those further from the best are "
            "set aside, so that groups in which nothing differs show any worse in at most 5% of "
            "cases; worse where p < 0.05; the best wins: the share of pairs of runs in which the "
            "best's run is better (A12, 95% interval: Wilson's, of the pairs' effective number) "
            "and the size of that effect in Vargha and Delaney's words (negligible, small, medium, "
            "large); runs unpaired: where the settings of a group do not share their seeds, every "
            "run is ranked among all of the group's, the best has the lowest mean rank, and the "
            "runs are rearranged across the settings in place of within seeds",
            "--fact",
            "Next to the best=the interval of the best wins is that of a pair "
            "named in advance, and the best is the one whose runs came out best, so the others "
            "lean its way: of 12 settings that do not differ, at 30 runs 10% of the others "
            "have an interval wholly above 50%; p says whether a difference is shown, the "
            "interval how large it may be"};
}

std::vector<std::string> robustness_table_arguments(std::size_t objectives, std::size_t settings) {
    if (objectives < 2 || settings / objectives > kMostSettingsShownWhole) {
        return {};
    }
    const std::string which = objectives == 2 ? "both objectives"
                              : objectives == 3
                                  ? "all three objectives"
                                  : "all " + std::to_string(objectives) + " objectives";
    return {"--compact-table",
            "Robust on " + which +
                ": each N, M, G ranked per objective by the area under its ECDF over the ladder "
                "of targets; against the best mean rank by the step-down permutation test of the "
                "largest difference, the objectives as blocks=" +
                std::string(kRobustFile)};
}

namespace {

// The heading of the page's pictures that the job draws: those of an objective and program
// together, the heat maps together, the race's together, each setting's own together.
std::string picture_heading(const PictureJob& job) {
    if (job.script == "convergence.gp") {
        return "Each setting's convergence";
    }
    if (job.script == "success.gp") {
        return "Success rate over N and M";
    }
    if (job.script == "race.gp") {
        return "The race, round by round";
    }
    for (const PictureValue& value : job.values) {
        if (value.name == "caption") {
            return "Pictures of " + value.value;
        }
    }
    return "Pictures";
}

}  // namespace

std::vector<std::string> picture_arguments(const std::vector<PictureJob>& jobs, bool many,
                                           std::vector<std::string>& own_pictures) {
    std::vector<std::string> arguments;
    std::string heading;
    for (const PictureJob& job : jobs) {
        const bool own = job.script == "convergence.gp";
        if (!(own && many) && picture_heading(job) != heading) {
            heading = picture_heading(job);
            arguments.insert(arguments.end(), {"--pictures", heading});
        }
        for (const std::string& file : job.files) {
            if (fs::path(file).extension() == ".svg") {
                if (own && many) {
                    own_pictures.push_back(folder_path(kPicturesFolder, file));
                } else {
                    arguments.insert(arguments.end(),
                                     {"--picture", folder_path(kPicturesFolder, file)});
                }
            }
        }
    }
    return arguments;
}

std::vector<std::string> program_arguments() {
    return {"--compact-table",
            "The programs of each objective, each at its best setting, against the best "
            "program=" +
                std::string(kProgramsFile),
            "--compact-table",
            "Every pair of programs across the objectives they all ran (p: the share of "
            "rearrangements of their ranks within each objective whose largest difference of "
            "rank sums reaches theirs)=" +
                std::string(kProgramPairsFile)};
}

std::vector<std::string> link_arguments(const std::vector<std::string>& own_files, bool pictures,
                                        const std::vector<std::string>& own_pictures) {
    std::vector<std::string> arguments;
    for (std::string_view file : {kSummaryFile, kConclusionsFile, kVerdictsFile, kSummaryTextFile,
                                  kTargetsFile, kBudgetsFile, kRobustnessFile}) {
        arguments.insert(arguments.end(), {"--link", std::string(file)});
    }
    for (const std::string& file : own_files) {
        arguments.insert(arguments.end(), {"--link", file});
    }
    if (pictures) {
        arguments.insert(arguments.end(), {"--link", std::string(kPicturesFolder)});
    }
    for (const std::string& picture : own_pictures) {
        arguments.insert(arguments.end(), {"--link", picture});
    }
    return arguments;
}

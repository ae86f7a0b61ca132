#include "study_page.h"

#include <filesystem>

#include "description.h"
#include "folder.h"
#include "front.h"
#include "generation_tables.h"
#include "gnuplot.h"
#include "page_arguments.h"
#include "pictures.h"
#include "process.h"
#include "race_file.h"
#include "result_tables.h"
#include "text.h"
#include "whole_file.h"

namespace fs = std::filesystem;

// The pictures of the summarised study, as its summariser planned them.
std::vector<PictureJob> study_pictures(const Study& study) {
    const std::string path = folder_path(study.out, kPicturePlanFile);
    std::vector<PictureJob> jobs;
    std::string error;
    if (!parse_picture_plan(read_text(path), jobs, error)) {
        fail(path + ": " + error);
    }
    return jobs;
}

void draw_pictures(const Study& study, const std::vector<PictureJob>& pictures) {
    if (pictures.empty()) {
        return;
    }
    const std::string error = draw_picture_jobs(
        pictures, {study.tools.gnuplot_scripts, study.tools.shared_gnuplot_scripts},
        study.work + "/plot-data", study.out + "/" + std::string(kPicturesFolder),
        study.work + "/gnuplot.log");
    if (!error.empty()) {
        fail(error);
    }
}

namespace {

std::string folder_name(const std::string& out) {
    std::error_code error;
    const fs::path canonical = fs::canonical(fs::path(out), error);
    return error ? fs::path(out).filename().string() : canonical.filename().string();
}

}  // namespace

// index.html: the whole study on one page, the answer first.
void write_page(const Study& study, const std::vector<std::string>& arguments,
                const std::vector<PictureJob>& pictures) {
    const StudyOptions& options = study.options;
    const bool many = study.settings.size() > kMostSettingsShownWhole;
    std::vector<std::string> page = {study.tools.page_writer, "--out=" + study.out, "--title",
                                     "gaminimize study: " + folder_name(study.out)};
    const std::vector<std::string> verdict = verdict_arguments();
    page.insert(page.end(), verdict.begin(), verdict.end());
    for (const std::string& word : arguments) {
        page.insert(page.end(), {"--command", word});
    }
    page.insert(page.end(),
                {"--fact", "Started=" + study.started, "--fact",
                 "Finished=" + described(folder_path(study.out, kStudyTextFile), "finished"),
                 "--fact", "Host=" + host_name()});
    for (const std::string& program : options.programs) {
        page.insert(page.end(),
                    {"--fact", "Program " + program + "=" + study.tools.programs.at(program)});
    }
    page.insert(page.end(), {
                                "--fact",
                                "Runs per setting=" + std::string(options.race ? "up to " : "") +
                                    std::to_string(options.runs) + ", seeds " +
                                    std::to_string(options.first_seed) + " to " +
                                    std::to_string(last_seed(options)),
                            });
    if (options.race) {
        page.insert(page.end(),
                    {"--fact", "Race=a first round of " + std::to_string(options.race_first) +
                                   " seeds, then " + std::to_string(options.race_step) +
                                   " a round; each setting's rounds and the round it left in: " +
                                   std::string(kRaceFile)});
    }
    const std::vector<std::string> judged = judgement_arguments(options.target_text, "");
    page.insert(page.end(), judged.begin(), judged.end());
    if (!many) {
        const std::vector<std::string> answer = answer_arguments();
        page.insert(page.end(), answer.begin(), answer.end());
    }
    const std::vector<std::string> robust =
        robustness_table_arguments(options.objectives.size(), study.settings.size());
    page.insert(page.end(), robust.begin(), robust.end());
    if (!many) {
        page.insert(page.end(), {"--table", "Summary=" + std::string(kSummaryFile), "--table",
                                 "Settings=" + std::string(kSettingsFile)});
        if (options.race) {
            page.insert(page.end(), {"--table", "Race=" + std::string(kRaceFile)});
        }
    }
    std::vector<std::string> own_pictures;  // each setting's, linked when there are many
    const std::vector<std::string> shown = picture_arguments(pictures, many, own_pictures);
    page.insert(page.end(), shown.begin(), shown.end());
    page.insert(page.end(),
                {"--code", "Repeat one run by hand=" + without_final_newlines(read_text(
                                                           folder_path(study.out, kRepeatFile)))});
    std::vector<std::string> own_files;
    for (std::string_view file : {kSettingsFile, kRaceFile, kRunsFile, kIohanalyzerFile,
                                  kIohprofilerFolder, kRepeatFile, kStudyTextFile, kJoblogFile}) {
        if (fs::exists(folder_path(study.out, file))) {
            own_files.emplace_back(file);
        }
    }
    const std::vector<std::string> links =
        link_arguments(own_files, !options.no_pictures, own_pictures);
    page.insert(page.end(), links.begin(), links.end());
    if (run_process(page, beyond_the_terminal()) != 0) {
        fail("the page " + std::string(kPageFile) + " could not be written");
    }
}

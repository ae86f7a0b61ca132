// Everything an analysis writes, made in one place for the study's summariser and for
// gaminimize-analyse alike.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "pictures.h"
#include "result_tables.h"
#include "runs.h"

// What an analysis writes, its result files made as they are written, from the analysis held
// here and the table it was made of, which must outlive them.
struct PlannedOutputs {
    std::unique_ptr<const Analysis> analysis;
    std::vector<ResultFile> files;   // the summary's files, and the pictures' plan with pictures
    std::vector<AnalysisFile> data;  // the pictures' data files
    std::vector<PictureJob> jobs;    // that draw the pictures from their data
    TextMaker table_text;            // summary.txt, the table the commands print
    std::string judging;             // judging_text: "" where every setting minimised
};

// The analysis of the table and its files in folder; with a data_folder, the pictures' data
// files there, their jobs and their plan (pictures.csv) in folder, the pictures of each
// objective and program drawing the settings shown names (--show) where it names any. same:
// per setting the index of an earlier setting with identical runs, or -1; programs: the
// programs compared as programs too (programs.csv, program-pairs.csv).
PlannedOutputs planned_outputs(const RunsTable& table, const std::vector<int>& same,
                               const std::string& folder,
                               const std::optional<std::string>& data_folder,
                               const std::vector<std::string>& shown = {}, bool programs = false);

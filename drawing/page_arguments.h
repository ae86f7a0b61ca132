// The pieces of the page that the study and gaminimize-analyse both give gaminimize-page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pictures.h"

// Beyond this many settings the page links each setting's own picture instead of showing it,
// and links the answer for every setting, the whole summary and the settings instead of
// showing them as tables: the verdict is the answer it shows.
inline constexpr std::size_t kMostSettingsShownWhole = 50;

// The page, written by gaminimize-page.
inline constexpr std::string_view kPageFile = "index.html";

// gaminimize-page's verdict, the page's first table (verdicts.csv).
std::vector<std::string> verdict_arguments();

// gaminimize-page's answer for every setting (conclusions.csv), shown as a compact table.
std::vector<std::string> answer_arguments();

// gaminimize-page's facts of how the analysis judges the runs at the target (success, ERT and
// the comparison with the best); judging as judging_text gives it.
std::vector<std::string> judgement_arguments(const std::string& target_text,
                                             const std::string& judging);

// gaminimize-page's robustness table (robust.csv) for an analysis of two objectives or more
// whose table (a row per setting of N, M and G of each program) is small enough to show whole;
// none else, and robustness.csv is only linked.
std::vector<std::string> robustness_table_arguments(std::size_t objectives, std::size_t settings);

// The page's tables of the programs compared as programs (--compare programs).
std::vector<std::string> program_arguments();

// gaminimize-page's links: the result files of the analysis, then the command's own files,
// with pictures their folder, and each setting's own pictures where they are not shown.
std::vector<std::string> link_arguments(const std::vector<std::string>& own_files, bool pictures,
                                        const std::vector<std::string>& own_pictures);

// gaminimize-page's pictures of the jobs: each SVG under pictures/, under a heading per
// objective and program, one for the heat maps and one for each setting's own pictures; with
// many settings, each setting's own picture goes to own_pictures instead, for a link.
std::vector<std::string> picture_arguments(const std::vector<PictureJob>& jobs, bool many,
                                           std::vector<std::string>& own_pictures);

// The picture of a race: per objective and program its settings against the rounds, each one's
// bar up to the last round it was in, a cross where it left, the survivors in a colour of
// their own.
#pragma once

#include <string>
#include <vector>

#include "pictures.h"
#include "race.h"
#include "result_tables.h"
#include "runs.h"

// Per group that raced, race-NAME.dat in folder (a line per setting in the race's order,
// survivors first: row from 0, the last round it was in, the round it left in or 0, its seeds,
// its short name) and the job of race.gp that draws race-NAME.png and .svg from it.
struct RacePictures {
    std::vector<AnalysisFile> data;
    std::vector<PictureJob> jobs;
};
RacePictures race_pictures(const std::string& folder, const RunsTable& table, const Race& race);

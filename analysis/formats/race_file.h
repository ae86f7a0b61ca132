// race.csv: every look of a race, a line per setting still in at it.
#pragma once

#include <string>
#include <string_view>

#include "columns.h"
#include "race.h"
#include "runs.h"

inline constexpr std::string_view kRaceFile = "race.csv";

// A line of race.csv: a setting at a look, with the names the table gives it.
struct RaceRow {
    RaceLine line;
    std::string id;
    std::string objective;  // its label
    std::string program;
    double level = 0;       // the look's: below it a setting leaves
    long long left_in = 0;  // the round it left the race in, 0 where it stayed to the end
};

// round, setting, objective, program, seeds (so far), statistic (its rank sum minus the
// best's), p (NA for the best), level, decision (best, stays, leaves) and left_in_round (empty
// where it stayed to the end).
const Table<RaceRow>& race_table();

// race.csv of the race on the table's settings, the looks in their order.
std::string race_csv_text(const RunsTable& table, const Race& race);

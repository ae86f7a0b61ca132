// Racing the settings of each objective and program: they run in rounds of seeds, the same
// seeds for every setting still in, and after each round the settings that the comparison
// with the best (compare_with_best, among the settings still in) shows worse leave the race.
// Each look judges at kSignificance divided by the number of looks the plan allows, so that
// the looks' levels add up to 5%: by Bonferroni's inequality, whatever the looks' dependence,
// at most 5% of races on groups without a difference lose any setting. The rule knows nothing
// of running a study: the runs of each round come from its caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compare.h"
#include "setting.h"
#include "statistics.h"

struct RunsTable;

// The seeds of the first round and of each further one: of the plans measured on real grids
// (study/measure-statistics.sh, docs/racing.md), 3 and 2 made the fewest runs.
inline constexpr long long kDefaultRaceFirst = 3;
inline constexpr long long kDefaultRaceStep = 2;

struct RacePlan {
    long long first = kDefaultRaceFirst;  // seeds of the first round
    long long step = kDefaultRaceStep;    // seeds of each further round
    long long runs = 0;                   // seeds of a setting at most, at least first
    long long budget = 0;                 // evaluations of all the race's runs at most; 0: none
};

// The looks the plan allows, one after each round: 1 + ceil((runs - first) / step).
long long race_looks(const RacePlan& plan);

// The level of every look: kSignificance / race_looks(plan).
double race_level(const RacePlan& plan);

// The seeds of a setting after round (from 1): first + (round - 1) step, at most runs.
long long seeds_after_round(const RacePlan& plan, long long round);

// What a look decides of a setting still in: it is the best, it stays, or it leaves.
enum class RaceDecision { best, stays, leaves };

// "best", "stays", "leaves": the words of race.csv.
std::string_view race_decision_words(RaceDecision decision);

// A setting at a look: a line of race.csv.
struct RaceLine {
    long long round = 0;
    std::size_t setting = 0;  // index into the table's settings
    long long seeds = 0;      // its seeds so far
    double statistic = 0;     // its rank sum minus the best's, what the test judges
    Comparison comparison;    // with the best of the settings still in, on the seeds so far
    RaceDecision decision = RaceDecision::stays;
};

// Why the race ended: running (it has not), every seed of the plan run, one setting left in
// every group, the budget reached (the next round's runs would exceed it), or the runs at hand
// ending before those of the round begun (a table replayed that holds too few).
enum class RaceEnd { running, runs, alone, budget, missing };

struct Race {
    RacePlan plan;
    Ranking ranking = Ranking::time_to_target;
    std::vector<std::vector<std::size_t>> groups;  // the settings compared with each other
    std::vector<long long> seeds;                  // per setting, the seeds of its rounds so far
    std::vector<long long> left_in;  // per setting, the round it left the race in; 0 while in
    std::vector<RaceLine> lines;     // every look's, round by round, in the groups' order
    long long rounds = 0;            // the rounds begun
    long long evaluations = 0;       // of the runs of the rounds begun
    RaceEnd end = RaceEnd::running;
    std::size_t short_setting = 0;  // under RaceEnd::missing, a setting whose runs end too soon
};

// A race of the groups (each at least two of settings settings) before its first round.
Race start_race(const RacePlan& plan, const std::vector<std::vector<std::size_t>>& groups,
                std::size_t settings, Ranking ranking);

// The settings of the group still in the race.
std::vector<std::size_t> still_in(const Race& race, std::size_t group);

// Begins the next round, in which every setting still in a group of two or more gets the
// round's seeds (race.seeds): false where the race ends instead, race.end saying why. A round
// that would take the race's evaluations beyond its budget is not begun; cost(setting) is the
// evaluations of one of its runs at most, its whole budget, known before it runs.
bool begin_round(Race& race, const std::function<long long(std::size_t)>& cost);

// The look after the round begun: in each group of two or more still in, those settings
// compared with the best of them on the seeds so far (outcomes[setting], at least
// race.seeds[setting] runs in seed order); each whose p is below race_level leaves.
void look_at_round(Race& race, const std::vector<const std::vector<RunOutcome>*>& outcomes);

// The evaluations of one run of the setting: G (N + M), its whole budget.
long long setting_run_cost(const Setting& setting);

// The evaluations of one run of setting s at most: its runs' budget, else setting_run_cost.
long long run_cost(const RunsTable& table, std::size_t s);

// The whole race of the plan on the table's runs, each setting's in their order, its groups
// those the table compares; ranked as the table's comparison ranks (at its budget, if any).
// Where a round's runs are not all at hand it ends there, RaceEnd::missing, the round begun
// (race.seeds what it needs) and not looked at: a study runs them and replays again.
Race replay_race(const RunsTable& table, const RacePlan& plan);

// Per setting, its comparison where the race leaves it: at the look it left in (worse, with
// left_race_in), or at its group's last look (best, or not distinguishable where it stayed).
// Its rank_sum orders the group as the race does: those in at the last look by their rank
// sums, then those that left, the later first (each one's rank sum raised by the largest sum
// that every later look allows).
std::vector<Comparison> race_comparisons(const Race& race);

// The table with each setting's runs cut to its first seeds[setting].
RunsTable cut_runs(const RunsTable& table, const std::vector<long long>& seeds);

// Per setting, the seeds that every setting of its group ran in the race: those of the
// group's first round, as its settings are compared seed by seed.
std::vector<long long> shared_seeds(const Race& race);

// The race in one sentence for summary.txt and the page: its rounds, its level, why it ended
// and what it cost against every seed of every setting.
std::string race_text(const Race& race);

// Where a group can never lose a setting, however its runs come out: the smallest p that its
// settings can give at the plan's runs is not below the level of a look. The index of the
// first such group, or groups.size().
std::size_t group_that_cannot_race(const RacePlan& plan,
                                   const std::vector<std::vector<std::size_t>>& groups);

// What a race of the plan on the groups cannot honour, in one line, or "": a first round beyond
// the runs, a group of one setting, a group that can never lose one. names: each group's
// heading (group_heading); runs_option: how the command calls the plan's runs.
std::string race_plan_refusal(const RacePlan& plan,
                              const std::vector<std::vector<std::size_t>>& groups,
                              const std::vector<std::string>& names,
                              const std::string& runs_option);

// Writes the synthetic tables of runs with a known truth that study/measure-statistics.sh gives
// to gaminimize-analyse, in the runs.csv layout (known minimum 0, runs of 30 evaluations a
// generation, the best-so-far after each). A run's quality is a normal score x, half of its
// variance shared by the runs of its seed (as a study's runs are correlated by seed), a worse
// setting's x shifted up; what a run shows of x depends on the kind:
//   study       40% succeed, the earlier the lower x, in one of 20 generations; the others end
//               at 10 + x in two decimals (ties)
//   continuous  100 + x in ten digits, after one generation
//   discrete    100 + x rounded to a whole number (about five values), likewise
// The commands:
//   measure-statistics groups DESIGN SETTINGS RUNS GROUPS FIRST
//       groups FIRST.. of the study kind, each an objective of its own (gK): DESIGN null (all
//       alike), partial (a third of them, at least two, alike and best, the others 1.5 worse)
//       or gradient (2 worse from the first to the last, evenly). Each setting is named
//       gK-sNN-ROLE, ROLE its true A12 against the best quality in Vargha and Delaney's words,
//       or top for the best quality itself.
//   measure-statistics unpaired missing|disjoint DESIGN SETTINGS RUNS GROUPS FIRST
//       the same groups with runs not paired by seed: missing, every other setting lacks its
//       last tenth of the seeds (at least one), as a study that lost runs; disjoint, every
//       setting's runs independent (no seed shares their variance) with seeds of their own,
//       RUNS less a tenth for every second setting and two tenths for every third
//   measure-statistics frace DESIGN SETTINGS RUNS GROUPS FIRST
//       the textbook race on the same groups: a Friedman test at 0.05 at every look from 5
//       seeds on, one more seed a look, and where it finds a difference each setting whose
//       rank sum differs from the best's by more than Conover's post-hoc bound leaves. Prints
//       "groups N", "false N" (groups that lost a top setting), "runs N" (all the race's), and
//       "shifted N" and "found N" (the settings worse than the top, and those that left)
//   measure-statistics pairs KIND SHIFT CORRELATION RUNS REPLICATES FIRST
//       pairs of settings pK-a and pK-b (b SHIFT worse, the seed's share of the variance
//       CORRELATION), each an objective of its own
//   measure-statistics unpaired-pairs KIND SHIFT RUNS REPLICATES FIRST
//       the same pairs with independent runs, b's a fifth fewer and of seeds of their own
//   measure-statistics truth KIND SHIFT
//       the true A12 of a against b: the share of independent pairs of their runs a wins, ties
//       counting half
//   measure-statistics ranking DESIGN OBJECTIVES CONFIGURATIONS RUNS PROGRAMS FIRST
//       programs FIRST.. (pK), each with CONFIGURATIONS settings of N on every one of
//       OBJECTIVES objectives (oO), named pK-oO-nN-ROLE: runs of 10 generations whose
//       best-so-far falls as 10^(1 - g q), q = exp(-x / 2) / 2.5; DESIGN null (all alike) or half
//       (the first half best, top, the others 1 worse, worse, on every objective)
//   measure-statistics programs DESIGN PROGRAMS OBJECTIVES RUNS REPLICATE
//       one table of PROGRAMS programs (qK-ROLE) on OBJECTIVES objectives (oO), each with two
//       settings of N on each, the runs of a seed sharing half their variance across programs
//       and settings, drawn from REPLICATE: DESIGN null (all alike) or half (the first half of
//       the programs best, top, the others 1 worse, worse, on every objective)
//   measure-statistics ert RATE RUNS REPLICATES
//       replicates of independent runs of success probability RATE, first success uniform over
//       20 generations, each an objective of its own (rK)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numbers.h"

namespace {
constexpr int kGenerations = 20;
constexpr long long kPerGeneration = 30;
constexpr double kStudySuccess = 0.4;  // the share of a study kind's runs at x = 0 that succeed

enum class Kind { study, continuous, discrete };

double normal_cdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double normal_quantile(double p) {
    double low = -40;
    double high = 40;
    for (int i = 0; i < 200; ++i) {
        const double middle = (low + high) / 2;
        (normal_cdf(middle) < p ? low : high) = middle;
    }
    return (low + high) / 2;
}

// The best-so-far of a run of quality x.
std::vector<double> run_of_score(Kind kind, double x) {
    if (kind == Kind::continuous) {
        return {100 + x};
    }
    if (kind == Kind::discrete) {
        return {100 + std::round(x)};
    }
    const double u = normal_cdf(x);
    std::vector<double> best(kGenerations, 10 + std::round(x * 100) / 100);
    if (u < kStudySuccess) {
        const int first =
            std::min(kGenerations, 1 + static_cast<int>(u / kStudySuccess * kGenerations));
        for (int g = first - 1; g < kGenerations; ++g) {
            best[g] = 0;
        }
    }
    return best;
}

// The bounds between the values a run of the kind shows, as its score x rises: every value it
// shows is one interval between two of them (the first from -infinity, the last to infinity).
std::vector<double> level_bounds(Kind kind) {
    std::vector<double> bounds;
    if (kind == Kind::discrete) {
        for (int value = -12; value <= 14; ++value) {
            bounds.push_back(value + 0.5);
        }
        return bounds;
    }
    for (int g = 1; g <= kGenerations; ++g) {
        bounds.push_back(normal_quantile(kStudySuccess * g / kGenerations));
    }
    for (int hundredths = -1400; hundredths <= 1600; ++hundredths) {
        const double bound = (hundredths + 0.5) / 100;
        if (bound > bounds.back()) {
            bounds.push_back(bound);
        }
    }
    return bounds;
}

// The true A12 of a run of quality x ~ N(0, 1) against one of x + shift, ties counting half.
double true_a12(Kind kind, double shift) {
    if (kind == Kind::continuous) {
        return normal_cdf(shift / std::sqrt(2.0));
    }
    std::vector<double> bounds = level_bounds(kind);
    bounds.insert(bounds.begin(), -INFINITY);
    bounds.push_back(INFINITY);
    double a12 = 0;
    double b_below = 0;  // the share of b's runs at the levels below this one
    for (std::size_t level = 0; level + 1 < bounds.size(); ++level) {
        const double a_at = normal_cdf(bounds[level + 1]) - normal_cdf(bounds[level]);
        const double b_at =
            normal_cdf(bounds[level + 1] - shift) - normal_cdf(bounds[level] - shift);
        a12 += a_at * (1 - b_below - b_at / 2);
        b_below += b_at;
    }
    return a12;
}

// Vargha and Delaney's words for an A12 above one half, as the analysis gives them.
std::string a12_role(double a12) {
    const double distance = a12 - 0.5 + 1e-12;
    return distance < 0.06   ? "negligible"
           : distance < 0.14 ? "small"
           : distance < 0.21 ? "medium"
                             : "large";
}

void print_header() {
    std::printf(
        "setting,objective,program,population,seed,evaluations,best_so_far,known_minimum\n");
}

void print_run(const std::string& setting, const std::string& objective, const std::string& program,
               long long population, int seed, const std::vector<double>& best) {
    for (std::size_t g = 0; g < best.size(); ++g) {
        std::printf("%s,%s,%s,%lld,%d,%lld,%.10g,0\n", setting.c_str(), objective.c_str(),
                    program.c_str(), population, seed, (g + 1) * kPerGeneration, best[g]);
    }
}

// The qualities of settings' runs, [setting][seed]: each run's x with the seed's share of the
// variance correlation, the setting's shift added.
std::vector<std::vector<double>> scores_of(std::mt19937_64& engine,
                                           const std::vector<double>& shifts, int runs,
                                           double correlation) {
    std::normal_distribution<double> normal;
    std::vector<std::vector<double>> scores(shifts.size());
    for (int seed = 0; seed < runs; ++seed) {
        const double shared = normal(engine);
        for (std::size_t s = 0; s < shifts.size(); ++s) {
            scores[s].push_back(std::sqrt(correlation) * shared +
                                std::sqrt(1 - correlation) * normal(engine) + shifts[s]);
        }
    }
    return scores;
}

std::vector<double> design_shifts(const std::string& design, int settings) {
    std::vector<double> shifts(settings, 0);
    const int alike = std::max(2, settings / 3);
    for (int s = 0; s < settings; ++s) {
        if (design == "partial") {
            shifts[s] = s < alike ? 0 : 1.5;
        } else if (design == "gradient") {
            shifts[s] = settings > 1 ? 2.0 * s / (settings - 1) : 0;
        } else if (design == "one") {
            shifts[s] = s + 1 == settings ? 1.5 : 0;
        }
    }
    return shifts;
}

Kind design_kind(const std::string& design) {
    return design == "ties" ? Kind::discrete : Kind::study;
}

// How the runs of a group's settings are paired: by seed, or not (unpaired's modes).
enum class Pairing { by_seed, missing, disjoint };

// The runs of group g of the design, [setting][seed], each a best-so-far per generation;
// seed_share: the share of a run's variance that its seed holds.
std::vector<std::vector<std::vector<double>>> group_runs(const std::string& design,
                                                         const std::vector<double>& shifts,
                                                         int runs, int g, double seed_share) {
    std::mt19937_64 engine(1000003ull * g + shifts.size() * 1000 + runs);
    const std::vector<std::vector<double>> scores = scores_of(engine, shifts, runs, seed_share);
    std::vector<std::vector<std::vector<double>>> group(shifts.size());
    for (std::size_t s = 0; s < shifts.size(); ++s) {
        for (int seed = 0; seed < runs; ++seed) {
            group[s].push_back(run_of_score(design_kind(design), scores[s][seed]));
        }
    }
    return group;
}

void print_groups(const std::string& design, int settings, int runs, int groups, int first,
                  Pairing pairing = Pairing::by_seed) {
    const std::vector<double> shifts = design_shifts(design, settings);
    const int tenth = std::max(1, runs / 10);
    for (int g = first; g < first + groups; ++g) {
        const auto group =
            group_runs(design, shifts, runs, g, pairing == Pairing::disjoint ? 0 : 0.5);
        const std::string objective = "g" + std::to_string(g);
        for (int s = 0; s < settings; ++s) {
            const std::string number = (s < 10 ? "-s0" : "-s") + std::to_string(s);
            const std::string role =
                shifts[s] == 0 ? "top" : a12_role(true_a12(design_kind(design), shifts[s]));
            int own_runs = runs;
            if (pairing == Pairing::missing && s % 2 == 1) {
                own_runs = runs - tenth;
            } else if (pairing == Pairing::disjoint) {
                own_runs = runs - (s % 2) * tenth - (s % 3 == 2) * 2 * tenth;
            }
            for (int seed = 1; seed <= own_runs; ++seed) {
                const int label = pairing == Pairing::disjoint ? s * runs + seed : seed;
                print_run(objective + number + "-" + role, objective, "p", 1, label,
                          group[s][seed - 1]);
            }
        }
    }
}

// A run's place in the analysis's order by time to the target: the generation of its first
// success (the minimum, 0), else after every success its final best-so-far.
double run_order(const std::vector<double>& best) {
    for (std::size_t g = 0; g < best.size(); ++g) {
        if (best[g] == 0) {
            return static_cast<double>(g);
        }
    }
    return 1e9 + best.back();
}

// The mid-ranks of values from 1, ties sharing their mean rank.
std::vector<double> mid_ranks(const std::vector<double>& values) {
    std::vector<double> ranks(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        double below = 0;
        double equal = 0;
        for (double other : values) {
            below += other < values[i];
            equal += other == values[i];
        }
        ranks[i] = below + (equal + 1) / 2;
    }
    return ranks;
}

// P(X >= x) of a chi-square of df degrees of freedom: one minus the regularised lower gamma
// function at (df / 2, x / 2), by its series.
double chi_square_upper(double x, double df) {
    const double a = df / 2;
    const double half = x / 2;
    if (half <= 0) {
        return 1;
    }
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n < 100000 && term > sum * 1e-16; ++n) {
        term *= half / (a + n);
        sum += term;
    }
    const double lower = std::exp(a * std::log(half) - half - std::lgamma(a)) * sum;
    return std::max(0.0, 1 - lower);
}

// The 0.975 quantile of Student's t of df degrees of freedom: its density integrated by
// Simpson's rule, the bound found by bisection.
double t_quantile_975(double df) {
    const double scale = std::exp(std::lgamma((df + 1) / 2) - std::lgamma(df / 2)) /
                         std::sqrt(df * 3.14159265358979323846);
    const auto density = [&](double t) { return scale * std::pow(1 + t * t / df, -(df + 1) / 2); };
    const auto below = [&](double x) {
        const int steps = 2000;
        const double h = x / steps;
        double sum = density(0) + density(x);
        for (int i = 1; i < steps; ++i) {
            sum += density(i * h) * (i % 2 == 1 ? 4 : 2);
        }
        return 0.5 + sum * h / 3;
    };
    double low = 0;
    double high = 50;
    for (int i = 0; i < 60; ++i) {
        const double middle = (low + high) / 2;
        (below(middle) < 0.975 ? low : high) = middle;
    }
    return (low + high) / 2;
}

// One look of the textbook race at the first `seeds` seeds of the settings in: those that leave.
std::vector<std::size_t> friedman_look(const std::vector<std::vector<double>>& orders,
                                       const std::vector<std::size_t>& in, int seeds) {
    const double k = static_cast<double>(in.size());
    const double n = seeds;
    std::vector<double> sums(in.size(), 0);
    double squares = 0;  // of every rank
    for (int seed = 0; seed < seeds; ++seed) {
        std::vector<double> values;
        for (std::size_t s : in) {
            values.push_back(orders[s][seed]);
        }
        const std::vector<double> ranks = mid_ranks(values);
        for (std::size_t j = 0; j < in.size(); ++j) {
            sums[j] += ranks[j];
            squares += ranks[j] * ranks[j];
        }
    }
    const double untied = n * k * (k + 1) * (k + 1) / 4;
    double spread = 0;
    double sums_squared = 0;
    for (double sum : sums) {
        spread += (sum - n * (k + 1) / 2) * (sum - n * (k + 1) / 2);
        sums_squared += sum * sum;
    }
    if (squares - untied <= 0) {
        return {};
    }
    const double statistic = (k - 1) * spread / (squares - untied);
    if (chi_square_upper(statistic, k - 1) >= 0.05) {
        return {};
    }
    const double df = (n - 1) * (k - 1);
    const double bound = t_quantile_975(df) * std::sqrt(2 * (n * squares - sums_squared) / df);
    const double best = *std::min_element(sums.begin(), sums.end());
    std::vector<std::size_t> leaving;
    for (std::size_t j = 0; j < in.size(); ++j) {
        if (sums[j] - best > bound) {
            leaving.push_back(in[j]);
        }
    }
    return leaving;
}

void print_textbook_race(const std::string& design, int settings, int runs, int groups, int first) {
    const std::vector<double> shifts = design_shifts(design, settings);
    long long lost_top = 0;
    long long made = 0;
    long long shifted = 0;
    long long found = 0;
    for (int g = first; g < first + groups; ++g) {
        const auto group = group_runs(design, shifts, runs, g, 0.5);
        std::vector<std::vector<double>> orders(settings);
        for (int s = 0; s < settings; ++s) {
            for (const std::vector<double>& run : group[s]) {
                orders[s].push_back(run_order(run));
            }
        }
        std::vector<std::size_t> in(settings);
        for (int s = 0; s < settings; ++s) {
            in[s] = static_cast<std::size_t>(s);
        }
        std::vector<int> seeds_run(settings, 0);
        bool lost = false;
        for (int seeds = 5; seeds <= runs && in.size() >= 2; ++seeds) {
            for (std::size_t s : in) {
                seeds_run[s] = seeds;
            }
            for (std::size_t s : friedman_look(orders, in, seeds)) {
                lost = lost || shifts[s] == 0;
                found += shifts[s] != 0;
                in.erase(std::find(in.begin(), in.end(), s));
            }
        }
        lost_top += lost;
        for (int s = 0; s < settings; ++s) {
            made += seeds_run[s];
            shifted += shifts[s] != 0;
        }
    }
    std::printf("groups %d\nfalse %lld\nruns %lld\nshifted %lld\nfound %lld\n", groups, lost_top,
                made, shifted, found);
}

// unpaired: b's runs independent of a's, a fifth fewer and of seeds of their own.
void print_pairs(Kind kind, double shift, double correlation, int runs, int replicates, int first,
                 bool unpaired = false) {
    for (int r = first; r < first + replicates; ++r) {
        std::mt19937_64 engine(1000003ull * r + static_cast<unsigned long long>(shift * 1000) +
                               static_cast<unsigned long long>(correlation * 100) * 7 + runs);
        const std::vector<std::vector<double>> scores =
            scores_of(engine, {0, shift}, runs, correlation);
        const std::string objective = "p" + std::to_string(r);
        for (int s = 0; s < 2; ++s) {
            const int own_runs = unpaired && s == 1 ? runs - runs / 5 : runs;
            for (int seed = 1; seed <= own_runs; ++seed) {
                print_run(objective + (s == 0 ? "-a" : "-b"), objective, "p", 1,
                          unpaired && s == 1 ? runs + seed : seed,
                          run_of_score(kind, scores[s][seed - 1]));
            }
        }
    }
}

void print_ranking(const std::string& design, int objectives, int configurations, int runs,
                   int programs, int first) {
    std::vector<double> shifts(configurations, 0);
    for (int c = configurations / 2; design == "half" && c < configurations; ++c) {
        shifts[c] = 1;
    }
    for (int p = first; p < first + programs; ++p) {
        const std::string program = "p" + std::to_string(p);
        for (int o = 0; o < objectives; ++o) {
            std::mt19937_64 engine(1000003ull * p + 1009ull * o + configurations * 100 + runs);
            const std::vector<std::vector<double>> scores = scores_of(engine, shifts, runs, 0.5);
            for (int c = 0; c < configurations; ++c) {
                const std::string setting = program + "-o" + std::to_string(o) + "-n" +
                                            std::to_string(c + 1) +
                                            (shifts[c] == 0 ? "-top" : "-worse");
                for (int seed = 1; seed <= runs; ++seed) {
                    const double q = std::exp(-scores[c][seed - 1] / 2) / 2.5;
                    std::vector<double> best;
                    for (int g = 1; g <= 10; ++g) {
                        best.push_back(std::pow(10.0, 1 - g * q));
                    }
                    print_run(setting, "o" + std::to_string(o), program, c + 1, seed, best);
                }
            }
        }
    }
}

void print_programs(const std::string& design, int programs, int objectives, int runs,
                    int replicate) {
    for (int o = 0; o < objectives; ++o) {
        std::mt19937_64 engine(1000003ull * replicate + 7919ull * o + programs * 100 + runs);
        std::vector<double> shifts;
        for (int p = 0; p < programs; ++p) {
            const bool worse = design == "half" && p >= (programs + 1) / 2;
            shifts.insert(shifts.end(), 2, worse ? 1 : 0);
        }
        const std::vector<std::vector<double>> scores = scores_of(engine, shifts, runs, 0.5);
        const std::string objective = "o" + std::to_string(o);
        for (int p = 0; p < programs; ++p) {
            const std::string program =
                "q" + std::to_string(p) + (shifts[2 * p] == 0 ? "-top" : "-worse");
            for (int n = 1; n <= 2; ++n) {
                for (int seed = 1; seed <= runs; ++seed) {
                    print_run(objective + "-" + program + "-n" + std::to_string(n), objective,
                              program, n, seed,
                              run_of_score(Kind::study, scores[2 * p + n - 1][seed - 1]));
                }
            }
        }
    }
}

// A run that reaches the minimum with probability rate, in a generation uniform in 1..20.
std::vector<double> run_of_rate(std::mt19937_64& engine, double rate) {
    std::uniform_real_distribution<double> uniform;
    std::uniform_int_distribution<int> generation(1, kGenerations);
    std::vector<double> best(kGenerations, 1);
    if (uniform(engine) < rate) {
        for (int g = generation(engine) - 1; g < kGenerations; ++g) {
            best[g] = 0;
        }
    }
    return best;
}

void print_ert_replicates(double rate, int runs, int replicates) {
    std::mt19937_64 engine(static_cast<unsigned long long>(rate * 1e6) + runs);
    for (int r = 0; r < replicates; ++r) {
        const std::string objective = "r" + std::to_string(r);
        for (int seed = 1; seed <= runs; ++seed) {
            print_run(objective, objective, "p", 1, seed, run_of_rate(engine, rate));
        }
    }
}

int usage() {
    std::fprintf(stderr,
                 "Usage: measure-statistics groups null|partial|gradient|one|ties SETTINGS RUNS "
                 "GROUPS FIRST\n"
                 "       measure-statistics unpaired missing|disjoint null|partial|gradient "
                 "SETTINGS RUNS GROUPS FIRST\n"
                 "       measure-statistics frace null|partial|gradient|one|ties SETTINGS RUNS "
                 "GROUPS FIRST\n"
                 "       measure-statistics pairs study|continuous|discrete SHIFT CORRELATION "
                 "RUNS REPLICATES FIRST\n"
                 "       measure-statistics unpaired-pairs study|continuous|discrete SHIFT RUNS "
                 "REPLICATES FIRST\n"
                 "       measure-statistics truth study|continuous|discrete SHIFT\n"
                 "       measure-statistics ranking null|half OBJECTIVES CONFIGURATIONS RUNS "
                 "PROGRAMS FIRST\n"
                 "       measure-statistics programs null|half PROGRAMS OBJECTIVES RUNS "
                 "REPLICATE\n"
                 "       measure-statistics ert RATE RUNS REPLICATES\n");
    return 2;
}

// The whole numbers of the arguments from `from` on; false when one is none.
bool read_counts(const std::vector<std::string>& arguments, std::size_t from,
                 std::vector<int>& counts) {
    for (std::size_t i = from; i < arguments.size(); ++i) {
        long long count = 0;
        if (!read_whole(arguments[i], 0, kLargestWhole, count)) {
            return false;
        }
        counts.push_back(static_cast<int>(count));
    }
    return true;
}

bool read_kind(const std::string& word, Kind& kind) {
    const struct {
        const char* word;
        Kind kind;
    } kinds[] = {
        {"study", Kind::study}, {"continuous", Kind::continuous}, {"discrete", Kind::discrete}};
    for (const auto& k : kinds) {
        if (word == k.word) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const std::string command = arguments.empty() ? "" : arguments[0];
    std::vector<int> counts;
    double shift = 0;
    double correlation = 0;
    Kind kind = Kind::study;
    const bool design =
        arguments.size() == 6 &&
        (arguments[1] == "null" || arguments[1] == "partial" || arguments[1] == "gradient" ||
         arguments[1] == "one" || arguments[1] == "ties") &&
        read_counts(arguments, 2, counts);
    if (command == "groups" && design) {
        print_header();
        print_groups(arguments[1], counts[0], counts[1], counts[2], counts[3]);
        return 0;
    }
    if (command == "unpaired" && arguments.size() == 7 &&
        (arguments[1] == "missing" || arguments[1] == "disjoint") &&
        (arguments[2] == "null" || arguments[2] == "partial" || arguments[2] == "gradient") &&
        read_counts(arguments, 3, counts)) {
        print_header();
        print_groups(arguments[2], counts[0], counts[1], counts[2], counts[3],
                     arguments[1] == "missing" ? Pairing::missing : Pairing::disjoint);
        return 0;
    }
    if (command == "frace" && design) {
        print_textbook_race(arguments[1], counts[0], counts[1], counts[2], counts[3]);
        return 0;
    }
    if (command == "pairs" && arguments.size() == 7 && read_kind(arguments[1], kind) &&
        read_decimal(arguments[2], shift) && read_decimal(arguments[3], correlation) &&
        read_counts(arguments, 4, counts)) {
        print_header();
        print_pairs(kind, shift, correlation, counts[0], counts[1], counts[2]);
        return 0;
    }
    if (command == "unpaired-pairs" && arguments.size() == 6 && read_kind(arguments[1], kind) &&
        read_decimal(arguments[2], shift) && read_counts(arguments, 3, counts)) {
        print_header();
        print_pairs(kind, shift, 0, counts[0], counts[1], counts[2], true);
        return 0;
    }
    if (command == "truth" && arguments.size() == 3 && read_kind(arguments[1], kind) &&
        read_decimal(arguments[2], shift)) {
        std::printf("%.6f\n", true_a12(kind, shift));
        return 0;
    }
    if (command == "ranking" && arguments.size() == 7 &&
        (arguments[1] == "null" || arguments[1] == "half") && read_counts(arguments, 2, counts)) {
        print_header();
        print_ranking(arguments[1], counts[0], counts[1], counts[2], counts[3], counts[4]);
        return 0;
    }
    if (command == "programs" && arguments.size() == 6 &&
        (arguments[1] == "null" || arguments[1] == "half") && read_counts(arguments, 2, counts)) {
        print_header();
        print_programs(arguments[1], counts[0], counts[1], counts[2], counts[3]);
        return 0;
    }
    double rate = 0;
    if (command == "ert" && arguments.size() == 4 && read_decimal(arguments[1], rate) &&
        read_counts(arguments, 2, counts)) {
        print_header();
        print_ert_replicates(rate, counts[0], counts[1]);
        return 0;
    }
    return usage();
}

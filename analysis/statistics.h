// The statistics of a study: success, expected running time and quantiles over runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "best_so_far.h"

// How one run did against the target.
struct RunOutcome {
    bool succeeded = false;
    int first_success_generation = 0;  // 1-based; 0 when the run never reached the target
    long long evaluations_used = 0;    // until the first success, or the whole budget
    double final_best = 0;             // best-so-far fitness after the last generation
    long long budget = 0;              // the evaluations of the whole run: what a failure costs
};

struct SettingSummary {
    int runs = 0;
    int successes = 0;
    double success_rate = 0;
    double ert = 0;  // infinity when no run succeeded
    // Quartiles of the first-success generation over the successful runs (NaN without any).
    double first_success_q1 = 0;
    double first_success_median = 0;
    double first_success_q3 = 0;
    double final_min = 0;
    double final_q1 = 0;
    double final_median = 0;
    double final_q3 = 0;
    double final_max = 0;
};

// The p-quantile of ascending values, linear between the order statistics at h = (n - 1) p
// (Hyndman and Fan's type 7, the default of R and NumPy); NaN for no values.
double quantile(const std::vector<double>& sorted, double p);

// quantile(sorted, p) of values in any order, which it reorders: only the one or two order
// statistics that quantile reads are put in their places (no NaN among the values).
double quantile_in_place(std::vector<double>& values, double p);

// Whether a best-so-far fitness lies within target of the known minimum. The fitness values
// are decimals of six digits, so the comparison allows for their binary rounding.
bool reaches_target(double best_so_far, double known_minimum, double target);

// Expected running time as COCO defines it: the evaluations of all runs, each until its first
// success or the end of its budget, divided by the number of successful runs.
double expected_running_time(const std::vector<RunOutcome>& outcomes);

SettingSummary summarise_setting(const std::vector<RunOutcome>& outcomes);

struct Interval {
    double low = 0;
    double high = 0;
};

// The Wilson score interval of a success rate of successes in runs (runs > 0), by default at
// 95%: z is the standard normal quantile of its two-sided level.
constexpr double kZ95 = 1.959963984540054;
Interval wilson_interval(int successes, int runs, double z = kZ95);

// The same for a rate from 0 to 1 as if of trials independent runs (trials > 0, not
// necessarily whole), z the quantile of its level.
Interval wilson_score_interval(double rate, double trials, double z);

// The p-quantile of Student's t distribution of dof degrees of freedom (0 < p < 1, dof > 0).
double student_t_quantile(double p, double dof);

// The 64-bit Mersenne Twister, output for output std::mt19937_64 (whose sequence the standard
// fixes), its state renewed and tempered a block at a time without a branch, which the
// compiler turns into vector code; the library's renewal branches on every word.
class MersenneTwister64 {
  public:
    explicit MersenneTwister64(std::uint64_t seed);
    std::uint64_t operator()() {
        if (next_ == kStateWords) {
            renew();
        }
        return output_[next_++];
    }

  private:
    static constexpr std::size_t kStateWords = 312;
    void renew();
    std::uint64_t state_[kStateWords];
    std::uint64_t output_[kStateWords];
    std::size_t next_ = kStateWords;
};

// Uniform draws the same on every platform and library: the engine's raw output, each 64-bit
// draw split in two 32-bit halves mapped by Lemire's multiply-and-shift with rejection.
class Draws {
  public:
    explicit Draws(unsigned long long seed) : engine_(seed) {}
    // A uniform index below count (0 < count <= 2^32).
    std::size_t below(std::uint64_t count);

  private:
    std::uint64_t next_half();
    MersenneTwister64 engine_;
    std::uint64_t spare_ = 0;
    bool has_spare_ = false;
};

// A 64-bit hash (FNV-1a) of the runs' outcomes, continuing from hash: resampling seeded by
// the runs themselves, so that identical runs get identical intervals.
unsigned long long seed_of_runs(const std::vector<RunOutcome>& outcomes,
                                unsigned long long hash = 14695981039346656037ull);

// The 95% interval of the ERT, written as m + (1 - p) / p * F (m the mean evaluations of a
// successful run, p the success probability, F the mean budget): p within its 97.5% Wilson
// interval and m within the 97.5% bootstrap percentile interval of the successful runs'
// evaluations (kBootstrapResamples resamples seeded by the runs), so that both hold together
// at least 95% of the time and the ERT, falling in p and rising in m, lies between the
// corners. Without a success the lower bound is finite (p at Wilson's upper bound, m at 0) and
// the upper inf. At most 2^32 runs.
constexpr int kBootstrapResamples = 1000;
Interval ert_interval(const std::vector<RunOutcome>& outcomes);

#include "statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

double quantile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double h = (sorted.size() - 1) * p;
    const std::size_t below = static_cast<std::size_t>(std::floor(h));
    // Equal neighbours and whole h need no interpolation, which also keeps infinities.
    if (below + 1 >= sorted.size() || h == below || sorted[below] == sorted[below + 1]) {
        return sorted[below];
    }
    return sorted[below] + (h - below) * (sorted[below + 1] - sorted[below]);
}

double quantile_in_place(std::vector<double>& values, double p) {
    if (values.empty()) {
        return quantile(values, p);
    }
    const std::size_t below = static_cast<std::size_t>(std::floor((values.size() - 1) * p));
    std::nth_element(values.begin(), values.begin() + below, values.end());
    if (below + 1 < values.size()) {
        std::iter_swap(values.begin() + below + 1,
                       std::min_element(values.begin() + below + 1, values.end()));
    }
    return quantile(values, p);
}

bool reaches_target(double best_so_far, double known_minimum, double target) {
    const double slack = 1e-9 * std::max(1.0, std::fabs(known_minimum));
    return best_so_far - known_minimum <= target + slack;
}

double expected_running_time(const std::vector<RunOutcome>& outcomes) {
    long long evaluations = 0;
    int successes = 0;
    for (const RunOutcome& outcome : outcomes) {
        evaluations += outcome.evaluations_used;
        successes += outcome.succeeded ? 1 : 0;
    }
    if (successes == 0) {
        return std::numeric_limits<double>::infinity();
    }
    return static_cast<double>(evaluations) / successes;
}

SettingSummary summarise_setting(const std::vector<RunOutcome>& outcomes) {
    std::vector<double> first_successes;
    std::vector<double> finals;
    for (const RunOutcome& outcome : outcomes) {
        if (outcome.succeeded) {
            first_successes.push_back(outcome.first_success_generation);
        }
        finals.push_back(outcome.final_best);
    }
    std::sort(first_successes.begin(), first_successes.end());
    std::sort(finals.begin(), finals.end());
    SettingSummary summary;
    summary.runs = static_cast<int>(outcomes.size());
    summary.successes = static_cast<int>(first_successes.size());
    summary.success_rate =
        summary.runs > 0 ? static_cast<double>(summary.successes) / summary.runs : 0;
    summary.ert = expected_running_time(outcomes);
    summary.first_success_q1 = quantile(first_successes, 0.25);
    summary.first_success_median = quantile(first_successes, 0.5);
    summary.first_success_q3 = quantile(first_successes, 0.75);
    summary.final_min = quantile(finals, 0);
    summary.final_q1 = quantile(finals, 0.25);
    summary.final_median = quantile(finals, 0.5);
    summary.final_q3 = quantile(finals, 0.75);
    summary.final_max = quantile(finals, 1);
    return summary;
}

Interval wilson_interval(int successes, int runs, double z) {
    return wilson_score_interval(successes / static_cast<double>(runs), runs, z);
}

Interval wilson_score_interval(double rate, double trials, double z) {
    const double n = trials;
    const double shrink = 1 + z * z / n;
    const double centre = (rate + z * z / (2 * n)) / shrink;
    const double half = z / shrink * std::sqrt(rate * (1 - rate) / n + z * z / (4 * n * n));
    // At a rate of 0 and of 1 one bound is exact, free of rounding.
    return {rate == 0 ? 0 : centre - half, rate == 1 ? 1 : centre + half};
}

namespace {
// The continued fraction of the regularized incomplete beta function I_x(a, b) (Lentz's
// method), which converges fast for x < (a + 1) / (a + b + 2).
double incomplete_beta_fraction(double a, double b, double x) {
    const double tiny = 1e-300;
    const auto guarded = [tiny](double value) { return std::fabs(value) < tiny ? tiny : value; };
    double c = 1;
    double d = 1 / guarded(1 - (a + b) * x / (a + 1));
    double h = d;
    for (int m = 1; m < 1000; ++m) {
        const double even = m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m));
        d = 1 / guarded(1 + even * d);
        c = guarded(1 + even / c);
        h *= d * c;
        const double odd = -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
        d = 1 / guarded(1 + odd * d);
        c = guarded(1 + odd / c);
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-16) {
            break;
        }
    }
    return h;
}

// The regularized incomplete beta function I_x(a, b), 0 <= x <= 1.
double incomplete_beta(double a, double b, double x) {
    if (x <= 0 || x >= 1) {
        return x <= 0 ? 0 : 1;
    }
    const double front = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) +
                                  a * std::log(x) + b * std::log1p(-x));
    return x < (a + 1) / (a + b + 2) ? front * incomplete_beta_fraction(a, b, x) / a
                                     : 1 - front * incomplete_beta_fraction(b, a, 1 - x) / b;
}

// P(T > t) of Student's t of dof degrees of freedom, t >= 0.
double student_t_upper_tail(double t, double dof) {
    return 0.5 * incomplete_beta(dof / 2, 0.5, dof / (dof + t * t));
}
}  // namespace

double student_t_quantile(double p, double dof) {
    if (p < 0.5) {
        return -student_t_quantile(1 - p, dof);
    }
    // The tail falls as t grows: bracket 1 - p, then halve the bracket to the last bit.
    double low = 0;
    double high = 1;
    while (student_t_upper_tail(high, dof) > 1 - p) {
        low = high;
        high *= 2;
    }
    for (double middle = (low + high) / 2; low < middle && middle < high;
         middle = (low + high) / 2) {
        (student_t_upper_tail(middle, dof) > 1 - p ? low : high) = middle;
    }
    return (low + high) / 2;
}

MersenneTwister64::MersenneTwister64(std::uint64_t seed) {
    state_[0] = seed;
    for (std::size_t i = 1; i < kStateWords; ++i) {
        state_[i] = 6364136223846793005ull * (state_[i - 1] ^ (state_[i - 1] >> 62)) + i;
    }
}

void MersenneTwister64::renew() {
    constexpr std::size_t shift = kStateWords / 2;
    constexpr std::uint64_t upper = ~0ull << 31;
    constexpr std::uint64_t lower = ~upper;
    constexpr std::uint64_t matrix = 0xB5026F5AA96619E9ull;
    const auto twisted = [](std::uint64_t high, std::uint64_t low) {
        const std::uint64_t y = (high & upper) | (low & lower);
        return (y >> 1) ^ (-(y & 1) & matrix);
    };
    for (std::size_t i = 0; i < kStateWords - shift; ++i) {
        state_[i] = state_[i + shift] ^ twisted(state_[i], state_[i + 1]);
    }
    for (std::size_t i = kStateWords - shift; i < kStateWords - 1; ++i) {
        state_[i] = state_[i - (kStateWords - shift)] ^ twisted(state_[i], state_[i + 1]);
    }
    state_[kStateWords - 1] = state_[shift - 1] ^ twisted(state_[kStateWords - 1], state_[0]);
    for (std::size_t i = 0; i < kStateWords; ++i) {
        std::uint64_t z = state_[i];
        z ^= (z >> 29) & 0x5555555555555555ull;
        z ^= (z << 17) & 0x71D67FFFEDA60000ull;
        z ^= (z << 37) & 0xFFF7EEE000000000ull;
        output_[i] = z ^ (z >> 43);
    }
    next_ = 0;
}

std::uint64_t Draws::next_half() {
    if (has_spare_) {
        has_spare_ = false;
        return spare_;
    }
    const std::uint64_t draw = engine_();
    spare_ = draw >> 32;
    has_spare_ = true;
    return draw & 0xFFFFFFFFu;
}

std::size_t Draws::below(std::uint64_t count) {
    std::uint64_t product = next_half() * count;
    if ((product & 0xFFFFFFFFu) < count) {
        const std::uint64_t rejected_below = (0x100000000u - count) % count;
        while ((product & 0xFFFFFFFFu) < rejected_below) {
            product = next_half() * count;
        }
    }
    return static_cast<std::size_t>(product >> 32);
}

unsigned long long seed_of_runs(const std::vector<RunOutcome>& outcomes, unsigned long long hash) {
    const auto mix = [&hash](std::uint64_t word) {
        for (int byte = 0; byte < 8; ++byte) {
            hash = (hash ^ ((word >> (8 * byte)) & 0xFFu)) * 1099511628211ull;
        }
    };
    for (const RunOutcome& outcome : outcomes) {
        std::uint64_t final_bits = 0;
        std::memcpy(&final_bits, &outcome.final_best, sizeof final_bits);
        mix(outcome.succeeded);
        mix(static_cast<std::uint64_t>(outcome.evaluations_used));
        mix(final_bits);
        mix(static_cast<std::uint64_t>(outcome.budget));
    }
    return hash;
}

namespace {
// The 97.5% bootstrap percentile interval of the mean of values (not empty).
Interval mean_bootstrap_interval(const std::vector<double>& values, unsigned long long seed) {
    // Every resample of equal values (one run, say) has the same mean, summed as below.
    if (std::all_of(values.begin(), values.end(), [&](double v) { return v == values[0]; })) {
        double total = 0;
        for (std::size_t k = 0; k < values.size(); ++k) {
            total += values[0];
        }
        const double mean = total / values.size();
        return {mean, mean};
    }
    Draws draws(seed);
    std::vector<double> means(kBootstrapResamples);
    for (double& mean : means) {
        double total = 0;
        for (std::size_t k = 0; k < values.size(); ++k) {
            total += values[draws.below(values.size())];
        }
        mean = total / values.size();
    }
    const double low = quantile_in_place(means, 0.0125);
    return {low, quantile_in_place(means, 0.9875)};
}
}  // namespace

Interval ert_interval(const std::vector<RunOutcome>& outcomes) {
    const double z = 2.241402727604947;  // the 98.75% point of the standard normal
    std::vector<double> success_evaluations;
    double budgets = 0;
    for (const RunOutcome& outcome : outcomes) {
        if (outcome.succeeded) {
            success_evaluations.push_back(static_cast<double>(outcome.evaluations_used));
        }
        budgets += static_cast<double>(outcome.budget);
    }
    const int runs = static_cast<int>(outcomes.size());
    const int successes = static_cast<int>(success_evaluations.size());
    const double failure_cost = budgets / runs;
    const Interval rate = wilson_interval(successes, runs, z);
    const Interval mean =
        successes == 0 ? Interval{0, std::numeric_limits<double>::infinity()}
                       : mean_bootstrap_interval(success_evaluations, seed_of_runs(outcomes));
    const auto ert = [failure_cost](double m, double p) {
        return p == 0 ? std::numeric_limits<double>::infinity() : m + (1 - p) / p * failure_cost;
    };
    return {ert(mean.low, rate.high), ert(mean.high, rate.low)};
}

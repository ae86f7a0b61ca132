#include "robustness.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "compare.h"
#include "setting.h"

std::vector<double> ranks_of(const std::vector<double>& scores) {
    std::vector<double> ranks(scores.size());
    for (std::size_t s = 0; s < scores.size(); ++s) {
        double below = 0;
        double tied = 0;
        for (double other : scores) {
            below += other < scores[s];
            tied += other == scores[s];
        }
        ranks[s] = below + (tied + 1) / 2;
    }
    return ranks;
}

namespace {
// The regularized lower incomplete gamma function P(a, x) by its series (x < a + 1).
double lower_gamma_series(double a, double x) {
    double term = 1 / a;
    double sum = term;
    for (int n = 1; n < 1000 && std::fabs(term) > 1e-16 * std::fabs(sum); ++n) {
        term *= x / (a + n);
        sum += term;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// The regularized upper incomplete gamma function Q(a, x) by its continued fraction (Lentz's
// method, x >= a + 1).
double upper_gamma_fraction(double a, double x) {
    const double tiny = 1e-300;
    double b = x + 1 - a;
    double c = 1 / tiny;
    double d = 1 / b;
    double h = d;
    for (int n = 1; n < 1000; ++n) {
        const double an = -n * (n - a);
        b += 2;
        d = an * d + b;
        d = std::fabs(d) < tiny ? tiny : d;
        c = b + an / c;
        c = std::fabs(c) < tiny ? tiny : c;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < 1e-16) {
            break;
        }
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}
}  // namespace

double chi_square_survival(double x, double dof) {
    if (x <= 0) {
        return 1;
    }
    const double a = dof / 2;
    const double half = x / 2;
    return half < a + 1 ? 1 - lower_gamma_series(a, half) : upper_gamma_fraction(a, half);
}

Robustness friedman_test(const std::vector<std::vector<double>>& scores,
                         const std::vector<std::string>& names) {
    Robustness result;
    const double blocks = static_cast<double>(scores.size());
    const std::size_t treatments = scores.front().size();
    const std::vector<std::size_t> order = name_order(names, treatments);
    const double k = static_cast<double>(treatments);
    result.mean_ranks.assign(treatments, 0);
    double squares = 0;
    std::vector<std::vector<double>> ordered_ranks;  // the treatments in name order
    for (const std::vector<double>& block : scores) {
        const std::vector<double> ranks = ranks_of(block);
        result.ranks.push_back(ranks);
        ordered_ranks.push_back(in_order(ranks, order));
        for (std::size_t t = 0; t < treatments; ++t) {
            result.mean_ranks[t] += ranks[t] / blocks;
            squares += ranks[t] * ranks[t];
        }
    }
    // (k - 1) sum_j (R_j - b (k + 1) / 2)^2 / (sum_ij r_ij^2 - b k (k + 1)^2 / 4), R_j rank sums.
    double spread = 0;
    for (double mean : result.mean_ranks) {
        spread += std::pow(blocks * (mean - (k + 1) / 2), 2);
    }
    const double ties_denominator = squares - blocks * k * (k + 1) * (k + 1) / 4;
    result.statistic = ties_denominator > 1e-9 ? (k - 1) * spread / ties_denominator : 0;
    result.p_value = treatments > 1 ? chi_square_survival(result.statistic, k - 1) : 1;
    // Seeded by the data, so that the same scores give the same p-values.
    unsigned long long seed = 0;
    std::memcpy(&seed, &result.statistic, sizeof seed);
    const std::vector<double> p = step_down_p_values(ordered_ranks, seed);
    result.p_against_best.assign(treatments, 0);
    for (std::size_t t = 0; t < treatments; ++t) {
        result.p_against_best[order[t]] = p[t];
        // The best by its exact rank sum, not by the rounded mean.
        if (std::isnan(p[t])) {
            result.best = order[t];
        }
    }
    for (std::size_t t = 0; t < treatments; ++t) {
        result.verdicts.push_back(verdict_of(t == result.best, result.p_against_best[t]));
    }
    return result;
}

#include "compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>
#include <utility>

#include "parallel.h"
#include "setting.h"

namespace {
using RankKey = std::pair<int, double>;

RankKey rank_key(const RunOutcome& outcome, Ranking ranking) {
    if (ranking == Ranking::best_at_budget) {
        return {0, outcome.final_best};
    }
    return outcome.succeeded ? std::make_pair(0, static_cast<double>(outcome.evaluations_used))
                             : std::make_pair(1, outcome.final_best);
}

// The runs of a and of b as their places among the distinct keys of both, lowest first.
struct Codes {
    std::vector<std::size_t> a;
    std::vector<std::size_t> b;
    std::size_t distinct = 0;
};

Codes codes_of(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b,
               Ranking ranking) {
    std::vector<RankKey> keys;
    for (const std::vector<RunOutcome>* runs : {&a, &b}) {
        for (const RunOutcome& outcome : *runs) {
            keys.push_back(rank_key(outcome, ranking));
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto code = [&keys, ranking](const RunOutcome& outcome) {
        return static_cast<std::size_t>(
            std::lower_bound(keys.begin(), keys.end(), rank_key(outcome, ranking)) - keys.begin());
    };
    Codes codes;
    for (const RunOutcome& outcome : a) {
        codes.a.push_back(code(outcome));
    }
    for (const RunOutcome& outcome : b) {
        codes.b.push_back(code(outcome));
    }
    codes.distinct = keys.size();
    return codes;
}

// A12 of runs coded as codes_of codes them, by counting b's runs below each code.
double a12_of_codes(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                    std::size_t distinct) {
    std::vector<double> at(distinct + 1, 0);
    for (std::size_t code : b) {
        at[code] += 1;
    }
    std::vector<double> above(distinct + 1, 0);  // b's runs with a greater code
    for (std::size_t code = distinct; code-- > 0;) {
        above[code] = above[code + 1] + at[code + 1];
    }
    double wins = 0;
    for (std::size_t code : a) {
        wins += above[code] + at[code] / 2;
    }
    return wins / (static_cast<double>(a.size()) * b.size());
}

std::vector<double> rank_sums(const std::vector<std::vector<double>>& ranks, std::size_t settings) {
    std::vector<double> sums(settings, 0);
    for (const std::vector<double>& seed : ranks) {
        for (std::size_t s = 0; s < settings; ++s) {
            sums[s] += seed[s];
        }
    }
    return sums;
}

// A step of the step-down test: the treatments whose rank sum is at most that of its level, how
// many they are, and that sum's distance from the best's.
struct Step {
    std::size_t members = 0;
    double distance = 0;
};

// The ranks of the blocks in which not every treatment ties (the others add the same to every
// sum), each block's in the order of the treatments by rank sum, the best first, one block
// after another.
struct OrderedRanks {
    std::size_t treatments = 0;
    std::size_t blocks = 0;
    std::vector<double> values;  // [block * treatments + position]
};

// A treatment's position within a block: 32 bits, as the arrangements of a large group are
// held once per thread.
using Position = std::uint32_t;

// An arrangement of every block's ranks: position i of block b takes the rank of position
// from[b * treatments + i], and to is its inverse.
struct Arrangement {
    std::vector<Position> from;
    std::vector<Position> to;
};

// The treatments' rank sums under an arrangement, and bounds of the highest and the lowest of
// those still in, exact where known: most steps are judged by the bounds alone.
struct Sums {
    std::vector<double> values;
    double low = 0;
    double high = 0;
    bool low_exact = false;
    bool high_exact = false;
};

void add_to_sum(Sums& sums, std::size_t position, double delta) {
    const double before = sums.values[position];
    const double after = before + delta;
    sums.values[position] = after;
    if (after > sums.high) {
        sums.high = after;
        sums.high_exact = true;
    } else if (before == sums.high && after < before) {
        sums.high_exact = false;
    }
    if (after < sums.low) {
        sums.low = after;
        sums.low_exact = true;
    } else if (before == sums.low && after > before) {
        sums.low_exact = false;
    }
}

// Takes position last out of every block's arrangement: the position that took its rank takes
// the rank it took, and the sums follow.
void set_aside(const OrderedRanks& ranks, Arrangement& arrangement, std::size_t last, Sums& sums) {
    const std::size_t k = ranks.treatments;
    sums.high_exact = sums.high_exact && sums.values[last] != sums.high;
    sums.low_exact = sums.low_exact && sums.values[last] != sums.low;
    for (std::size_t b = 0; b < ranks.blocks; ++b) {
        const double* values = ranks.values.data() + b * k;
        Position* from = arrangement.from.data() + b * k;
        Position* to = arrangement.to.data() + b * k;
        const Position taker = to[last];
        if (taker != last) {
            const Position taken = from[last];
            add_to_sum(sums, taker, values[taken] - values[last]);
            from[taker] = taken;
            to[taken] = taker;
        }
    }
}

// Whether the range of the sums of the first members reaches distance.
bool range_reaches(Sums& sums, std::size_t members, double distance) {
    if (sums.high - sums.low < distance) {
        return false;
    }
    const auto in = sums.values.begin();
    if (!sums.high_exact) {
        sums.high = *std::max_element(in, in + members);
        sums.high_exact = true;
    }
    if (!sums.low_exact) {
        sums.low = *std::min_element(in, in + members);
        sums.low_exact = true;
    }
    return sums.high - sums.low >= distance;
}

// Room for counting arrangements of ranks: the arrangement and the sums, and where the blocks
// are counted one at a time, a block's arrangement and the set-asides' moves summed over blocks.
struct Counting {
    Arrangement arrangement;
    Sums sums;
    std::vector<Position> block_from;
    std::vector<Position> block_to;
    std::vector<double> moved;  // [last * treatments + taker], zero between arrangements
};

// Blocks at least as many as the treatments are counted one block at a time: a block's
// arrangement stays in the cache, where setting a treatment aside in every block in turn would
// walk all of them once a step.
bool counted_by_blocks(const OrderedRanks& ranks) {
    return ranks.blocks >= ranks.treatments;
}

Counting counting_for(const OrderedRanks& ranks) {
    const std::size_t k = ranks.treatments;
    Counting counting{{std::vector<Position>(k * ranks.blocks), {}}, {}, {}, {}, {}};
    counting.sums.values.resize(k);
    if (counted_by_blocks(ranks)) {
        counting.block_from.resize(k);
        counting.block_to.resize(k);
        counting.moved.resize(k * k);
    } else {
        counting.arrangement.to.resize(k * ranks.blocks);
    }
    return counting;
}

// count_reaching for blocks set aside one step at a time over all blocks.
void count_reaching_by_steps(const OrderedRanks& ranks, Arrangement& arrangement,
                             const std::vector<Step>& steps, Sums& sums,
                             std::vector<double>& reaching) {
    const std::size_t k = ranks.treatments;
    std::fill(sums.values.begin(), sums.values.end(), 0);
    for (std::size_t b = 0; b < ranks.blocks; ++b) {
        const double* values = ranks.values.data() + b * k;
        const Position* from = arrangement.from.data() + b * k;
        for (std::size_t i = 0; i < k; ++i) {
            sums.values[i] += values[from[i]];
        }
    }
    const auto [low, high] = std::minmax_element(sums.values.begin(), sums.values.end());
    sums.low = *low;
    sums.high = *high;
    sums.low_exact = sums.high_exact = true;
    if (steps.back().members < k) {
        for (std::size_t b = 0; b < ranks.blocks; ++b) {
            for (std::size_t i = 0; i < k; ++i) {
                arrangement.to[b * k + arrangement.from[b * k + i]] = static_cast<Position>(i);
            }
        }
    }
    std::size_t members = k;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        for (; members > steps[s].members; --members) {
            set_aside(ranks, arrangement, members - 1, sums);
        }
        // Rank sums are multiples of one half, so a small slack finds the equal ranges.
        reaching[s] += range_reaches(sums, members, steps[s].distance - 1e-9);
    }
}

// count_reaching one block at a time: each block's set-asides, down to the last step's
// members, add the rank each moves to counting.moved; the steps then replay the moves on the
// sums. Rank sums are multiples of one half, exact in any order of addition.
void count_reaching_by_blocks(const OrderedRanks& ranks, Counting& counting,
                              const std::vector<Step>& steps, std::vector<double>& reaching) {
    const std::size_t k = ranks.treatments;
    const std::size_t fewest = steps.back().members;
    std::vector<double>& sums = counting.sums.values;
    std::fill(sums.begin(), sums.end(), 0);
    Position* from = counting.block_from.data();
    Position* to = counting.block_to.data();
    double* moved = counting.moved.data();
    for (std::size_t b = 0; b < ranks.blocks; ++b) {
        const double* values = ranks.values.data() + b * k;
        std::copy_n(counting.arrangement.from.data() + b * k, k, from);
        for (std::size_t i = 0; i < k; ++i) {
            sums[i] += values[from[i]];
            to[from[i]] = static_cast<Position>(i);
        }
        for (std::size_t last = k; last-- > fewest;) {
            const Position taker = to[last];
            if (taker != last) {
                const Position taken = from[last];
                moved[last * k + taker] += values[taken] - values[last];
                from[taker] = taken;
                to[taken] = taker;
            }
        }
    }
    std::size_t members = k;
    for (std::size_t s = 0; s < steps.size(); ++s) {
        for (; members > steps[s].members; --members) {
            double* row = moved + (members - 1) * k;
            for (std::size_t i = 0; i + 1 < members; ++i) {
                sums[i] += row[i];
                row[i] = 0;
            }
        }
        const auto [low, high] = std::minmax_element(sums.begin(), sums.begin() + members);
        reaching[s] += *high - *low >= steps[s].distance - 1e-9;
    }
}

// Adds one to reaching[s] for each step s (the most members first) whose treatments' range of
// rank sums under counting's arrangement reaches its distance. The farthest treatments are set
// aside one at a time, each taken out of its cycle of the arrangement, which leaves a uniform
// arrangement of the others where the whole was uniform (Feller's coupling): one arrangement
// serves every step. The arrangement may be changed.
void count_reaching(const OrderedRanks& ranks, Counting& counting, const std::vector<Step>& steps,
                    std::vector<double>& reaching) {
    if (counted_by_blocks(ranks)) {
        count_reaching_by_blocks(ranks, counting, steps, reaching);
    } else {
        count_reaching_by_steps(ranks, counting.arrangement, steps, counting.sums, reaching);
    }
}

// Draws a uniform arrangement of one block's treatments' ranks into block: a shuffle.
void draw_block(std::size_t treatments, Draws& draws, Position* block) {
    std::iota(block, block + treatments, 0);
    for (std::size_t left = treatments; left > 1; --left) {
        std::swap(block[left - 1], block[draws.below(left)]);
    }
}

// count_reaching of an arrangement drawn from draws: every block's shuffle in turn.
void count_drawn(const OrderedRanks& ranks, Draws& draws, Counting& counting,
                 const std::vector<Step>& steps, std::vector<double>& reaching) {
    for (std::size_t b = 0; b < ranks.blocks; ++b) {
        draw_block(ranks.treatments, draws,
                   counting.arrangement.from.data() + b * ranks.treatments);
    }
    count_reaching(ranks, counting, steps, reaching);
}

// Every arrangement of the blocks' ranks from block on (in enumerated), each counted by
// count_reaching.
void count_every_arrangement(const OrderedRanks& ranks, std::size_t block,
                             std::vector<Position>& enumerated, const std::vector<Step>& steps,
                             Counting& counting, std::vector<double>& reaching) {
    if (block == ranks.blocks) {
        counting.arrangement.from = enumerated;
        count_reaching(ranks, counting, steps, reaching);
        return;
    }
    const auto first = enumerated.begin() + block * ranks.treatments;
    const auto last = first + ranks.treatments;
    std::iota(first, last, 0);
    do {
        count_every_arrangement(ranks, block + 1, enumerated, steps, counting, reaching);
    } while (std::next_permutation(first, last));
}

// Whether (treatments!)^blocks, the arrangements of every block's ranks, is at most
// kExactPermutations. A treatment alone has no other to compare with, and its one arrangement
// per block is not enumerated, block within block, on the stack.
bool few_arrangements(std::size_t treatments, std::size_t blocks) {
    return treatments > 1 && blocks * std::lgamma(treatments + 1.0) <=
                                 std::log(static_cast<double>(kExactPermutations));
}

// The drawn arrangements of many ranks are counted in chunks of this many on the pool, each
// chunk's from its own seed; the chunks' counts are whole numbers, so their sum is the same in
// any order.
constexpr int kChunkPermutations = 16;

// Per step, of kPermutations arrangements drawn from seed, how many reach it. Of kSplitRanks
// ranks or more, chunk c of kChunkPermutations draws from seed + c, the chunks side by side on
// the pool: whatever the threads, the same arrangements.
std::vector<double> drawn_reaching(const OrderedRanks& ranks, const std::vector<Step>& steps,
                                   unsigned long long seed) {
    const int per_chunk = ranks.values.size() >= kSplitRanks ? kChunkPermutations : kPermutations;
    const int chunks = (kPermutations + per_chunk - 1) / per_chunk;
    std::vector<std::vector<double>> parts(chunks, std::vector<double>(steps.size(), 0));
    for_each_in_parallel(chunks, [&](std::size_t c) {
        Draws draws(seed + c);
        Counting counting = counting_for(ranks);
        const int first = static_cast<int>(c) * per_chunk;
        const int end = std::min(kPermutations, first + per_chunk);
        for (int drawn = first; drawn < end; ++drawn) {
            count_drawn(ranks, draws, counting, steps, parts[c]);
        }
    });
    std::vector<double> reaching(steps.size(), 0);
    for (const std::vector<double>& part : parts) {
        for (std::size_t s = 0; s < steps.size(); ++s) {
            reaching[s] += part[s];
        }
    }
    return reaching;
}

// Per step, the share of the arrangements of ranks that reach it: all of them when few, else
// kPermutations drawn from seed and the observed one, which reaches every step.
std::vector<double> shares_reaching(const OrderedRanks& ranks, const std::vector<Step>& steps,
                                    unsigned long long seed) {
    const std::size_t k = ranks.treatments;
    if (!few_arrangements(k, ranks.blocks)) {
        std::vector<double> reaching = drawn_reaching(ranks, steps, seed);
        for (double& count : reaching) {
            count = (count + 1) / (kPermutations + 1);
        }
        return reaching;
    }
    std::vector<double> reaching(steps.size(), 0);
    Counting counting = counting_for(ranks);
    std::vector<Position> enumerated(k * ranks.blocks);
    count_every_arrangement(ranks, 0, enumerated, steps, counting, reaching);
    double arrangements = 1;
    for (std::size_t b = 0; b < ranks.blocks; ++b) {
        for (std::size_t factor = 2; factor <= k; ++factor) {
            arrangements *= static_cast<double>(factor);
        }
    }
    for (double& count : reaching) {
        count /= arrangements;
    }
    return reaching;
}

// A step at the last position of each score above the best's (order: by score, the best
// first), the farthest first.
std::vector<Step> steps_of(const std::vector<double>& scores,
                           const std::vector<std::size_t>& order) {
    std::vector<Step> steps;
    const std::size_t k = order.size();
    for (std::size_t i = k; i-- > 1;) {
        const double score = scores[order[i]];
        if (score > scores[order[0]] && (i + 1 == k || scores[order[i + 1]] > score)) {
            steps.push_back({i + 1, score - scores[order[0]]});
        }
    }
    return steps;
}

// Each position above the best's score takes the share of the step of its level, the one of
// the fewest members that holds it, made at least those of the steps before it.
void assign_step_p_values(const std::vector<double>& scores, const std::vector<std::size_t>& order,
                          const std::vector<Step>& steps, std::vector<double> shares,
                          std::vector<double>& p) {
    for (std::size_t step = 1; step < shares.size(); ++step) {
        shares[step] = std::max(shares[step], shares[step - 1]);
    }
    std::size_t step = 0;
    for (std::size_t i = order.size(); i-- > 1 && scores[order[i]] > scores[order[0]];) {
        while (step + 1 < steps.size() && steps[step + 1].members > i) {
            ++step;
        }
        p[order[i]] = shares[step];
    }
}
}  // namespace

std::vector<std::vector<double>> ranks_by_seed(const std::vector<std::vector<RunOutcome>>& outcomes,
                                               Ranking ranking) {
    std::size_t seeds = outcomes.empty() ? 0 : outcomes.front().size();
    for (const std::vector<RunOutcome>& runs : outcomes) {
        seeds = std::min(seeds, runs.size());
    }
    const std::size_t k = outcomes.size();
    std::vector<std::vector<double>> ranks(seeds, std::vector<double>(k));
    const auto rank_seed = [&](std::size_t seed) {
        std::vector<std::pair<RankKey, std::size_t>> keys;  // key, setting
        for (std::size_t s = 0; s < k; ++s) {
            keys.emplace_back(rank_key(outcomes[s][seed], ranking), s);
        }
        std::sort(keys.begin(), keys.end());
        for (std::size_t first = 0; first < k;) {
            std::size_t last = first;
            while (last < k && keys[last].first == keys[first].first) {
                ++last;
            }
            // Those below and those tied, as whole numbers: the mean of the places they share.
            const double below = static_cast<double>(first);
            const double tied = static_cast<double>(last - first);
            for (std::size_t i = first; i < last; ++i) {
                ranks[seed][keys[i].second] = below + (tied + 1) / 2;
            }
            first = last;
        }
    };
    // Seeds in blocks on the pool where they are many.
    constexpr std::size_t kSeedsATask = 512;
    if (seeds * k < kSplitRanks) {
        for (std::size_t seed = 0; seed < seeds; ++seed) {
            rank_seed(seed);
        }
    } else {
        for_each_in_parallel((seeds + kSeedsATask - 1) / kSeedsATask, [&](std::size_t block) {
            for (std::size_t seed = block * kSeedsATask;
                 seed < std::min(seeds, (block + 1) * kSeedsATask); ++seed) {
                rank_seed(seed);
            }
        });
    }
    return ranks;
}

double a12(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b, Ranking ranking) {
    const Codes codes = codes_of(a, b, ranking);
    return a12_of_codes(codes.a, codes.b, codes.distinct);
}

std::string_view verdict_words(Verdict verdict) {
    switch (verdict) {
        case Verdict::best:
            return "best";
        case Verdict::not_distinguishable:
            return "not distinguishable";
        case Verdict::worse:
            return "worse";
    }
    return "";
}

Verdict verdict_of(bool best, double p) {
    return best ? Verdict::best : p < kSignificance ? Verdict::worse : Verdict::not_distinguishable;
}

std::vector<double> step_down_p_values(const std::vector<std::vector<double>>& ranks,
                                       unsigned long long seed) {
    const std::size_t k = ranks.empty() ? 0 : ranks.front().size();
    const std::vector<double> sums = rank_sums(ranks, k);
    std::vector<std::size_t> order(k);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&sums](std::size_t a, std::size_t b) { return sums[a] < sums[b]; });
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> p(k, 1);
    if (k == 0) {
        return p;
    }
    p[order[0]] = nan;
    const std::vector<Step> steps = steps_of(sums, order);
    if (steps.empty()) {
        return p;
    }
    OrderedRanks ordered{k, 0, {}};
    for (const std::vector<double>& block : ranks) {
        if (std::any_of(block.begin(), block.end(),
                        [&block](double rank) { return rank != block.front(); })) {
            for (std::size_t i = 0; i < k; ++i) {
                ordered.values.push_back(block[order[i]]);
            }
            ++ordered.blocks;
        }
    }
    // Under every arrangement of one block the treatments still in hold their own ranks among
    // them, whose range is the observed one: every arrangement reaches every step.
    const std::vector<double> shares = ordered.blocks == 1 ? std::vector<double>(steps.size(), 1)
                                                           : shares_reaching(ordered, steps, seed);
    assign_step_p_values(sums, order, steps, shares, p);
    return p;
}

std::vector<double> range_p_values(const std::vector<std::vector<double>>& ranks,
                                   const std::vector<double>& distances, unsigned long long seed) {
    const std::size_t k = ranks.empty() ? 0 : ranks.front().size();
    OrderedRanks ordered{k, 0, {}};
    for (const std::vector<double>& block : ranks) {
        if (std::any_of(block.begin(), block.end(),
                        [&block](double rank) { return rank != block.front(); })) {
            ordered.values.insert(ordered.values.end(), block.begin(), block.end());
            ++ordered.blocks;
        }
    }
    std::vector<double> p(distances.size(), 1);
    std::vector<Step> steps;  // every treatment in at every step
    std::vector<std::size_t> asked;
    for (std::size_t d = 0; d < distances.size(); ++d) {
        if (distances[d] > 0) {
            steps.push_back({k, distances[d]});
            asked.push_back(d);
        }
    }
    if (steps.empty() || ordered.blocks == 0) {
        return p;
    }
    const std::vector<double> shares = shares_reaching(ordered, steps, seed);
    for (std::size_t s = 0; s < steps.size(); ++s) {
        p[asked[s]] = shares[s];
    }
    return p;
}

std::vector<std::vector<double>> pooled_ranks(const std::vector<std::vector<RunOutcome>>& outcomes,
                                              Ranking ranking) {
    std::vector<std::tuple<RankKey, std::size_t, std::size_t>> runs;  // key, setting, run
    std::vector<std::vector<double>> ranks(outcomes.size());
    for (std::size_t s = 0; s < outcomes.size(); ++s) {
        ranks[s].resize(outcomes[s].size());
        for (std::size_t r = 0; r < outcomes[s].size(); ++r) {
            runs.emplace_back(rank_key(outcomes[s][r], ranking), s, r);
        }
    }
    std::sort(runs.begin(), runs.end());
    for (std::size_t first = 0; first < runs.size();) {
        std::size_t last = first;
        while (last < runs.size() && std::get<0>(runs[last]) == std::get<0>(runs[first])) {
            ++last;
        }
        // Places first + 1 ... last share their mean.
        const double rank = (static_cast<double>(first + 1) + static_cast<double>(last)) / 2;
        for (std::size_t i = first; i < last; ++i) {
            ranks[std::get<1>(runs[i])][std::get<2>(runs[i])] = rank;
        }
        first = last;
    }
    return ranks;
}

std::vector<double> step_down_independent_p_values(const std::vector<std::vector<double>>& ranks,
                                                   unsigned long long seed) {
    const std::size_t k = ranks.size();
    std::vector<double> means;
    for (const std::vector<double>& runs : ranks) {
        means.push_back(std::accumulate(runs.begin(), runs.end(), 0.0) /
                        static_cast<double>(runs.size()));
    }
    std::vector<std::size_t> order(k);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&means](std::size_t a, std::size_t b) { return means[a] < means[b]; });
    std::vector<double> p(k, 1);
    if (k == 0) {
        return p;
    }
    p[order[0]] = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Step> steps = steps_of(means, order);
    if (steps.empty()) {
        return p;
    }
    Draws draws(seed);
    std::vector<double> shares;
    for (const Step& step : steps) {
        // Runs of their own keep their rank under every rearrangement, and so do those of the
        // steps after (fewer of the same): every one reaches them.
        if (std::all_of(order.begin(), order.begin() + step.members,
                        [&ranks](std::size_t t) { return ranks[t].size() == 1; })) {
            shares.resize(steps.size(), 1);
            break;
        }
        std::vector<double> pool;
        for (std::size_t i = 0; i < step.members; ++i) {
            pool.insert(pool.end(), ranks[order[i]].begin(), ranks[order[i]].end());
        }
        double reaching = 1;  // the observed arrangement
        for (int drawn = 0; drawn < kPermutations; ++drawn) {
            for (std::size_t left = pool.size(); left > 1; --left) {
                std::swap(pool[left - 1], pool[draws.below(left)]);
            }
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            std::size_t from = 0;
            for (std::size_t i = 0; i < step.members; ++i) {
                const std::size_t count = ranks[order[i]].size();
                const double mean =
                    std::accumulate(pool.begin() + from, pool.begin() + from + count, 0.0) /
                    static_cast<double>(count);
                low = std::min(low, mean);
                high = std::max(high, mean);
                from += count;
            }
            // Means of the same runs summed in another order may differ in their last digits.
            reaching += high - low >= step.distance - 1e-9 * (1 + step.distance);
        }
        shares.push_back(reaching / (kPermutations + 1));
    }
    assign_step_p_values(means, order, steps, shares, p);
    return p;
}

double smallest_p(std::size_t treatments, std::size_t blocks) {
    if (treatments < 2) {
        return 1;
    }
    const double pairs = static_cast<double>(treatments) * (treatments - 1);
    const double extreme = std::pow(pairs, 1 - static_cast<double>(blocks));
    return few_arrangements(treatments, blocks) ? extreme
                                                : std::max(extreme, 1.0 / (kPermutations + 1));
}

Interval a12_interval(const std::vector<RunOutcome>& a, const std::vector<RunOutcome>& b,
                      Ranking ranking) {
    const std::size_t seeds = a.size();
    if (seeds < 2) {
        return {0, 1};
    }
    const Codes codes = codes_of(a, b, ranking);
    // Of each code, the runs of a and of b below it.
    std::vector<double> a_below(codes.distinct + 1, 0);
    std::vector<double> b_below(codes.distinct + 1, 0);
    for (std::size_t r = 0; r < seeds; ++r) {
        a_below[codes.a[r] + 1] += 1;
        b_below[codes.b[r] + 1] += 1;
    }
    for (std::size_t code = 0; code < codes.distinct; ++code) {
        a_below[code + 1] += a_below[code];
        b_below[code + 1] += b_below[code];
    }
    const double n = static_cast<double>(seeds);
    const double estimate = a12_of_codes(codes.a, codes.b, codes.distinct);
    double variance = 0;
    for (std::size_t r = 0; r < seeds; ++r) {
        const std::size_t x = codes.a[r];
        const std::size_t y = codes.b[r];
        // The share of b's runs that a's run of this seed beats, and of a's that beat b's.
        const double beats = (n - b_below[x + 1] + (b_below[x + 1] - b_below[x]) / 2) / n;
        const double beaten = (a_below[y] + (a_below[y + 1] - a_below[y]) / 2) / n;
        const double deviation = beats + beaten - 2 * estimate;
        variance += deviation * deviation;
    }
    variance /= n * (n - 1);
    const double most = 3 * n;
    const double trials = estimate > 0 && estimate < 1 && variance > 0
                              ? std::min(most, estimate * (1 - estimate) / variance)
                              : most;
    return wilson_score_interval(estimate, trials, student_t_quantile(0.975, n - 1));
}

Interval a12_interval_independent(const std::vector<RunOutcome>& a,
                                  const std::vector<RunOutcome>& b, Ranking ranking) {
    if (a.size() < 2 || b.size() < 2) {
        return {0, 1};
    }
    const Codes codes = codes_of(a, b, ranking);
    std::vector<double> a_below(codes.distinct + 1, 0);
    std::vector<double> b_below(codes.distinct + 1, 0);
    for (std::size_t code : codes.a) {
        a_below[code + 1] += 1;
    }
    for (std::size_t code : codes.b) {
        b_below[code + 1] += 1;
    }
    for (std::size_t code = 0; code < codes.distinct; ++code) {
        a_below[code + 1] += a_below[code];
        b_below[code + 1] += b_below[code];
    }
    const double m = static_cast<double>(a.size());
    const double n = static_cast<double>(b.size());
    const double estimate = a12_of_codes(codes.a, codes.b, codes.distinct);
    double a_squares = 0;  // of the deviations of a's runs' placements among b's
    for (std::size_t x : codes.a) {
        const double beats = (n - b_below[x + 1] + (b_below[x + 1] - b_below[x]) / 2) / n;
        a_squares += (beats - estimate) * (beats - estimate);
    }
    double b_squares = 0;
    for (std::size_t y : codes.b) {
        const double beaten = (a_below[y] + (a_below[y + 1] - a_below[y]) / 2) / m;
        b_squares += (beaten - estimate) * (beaten - estimate);
    }
    const double variance = a_squares / ((m - 1) * m) + b_squares / ((n - 1) * n);
    const double fewer = std::min(m, n);
    const double trials = estimate > 0 && estimate < 1 && variance > 0
                              ? std::min(3 * fewer, estimate * (1 - estimate) / variance)
                              : 3 * fewer;
    return wilson_score_interval(estimate, trials, student_t_quantile(0.975, fewer - 1));
}

std::vector<std::size_t> name_order(const std::vector<std::string>& names, std::size_t count) {
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    if (!names.empty()) {
        std::stable_sort(order.begin(), order.end(), [&names](std::size_t a, std::size_t b) {
            return natural_before(names[a], names[b]);
        });
    }
    return order;
}

std::vector<Comparison> compare_with_best(const std::vector<std::vector<RunOutcome>>& outcomes,
                                          Ranking ranking, const std::vector<std::string>& names,
                                          Pairing pairing) {
    const std::size_t settings = outcomes.size();
    const std::vector<std::size_t> order = name_order(names, settings);
    const std::vector<std::vector<RunOutcome>> ordered = in_order(outcomes, order);
    unsigned long long seed = 14695981039346656037ull;
    for (const std::vector<RunOutcome>& runs : ordered) {
        seed = seed_of_runs(runs, seed);
    }
    const bool paired = pairing == Pairing::by_seed;
    std::vector<double> scores;  // rank sums, or mean pooled ranks
    std::vector<double> p;
    if (paired) {
        const std::vector<std::vector<double>> ranks = ranks_by_seed(ordered, ranking);
        scores = rank_sums(ranks, settings);
        p = step_down_p_values(ranks, seed);
    } else {
        const std::vector<std::vector<double>> ranks = pooled_ranks(ordered, ranking);
        for (const std::vector<double>& runs : ranks) {
            scores.push_back(std::accumulate(runs.begin(), runs.end(), 0.0) /
                             static_cast<double>(runs.size()));
        }
        p = step_down_independent_p_values(ranks, seed);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t best = std::min_element(scores.begin(), scores.end()) - scores.begin();
    std::vector<Comparison> comparisons(settings);
    for (std::size_t k = 0; k < settings; ++k) {
        Comparison& comparison = comparisons[order[k]];
        comparison = {verdict_of(k == best, p[k]), p[k], nan, {nan, nan}, scores[k], pairing};
        if (k != best) {
            comparison.a12 = a12(ordered[best], ordered[k], ranking);
            comparison.a12_interval =
                paired ? a12_interval(ordered[best], ordered[k], ranking)
                       : a12_interval_independent(ordered[best], ordered[k], ranking);
        }
    }
    return comparisons;
}

std::string a12_words(double a12) {
    // A12 from shares of pairs: 0.71 must not fall below its threshold by a rounding.
    const double distance = std::fabs(a12 - 0.5) + 1e-12;
    return distance < 0.06   ? "negligible"
           : distance < 0.14 ? "small"
           : distance < 0.21 ? "medium"
                             : "large";
}

// The pool of threads: every task once whatever the threads and the count, tasks really side by
// side, calls from inside a task, and the number of threads chosen.
#include "parallel.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Sets the threads for one test and goes back to the default after it.
class Parallel : public ::testing::Test {
  protected:
    void TearDown() override {
        set_parallel_threads(0);
    }
};

TEST_F(Parallel, RunsEveryTaskOnceForAnyThreadsAndCount) {
    const struct {
        unsigned threads;
        std::size_t count;
    } cases[] = {{1, 0}, {1, 7}, {2, 1}, {2, 2}, {3, 1000}, {8, 5}, {16, 3}, {15, 10000}};
    for (const auto& c : cases) {
        set_parallel_threads(c.threads);
        std::vector<std::atomic<int>> runs(c.count);
        std::vector<std::size_t> squares(c.count);
        for_each_in_parallel(c.count, [&](std::size_t k) {
            ++runs[k];
            squares[k] = k * k;
        });
        for (std::size_t k = 0; k < c.count; ++k) {
            ASSERT_EQ(runs[k], 1) << c.threads << " threads, " << c.count << " tasks, task " << k;
            ASSERT_EQ(squares[k], k * k);
        }
    }
}

TEST_F(Parallel, OneCallAfterAnotherReusesThePool) {
    set_parallel_threads(4);
    std::atomic<long long> total{0};
    for (int call = 0; call < 2000; ++call) {
        for_each_in_parallel(3, [&](std::size_t k) { total += static_cast<long long>(k) + 1; });
    }
    EXPECT_EQ(total, 2000 * 6);
}

TEST_F(Parallel, RunsTasksSideBySide) {
    // Each of four tasks waits until all four have begun: one thread alone would never see
    // them all (it gives up after a minute, so that a fault fails rather than hangs).
    set_parallel_threads(4);
    std::mutex mutex;
    std::condition_variable all_begun;
    int begun = 0;
    std::atomic<int> met{0};
    for_each_in_parallel(4, [&](std::size_t) {
        std::unique_lock<std::mutex> lock(mutex);
        ++begun;
        all_begun.notify_all();
        if (all_begun.wait_for(lock, std::chrono::minutes(1), [&] { return begun == 4; })) {
            ++met;
        }
    });
    EXPECT_EQ(met, 4);
}

TEST_F(Parallel, ACallFromInsideATaskRunsItsTasks) {
    set_parallel_threads(3);
    std::vector<std::atomic<int>> runs(6 * 5);
    for_each_in_parallel(6, [&](std::size_t outer) {
        for_each_in_parallel(5, [&](std::size_t inner) { ++runs[outer * 5 + inner]; });
    });
    for (const std::atomic<int>& count : runs) {
        EXPECT_EQ(count, 1);
    }
}

// Two tasks each start a job of two tasks that wait until both have begun: only the workers
// left free can run them side by side.
TEST_F(Parallel, ACallFromInsideATaskSharesTheFreeWorkers) {
    set_parallel_threads(6);
    std::atomic<int> met{0};
    for_each_in_parallel(2, [&](std::size_t) {
        std::mutex mutex;
        std::condition_variable all_begun;
        int begun = 0;
        for_each_in_parallel(2, [&](std::size_t) {
            std::unique_lock<std::mutex> lock(mutex);
            ++begun;
            all_begun.notify_all();
            if (all_begun.wait_for(lock, std::chrono::minutes(1), [&] { return begun == 2; })) {
                ++met;
            }
        });
    });
    EXPECT_EQ(met, 4);
}

// Every task once; never more large tasks at a time than asked for, and as many as asked for
// where there are enough of them and threads (each waits for as many to run, or for the last
// to begin; it gives up after a minute, so that a fault fails rather than hangs).
TEST_F(Parallel, LargeTasksFewAtOnceTheOthersSideBySide) {
    const struct {
        unsigned threads;
        std::size_t count;
        std::vector<std::size_t> large;
        unsigned at_once;
    } cases[] = {{4, 6, {1, 4}, 1},       {4, 3, {}, 2}, {8, 5, {0, 1, 2, 3}, 2},
                 {2, 9, {0, 3, 5, 8}, 3}, {4, 0, {}, 1}, {15, 40, {39, 2, 7}, 3},
                 {1, 4, {0, 1, 2, 3}, 2}};
    for (const auto& c : cases) {
        set_parallel_threads(c.threads);
        std::vector<std::atomic<int>> runs(c.count);
        std::mutex mutex;
        std::condition_variable changed;
        int running = 0;
        int most = 0;
        std::size_t begun = 0;
        const int possible =
            static_cast<int>(std::min<std::size_t>({c.at_once, c.large.size(), c.threads}));
        const auto is_large = [&c](std::size_t k) {
            return std::find(c.large.begin(), c.large.end(), k) != c.large.end();
        };
        for_each_large_few_at_once(c.count, is_large, c.at_once, [&](std::size_t k) {
            ++runs[k];
            if (!is_large(k)) {
                return;
            }
            std::unique_lock<std::mutex> lock(mutex);
            most = std::max(most, ++running);
            ++begun;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::minutes(1),
                             [&] { return running >= possible || begun == c.large.size(); });
            --running;
        });
        for (std::size_t k = 0; k < c.count; ++k) {
            EXPECT_EQ(runs[k], 1) << c.count << " tasks, task " << k;
        }
        EXPECT_LE(most, static_cast<int>(c.at_once));
        EXPECT_EQ(most, possible) << c.threads << " threads, " << c.count << " tasks";
    }
}

TEST_F(Parallel, ThreadsFollowTheMachineUnlessChosen) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const unsigned machine = parallel_threads();
    EXPECT_EQ(machine, static_cast<unsigned>(CPU_COUNT(&allowed)));
    set_parallel_threads(1);
    EXPECT_EQ(parallel_threads(), 1u);
    set_parallel_threads(machine + 5);
    EXPECT_EQ(parallel_threads(), machine + 5);
    set_parallel_threads(0);
    EXPECT_EQ(parallel_threads(), machine);
}

}  // namespace

#include "parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

unsigned machine_threads() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

std::atomic<unsigned> chosen_threads{0};  // 0: machine_threads()

struct Job {
    const std::function<void(std::size_t)>* task = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    unsigned helpers = 0;  // the pool's workers that may join, beside the caller
    // Under the pool's lock: the workers that joined and the threads still inside it.
    unsigned joined = 0;
    unsigned working = 0;
};

void work_on(Job& job) {
    for (std::size_t k; (k = job.next++) < job.count;) {
        (*job.task)(k);
    }
}

// Workers started as the threads asked for grow, kept waiting for the next job; never
// stopped, so that a process may end while they wait. A task may start a job of its own:
// its thread works on it, and workers that are free join it.
class Pool {
  public:
    // job on up to threads threads, its caller's among them; the pool grows to pool_threads,
    // so that a job started from inside a task finds workers that are free.
    void run(Job& job, unsigned threads, unsigned pool_threads) {
        std::unique_lock<std::mutex> lock(mutex_);
        while (workers_ + 1 < pool_threads) {
            std::thread(&Pool::serve, this).detach();
            ++workers_;
        }
        job.helpers = threads - 1;
        job.working = 1;
        jobs_.push_back(&job);
        lock.unlock();
        // One worker woken, which wakes the next: a job of a few small tasks is often done
        // before the first is up, and then none wakes the others.
        wake_.notify_one();
        work_on(job);
        lock.lock();
        --job.working;
        // A worker that joins late finds nothing left and leaves at once.
        done_.wait(lock, [&job] { return job.working == 0; });
        jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    }

  private:
    // The latest job that a worker may join (the innermost of those nested), or null.
    Job* joinable() const {
        for (auto job = jobs_.rbegin(); job != jobs_.rend(); ++job) {
            if ((*job)->joined < (*job)->helpers && (*job)->next < (*job)->count) {
                return *job;
            }
        }
        return nullptr;
    }

    void serve() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            Job* job = nullptr;
            wake_.wait(lock, [&] { return (job = joinable()) != nullptr; });
            ++job->joined;
            ++job->working;
            lock.unlock();
            wake_.notify_one();
            work_on(*job);
            lock.lock();
            if (--job->working == 0) {
                done_.notify_all();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Job*> jobs_;  // those running, outermost first
    unsigned workers_ = 0;
};

}  // namespace

unsigned parallel_threads() {
    const unsigned chosen = chosen_threads;
    return chosen > 0 ? chosen : machine_threads();
}

void set_parallel_threads(unsigned threads) {
    chosen_threads = threads;
}

void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& task) {
    const unsigned pool_threads = parallel_threads();
    const unsigned threads = static_cast<unsigned>(std::min<std::size_t>(pool_threads, count));
    if (threads <= 1) {
        for (std::size_t k = 0; k < count; ++k) {
            task(k);
        }
        return;
    }
    // Never destroyed: its workers wait for ever, and a process ending with them is fine.
    static Pool& pool = *new Pool;
    Job job;
    job.task = &task;
    job.count = count;
    pool.run(job, threads, pool_threads);
}

void for_each_large_few_at_once(std::size_t count, const std::function<bool(std::size_t)>& large,
                                unsigned at_once, const std::function<void(std::size_t)>& task) {
    std::vector<std::size_t> larges;
    std::vector<std::size_t> others;
    for (std::size_t k = 0; k < count; ++k) {
        (large(k) ? larges : others).push_back(k);
    }
    // The first tasks are lanes, each taking the next large one until none is left; tasks
    // are taken in order, so the lanes start first.
    const std::size_t lanes = std::min<std::size_t>(std::max(1u, at_once), larges.size());
    std::atomic<std::size_t> next_large{0};
    for_each_in_parallel(lanes + others.size(), [&](std::size_t k) {
        if (k >= lanes) {
            task(others[k - lanes]);
            return;
        }
        for (std::size_t i; (i = next_large++) < larges.size();) {
            task(larges[i]);
        }
    });
}

void make_blocks_in_parallel(PiecewiseText& out, std::size_t count,
                             const std::function<void(std::size_t, std::string&)>& make) {
    // Enough blocks at once to keep every thread busy while the slowest of them ends; the
    // blocks made before are passed on by task 0 while the others make the next.
    const std::size_t at_once = 4 * std::size_t{parallel_threads()};
    std::vector<std::string> made(at_once);
    std::vector<std::string> passing(at_once);
    std::size_t to_pass = 0;
    for (std::size_t first = 0; first < count || to_pass > 0; first += at_once) {
        const std::size_t blocks = first < count ? std::min(at_once, count - first) : 0;
        for_each_in_parallel(blocks + 1, [&](std::size_t k) {
            if (k == 0) {
                for (std::size_t b = 0; b < to_pass; ++b) {
                    out.text += passing[b];
                    pass_on(out);
                }
                return;
            }
            made[k - 1].clear();
            make(first + k - 1, made[k - 1]);
        });
        std::swap(made, passing);
        to_pass = blocks;
    }
}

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

thread_local bool inside_task = false;

void work_on(Job& job) {
    inside_task = true;
    for (std::size_t k; (k = job.next++) < job.count;) {
        (*job.task)(k);
    }
    inside_task = false;
}

// Workers started as the threads asked for grow, kept waiting for the next job; never
// stopped, so that a process may end while they wait.
class Pool {
  public:
    void run(Job& job, unsigned threads) {
        const std::lock_guard<std::mutex> one_job_at_a_time(calls_);
        std::unique_lock<std::mutex> lock(mutex_);
        while (workers_ + 1 < threads) {
            std::thread(&Pool::serve, this).detach();
            ++workers_;
        }
        job.helpers = threads - 1;
        job.working = 1;
        job_ = &job;
        ++generation_;
        lock.unlock();
        // One worker woken, which wakes the next: a job of a few small tasks is often done
        // before the first is up, and then none wakes the others.
        wake_.notify_one();
        work_on(job);
        lock.lock();
        --job.working;
        // A worker that joins late finds nothing left and leaves at once.
        done_.wait(lock, [&job] { return job.working == 0; });
        job_ = nullptr;
    }

  private:
    void serve() {
        unsigned long long seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return job_ != nullptr && generation_ != seen; });
            seen = generation_;
            Job& job = *job_;
            if (job.joined == job.helpers || job.next >= job.count) {
                continue;
            }
            ++job.joined;
            ++job.working;
            lock.unlock();
            wake_.notify_one();
            work_on(job);
            lock.lock();
            if (--job.working == 0) {
                done_.notify_all();
            }
        }
    }

    std::mutex calls_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    Job* job_ = nullptr;
    unsigned long long generation_ = 0;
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
    const unsigned threads =
        static_cast<unsigned>(std::min<std::size_t>(parallel_threads(), count));
    if (threads <= 1 || inside_task) {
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
    pool.run(job, threads);
}

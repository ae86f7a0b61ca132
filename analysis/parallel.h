// Independent tasks spread over a pool of threads that lives as long as the process.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "whole_file.h"

// The threads that share the tasks, the caller's own among them: by default one per CPU this
// process may run on.
unsigned parallel_threads();

// Sets the threads from now on (at least 1); 0 goes back to the default.
void set_parallel_threads(unsigned threads);

// task(0) ... task(count - 1), each once, on up to parallel_threads() threads; returns when all
// are done. The tasks must not depend on each other, so that the results are the same however
// many threads share them. A call from inside a task runs its tasks on that task's thread and
// on the pool's workers that are free.
void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& task);

// task(k) for each k below count: those for which large(k) holds at most at_once at a time,
// so that only so many hold their memory together (their own work spread over the pool's free
// workers), and the others side by side.
void for_each_large_few_at_once(std::size_t count, const std::function<bool(std::size_t)>& large,
                                unsigned at_once, const std::function<void(std::size_t)>& task);

// The texts of blocks 0 ... count - 1 (make(k, text) appends block k's to an empty text), made
// side by side a few at a time and passed on into out in their order: the text of making them
// one after another, with only a few blocks held at once.
void make_blocks_in_parallel(PiecewiseText& out, std::size_t count,
                             const std::function<void(std::size_t, std::string&)>& make);

// The progress bar of a study's runs, on standard error when that is a terminal.
#pragma once

#include <chrono>

class ProgressBar {
  public:
    // DONE of TOTAL runs were finished before; the time left counts from the runs done since.
    ProgressBar(long long done, long long total);
    void advance();
    // Shows DONE finished runs, for a watcher that counts them itself.
    void update(long long done);
    // Ends the bar's line, if one was drawn.
    void finish() const;

  private:
    void draw(std::chrono::steady_clock::time_point now) const;

    bool shown_;
    long long done_at_start_;
    long long done_;
    long long total_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_drawn_;
};

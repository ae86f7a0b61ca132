// The progress bar of a study's runs, on standard error when that is a terminal.
#pragma once

#include <chrono>
#include <string>

class ProgressBar {
  public:
    // DONE of TOTAL runs were finished before; the time left counts from the runs done since.
    ProgressBar(long long done, long long total);
    void advance();
    // Shows DONE finished runs, for a watcher that counts them itself.
    void update(long long done);
    // Shows TEXT after the counts until another note replaces it; "" shows none.
    void note(const std::string& text);
    // Ends the bar's line, if one was drawn.
    void finish() const;

  private:
    void draw(std::chrono::steady_clock::time_point now);

    bool shown_;
    bool drawn_ = false;
    std::string note_;
    long long done_at_start_;
    long long done_;
    long long total_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_drawn_;
};

// Preloaded into a whole-program run, answers time() with the value of FIXED_TIME.
#include <cstdlib>
#include <ctime>

extern "C" std::time_t time(std::time_t* result) noexcept {
    const char* fixed = std::getenv("FIXED_TIME");
    const std::time_t now = fixed != nullptr ? std::strtoll(fixed, nullptr, 10) : 0;
    if (result != nullptr) {
        *result = now;
    }
    return now;
}

// Generated dialogue inputs against both programs. Every input is checked against a model of
// how a whole-number entry is read, so a failure is any difference, not only a crash: a
// refused one by its exact message, an accepted one byte for byte against a run of the
// answers the model read, written out plainly, under the same clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "run_directory.h"

namespace {

// Inputs that once failed; they run first, every time. These hung when the harness still
// called the allocator between fork and exec.
const std::vector<std::string> kRegressions = {
    "0\xb5\x9e\xdc\x0c"
    "3/612 \xe4\x02"
    "9-x",
    "2 -0 99999999999999999999\r\n3 2147483646 ",
    "46\r\n2147483648 19 11 6 -2147483649 2\n",
    "\r+e3x18\t.\xaa ",
    "3\xd9\xbd+9\t+6",
    "",
};

// The four answers as the program must read them.
struct Answers {
    long long choice = 0, n = 200, m = 100, g = 40;
};

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space, then takes an optional sign and decimal digits; false, and failed for
// good, when there are no digits or the number does not fit 32 bits.
bool read_whole_number(const std::string& input, std::size_t& at, long long& value) {
    while (at < input.size() && is_blank(input[at])) {
        ++at;
    }
    const bool negative = at < input.size() && input[at] == '-';
    if (at < input.size() && (input[at] == '-' || input[at] == '+')) {
        ++at;
    }
    long long magnitude = 0;
    std::size_t digits = 0;
    for (; at < input.size() && input[at] >= '0' && input[at] <= '9'; ++at, ++digits) {
        magnitude = std::min(magnitude * 10 + (input[at] - '0'), 1LL << 40);
    }
    const long long number = negative ? -magnitude : magnitude;
    if (digits == 0 || number < INT_MIN || number > INT_MAX) {
        return false;
    }
    value = number;
    return true;
}

Answers model_dialogue(const std::string& input) {
    Answers answers;
    std::size_t at = 0;
    read_whole_number(input, at, answers.choice) && read_whole_number(input, at, answers.n) &&
        read_whole_number(input, at, answers.m) && read_whole_number(input, at, answers.g);
    return answers;
}

bool cancels(const Answers& a) {
    return a.choice < 0 || a.choice > 2;
}

// The line on standard error that refuses the answers, or empty when the run goes ahead.
std::string refusal(const Answers& a) {
    const auto line = [](const std::string& what, long long value, const std::string& allowed) {
        return "Fehler: " + what + " ist " + std::to_string(value) + ", erlaubt ist " + allowed +
               ". Beende.\n";
    };
    if (a.n < 0) {
        return line("Groesse der Population", a.n, "mindestens 0");
    }
    if (a.m < 0) {
        return line("Anzahl der generierten Kinder pro Durchlauf", a.m, "mindestens 0");
    }
    if (a.g < 0) {
        return line("Anzahl der berechneten Generationen", a.g, "mindestens 0");
    }
    if (a.n == 0 && a.g >= 1) {
        return line("Groesse der Population", a.n,
                    "mindestens 1, wenn Generationen berechnet werden");
    }
    if (a.n + a.m > INT_MAX) {
        return line("Groesse der Population plus Anzahl der Kinder", a.n + a.m,
                    "hoechstens 2147483647");
    }
    return "";
}

bool refused(const Answers& a) {
    return !refusal(a).empty();
}

// Candidates a run allocates and evaluates; generated inputs stay small enough to end quickly.
long long work(const Answers& a) {
    return cancels(a) || refused(a) ? 0 : a.n + a.m + (a.n + a.m) * a.g + a.g;
}

// The answers as the program must have read them, written out plainly.
std::string explicit_answers(const Answers& a) {
    return std::to_string(a.choice) + "\n" + std::to_string(a.n) + "\n" + std::to_string(a.m) +
           "\n" + std::to_string(a.g) + "\n";
}

using Files = std::map<std::string, std::string>;

// The data files by name, removed so that the next run starts with an empty folder.
Files take_files(const std::string& data) {
    Files files;
    for (const std::string& name : list_directory(data)) {
        files[name] = read_file(data + "/" + name);
    }
    remove_tree(data);
    make_directory_tree(data);
    return files;
}

// The failure of one input, or empty.
std::string check(const std::string& program, const std::string& input, const ProgramRun& run,
                  const Files& files) {
    const Answers a = model_dialogue(input);
    if (run.timed_out) {
        return "did not end within its time limit";
    }
    if (run.signal != 0) {
        return "ended by signal " + std::to_string(run.signal);
    }
    if (run.out.compare(0, kMenu.size(), kMenu) != 0) {
        return "output does not start with the menu";
    }
    if (cancels(a)) {
        if (run.exit_status != 0 || run.out != kMenu + "Abbruch durch Benutzer, Beende.\n" ||
            !run.err.empty() || !files.empty()) {
            return "cancel path differs";
        }
        return "";
    }
    if (refused(a)) {
        if (run.exit_status != 1 || run.out != kMenu + kPrompts || run.err != refusal(a) ||
            !files.empty()) {
            return "refusal differs (status " + std::to_string(run.exit_status) + "): " + run.err;
        }
        return "";
    }
    std::size_t headers = 0;
    for (std::size_t at = run.out.find("Erzeuge Generation No. "); at != std::string::npos;
         at = run.out.find("Erzeuge Generation No. ", at + 1)) {
        ++headers;
    }
    if (run.exit_status != 0 || !run.err.empty()) {
        return "run failed (status " + std::to_string(run.exit_status) + "): " + run.err;
    }
    if (run.out.compare(0, kMenu.size() + kPrompts.size() + kStart.size(),
                        kMenu + kPrompts + kStart) != 0 ||
        headers != static_cast<std::size_t>(a.g) ||
        files.size() != static_cast<std::size_t>(a.g + 2)) {
        return program + ": run differs from N=" + std::to_string(a.n) +
               " M=" + std::to_string(a.m) + " G=" + std::to_string(a.g);
    }
    return "";
}

// Makes inputs of three kinds: random bytes, mutated dialogues and numbers at the limits.
class InputMaker {
  public:
    explicit InputMaker(unsigned seed) : random_(seed) {}

    std::string next() {
        switch (pick(3)) {
            case 0:
                return random_bytes();
            case 1:
                return mutate(valid_dialogue());
            default:
                return limits();
        }
    }

  private:
    int pick(int outcomes) {
        return std::uniform_int_distribution<int>(0, outcomes - 1)(random_);
    }
    char any_byte() {
        static const std::string likely = "0123456789+- \t\n\r\v\fx.e";
        return pick(4) == 0 ? static_cast<char>(pick(256)) : likely[pick(likely.size())];
    }
    std::string random_bytes() {
        std::string input(pick(24), ' ');
        for (char& c : input) {
            c = any_byte();
        }
        return input;
    }
    std::string small_number() {
        return std::to_string(pick(4) == 0 ? pick(60) : pick(8));
    }
    std::string blank() {
        static const char* const blanks[] = {" ", "\n", "\t", "\r\n", "\n\n", "  \v", "\f"};
        return blanks[pick(7)];
    }
    std::string valid_dialogue() {
        std::string input = std::to_string(pick(3));
        for (int k = 0; k < 3; ++k) {
            input += blank() + small_number();
        }
        return input + (pick(2) ? "\n" : "");
    }
    std::string mutate(std::string input) {
        for (int edits = 1 + pick(3); edits > 0 && !input.empty(); --edits) {
            const std::size_t at = pick(input.size());
            switch (pick(5)) {
                case 0:
                    input.insert(at, 1, any_byte());
                    break;
                case 1:
                    input.erase(at, 1);
                    break;
                case 2:
                    input[at] = any_byte();
                    break;
                case 3:
                    input.insert(at, input.substr(at, pick(6)));
                    break;
                default:
                    input.resize(at);  // end of input at this position
            }
        }
        return input;
    }
    std::string limits() {
        static const char* const numbers[] = {
            "0", "1", "-1", "2147483647", "2147483648", "-2147483648",          "-2147483649",
            "+", "-", "+0", "-0",         "007",        "99999999999999999999", "2147483646",
            "3", "2", "4",  "1073741824",
        };
        std::string input;
        const int count = 1 + pick(7);  // sometimes more numbers than questions
        for (int k = 0; k < count; ++k) {
            input += pick(3) == 0 ? small_number() : numbers[pick(18)];
            input += pick(3) == 0 ? blank() : " ";
        }
        return input;
    }

    std::mt19937 random_;
};

struct Failure {
    std::string program, input, reason;
};

// Escapes an input so it can be pasted into kRegressions.
std::string as_literal(const std::string& input) {
    static const char hex[] = "0123456789abcdef";
    std::string literal = "\"";
    for (unsigned char c : input) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\') {
            literal += static_cast<char>(c);
        } else {
            literal += std::string("\\x") + hex[c >> 4] + hex[c & 15] + "\"\"";
        }
    }
    return literal + "\"";
}

TEST(DialogueFuzz, GeneratedInputsAgainstBothPrograms) {
    const char* seed_text = std::getenv("FUZZ_SEED");
    const unsigned seed = seed_text ? std::strtoul(seed_text, nullptr, 10) : 20261220u;
    const int generated = 2500;
    const long long most_work = 5000;

    std::vector<std::string> inputs = kRegressions;
    InputMaker maker(seed);
    int skipped = 0;
    while (inputs.size() < kRegressions.size() + generated) {
        std::string input = maker.next();
        if (work(model_dialogue(input)) > most_work) {
            ++skipped;
            continue;
        }
        inputs.push_back(input);
    }

    const auto started = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::mutex failures_lock;
    std::vector<Failure> failures;
    auto worker = [&] {
        const std::string directory = make_run_directory();
        const std::string data = directory + "/plots/data";
        ProgramOptions options;
        options.working_directory = directory;
        options.time_limit_seconds = 30;
        for (std::size_t k = next++; k < inputs.size() * 2; k = next++) {
            const std::string program = k % 2 ? GAMINIMIZE_ASYM_PATH : GAMINIMIZE_PATH;
            const std::string& input = inputs[k / 2];
            const ProgramRun run = run_program_with_input(program, input, options);
            const Files files = take_files(data);
            std::string reason = check(program, input, run, files);
            // An accepted input must run exactly as its answers written out plainly.
            const Answers a = model_dialogue(input);
            if (reason.empty() && !cancels(a) && !refused(a)) {
                const ProgramRun plain =
                    run_program_with_input(program, explicit_answers(a), options);
                if (plain.out != run.out || take_files(data) != files) {
                    reason = "run differs from the answers " + as_literal(explicit_answers(a));
                }
            }
            if (!reason.empty()) {
                std::lock_guard<std::mutex> hold(failures_lock);
                failures.push_back({program, input, reason});
            }
        }
        remove_tree(directory);
    };
    std::vector<std::thread> workers(std::max(2u, std::thread::hardware_concurrency()));
    for (auto& t : workers) {
        t = std::thread(worker);
    }
    for (auto& t : workers) {
        t.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "fuzz: " << inputs.size() << " inputs (" << kRegressions.size()
              << " kept from earlier failures, " << skipped << " generated ones too large skipped)"
              << " x 2 programs = " << 2 * inputs.size() << " runs in " << seconds << " s, seed "
              << seed << std::endl;
    for (const Failure& f : failures) {
        ADD_FAILURE() << f.program << " with input " << as_literal(f.input) << ": " << f.reason;
    }
}

}  // namespace

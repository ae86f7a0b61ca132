/*
 * Runs the built programs with prepared answers on standard input and compares output, error text,
 * exit status and data files. The tests go through run(), which passes on the fixture's options_,
 * so a time limit, an open input or a memory limit must be set before the call. The expected
 * output grows with progress: kCancelled alone after a cancel, kMenu and kPrompts when parameters
 * are refused, and kStart as well once the run has begun.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "run_directory.h"

namespace {

const char* const kPrograms[] = {GAMINIMIZE_PATH, GAMINIMIZE_ASYM_PATH};

class DialogueTest : public RunDirectoryTest {
  protected:
    // Most tests need just one program, hence the default; those that must hold for both loop over
    // kPrograms.
    ProgramRun run(const std::string& input, const char* program = GAMINIMIZE_PATH) {
        return run_program_with_input(program, input, options_);
    }
};

TEST_F(DialogueTest, ChoicesOutsideZeroToTwoCancel) {
    for (const char* program : kPrograms) {
        // The values lie on both sides of 0 to 2, up to the largest int. The last entry adds valid
        // answers after the 3, which must not revive the dialogue.
        for (const char* choice : {"3\n", "-1\n", "4\n", "99\n", "2147483647\n", "3 50 20 5\n"}) {
            const ProgramRun result = run(choice, program);
            EXPECT_EQ(result.out, kCancelled) << program << " choice " << choice;
            EXPECT_EQ(result.err, "");
            EXPECT_EQ(result.exit_status, 0);
            EXPECT_TRUE(data_files().empty());
        }
    }
}

TEST_F(DialogueTest, CancelDoesNotWaitForAKey) {
    // With the input closed, a stray read would meet the end of input and return at once. Held
    // open, it would block until the time limit and show up as timed_out.
    options_.keep_stdin_open = true;
    options_.time_limit_seconds = 10;
    const ProgramRun result = run("3\n");
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out, kCancelled);
}

TEST_F(DialogueTest, AcceptedDialogueLayout) {
    const ProgramRun result = run("1\n0\n0\n0\n");
    // Only the beginning is compared, because the report of the run may follow. substr shortens
    // itself when the output is too short, so that case fails the comparison instead of throwing.
    // Zero members are accepted here because zero generations are asked for.
    EXPECT_EQ(result.out.substr(0, kMenu.size() + kPrompts.size() + kStart.size()),
              kMenu + kPrompts + kStart);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
}

// Each failed or partial entry must behave exactly as the explicit answers beside it.
TEST_F(DialogueTest, FailedEntriesKeepTheirValues) {
    struct Case {
        const char* input;
        const char* same_as;
    };
    // The defaults are 0, 200, 100 and 40. After one failed read the later answers are not used
    // either: in "1\n7\n9999999999\n5\n" the third number overflows, so it stays 100, and the 5 is
    // ignored, leaving 40. A partial number counts up to its first foreign character: "12abc"
    // gives 12, and "abc" then fails the next entry. Overflow keeps the default and is not clamped
    // to the largest int.
    const Case cases[] = {
        {"x\n", "0\n200\n100\n40\n"},
        {"", "0\n200\n100\n40\n"},
        {"1.5\n", "1\n200\n100\n40\n"},
        {"2147483648\n", "0\n200\n100\n40\n"},
        {"-2147483649\n", "0\n200\n100\n40\n"},
        {"1\n12abc\n", "1\n12\n100\n40\n"},
        {"2\n-\n3\n", "2\n200\n100\n40\n"},
        {"2\n+\n", "2\n200\n100\n40\n"},
        {"1\n7\n9999999999\n5\n", "1\n7\n100\n40\n"},
        {"2 50 20 5", "2\n50\n20\n5\n"},
        {"\n\n  1\n\n\t3\n 2\n 4\n", "1\n3\n2\n4\n"},
        {"+1\n+3\n-0\n2\n", "1\n3\n0\n2\n"},
        {"0\n5\n2\n", "0\n5\n2\n40\n"},
    };
    for (const Case& c : cases) {
        const ProgramRun failed = run(c.input);
        // Both runs write to the same folder, so the first run's files are collected before the
        // second starts. The comparison relies on equal answers giving equal results.
        const std::map<std::string, std::string> failed_files = take_data_files();
        const ProgramRun explicit_answers = run(c.same_as);
        EXPECT_EQ(failed.out, explicit_answers.out) << "input: " << c.input;
        EXPECT_EQ(failed.exit_status, 0) << "input: " << c.input;
        EXPECT_EQ(failed_files, take_data_files()) << "input: " << c.input;
    }
}

TEST_F(DialogueTest, FinalKeyIsTheLineEndAfterTheLastAnswerOrNothingAfterAFailure) {
    options_.keep_stdin_open = true;
    options_.time_limit_seconds = 20;
    // The first input supplies the final key as its last line end. The other two fail at the first
    // and at the last entry, where no further character may be awaited.
    for (const char* input : {"1\n3\n1\n2\n", "x", "1\n3\n1\nx"}) {
        const ProgramRun result = run(input);
        EXPECT_FALSE(result.timed_out) << "input: " << input;
        EXPECT_EQ(result.exit_status, 0) << "input: " << input;
        take_data_files();
    }
}

// Standard input is a file that a later command goes on reading, so what the program left
// unread shows: exactly the one character after the last answer is taken, none after a
// failed read or a cancel.
TEST_F(DialogueTest, FinalReadTakesOneCharacterAndLeavesTheRest) {
    struct Case {
        const char* input;
        const char* left_unread;
    };
    // In the second case the space after the 2 is the one character taken, so both line ends
    // remain. In the fourth the x that failed to parse is still there, and in the fifth a cancel
    // leaves even its own line end.
    const Case cases[] = {
        {"1\n3\n1\n2\nXYZ", "XYZ"},
        {"1 3 1 2 \n\nXYZ", "\n\nXYZ"},
        {"1 3 1 2", ""},
        {"1\n3\n1\nx\nXYZ", "x\nXYZ"},
        {"3\nXYZ", "\nXYZ"},
    };
    const std::string input_path = directory_ + "/input";
    ProgramOptions shell = options_;
    // The braces give the program and cat one shared open file, so cat continues at the offset the
    // program left behind. "$0" and "$1" carry the two paths as arguments, which keeps them out of
    // the script text. The exit status is that of cat, the last command.
    shell.arguments = {"-c", "{ \"$0\"; cat; } < \"$1\"", GAMINIMIZE_PATH, input_path};
    for (const Case& c : cases) {
        const std::string program_out = run(c.input).out;
        write_file(input_path, c.input);
        const ProgramRun result = run_program_with_input("/bin/sh", "", shell);
        EXPECT_EQ(result.out, program_out + c.left_unread) << "input: " << c.input;
        EXPECT_EQ(result.exit_status, 0) << "input: " << c.input;
        take_data_files();
    }
}

TEST_F(DialogueTest, ParametersTheRunCannotHandleAreRefused) {
    struct Case {
        const char* input;
        const char* message;
    };
    // "0 0\n" ends early, so the defaults of 100 children and 40 generations apply, and
    // generations need at least one member. The last two cases pass each check on a single number,
    // but their sum is 2147483648, one above the largest int, and the message must show it without
    // wrapping.
    const Case cases[] = {
        {"0 -1 5 5", "Fehler: Groesse der Population ist -1, erlaubt ist mindestens 0. Beende.\n"},
        {"1 -2147483648 5 5",
         "Fehler: Groesse der Population ist -2147483648, erlaubt ist mindestens 0. Beende.\n"},
        {"2 5 -1 5",
         "Fehler: Anzahl der generierten Kinder pro Durchlauf ist -1, erlaubt ist mindestens 0. "
         "Beende.\n"},
        {"0 5 5 -3",
         "Fehler: Anzahl der berechneten Generationen ist -3, erlaubt ist mindestens 0. Beende.\n"},
        {"0 0 5 1",
         "Fehler: Groesse der Population ist 0, erlaubt ist mindestens 1, wenn Generationen "
         "berechnet werden. Beende.\n"},
        {"0 0\n",
         "Fehler: Groesse der Population ist 0, erlaubt ist mindestens 1, wenn Generationen "
         "berechnet werden. Beende.\n"},
        {"0 2147483647 1 0",
         "Fehler: Groesse der Population plus Anzahl der Kinder ist 2147483648, erlaubt ist "
         "hoechstens 2147483647. Beende.\n"},
        {"0 1 2147483647 0",
         "Fehler: Groesse der Population plus Anzahl der Kinder ist 2147483648, erlaubt ist "
         "hoechstens 2147483647. Beende.\n"},
    };
    for (const char* program : kPrograms) {
        for (const Case& c : cases) {
            const ProgramRun result = run(c.input, program);
            EXPECT_EQ(result.exit_status, 1) << "input: " << c.input;
            // kStart is absent: refusal comes after all four prompts but before the run is
            // announced.
            EXPECT_EQ(result.out, kMenu + kPrompts) << "input: " << c.input;
            EXPECT_EQ(result.err, c.message);
            EXPECT_TRUE(data_files().empty()) << "input: " << c.input;
        }
    }
}

// Sanitizer runtimes reserve far more address space than any limit that would make this fail.
#ifndef GAMINIMIZE_SANITIZED
TEST_F(DialogueTest, StorageThatCannotBeObtainedIsReportedAndReleased) {
    // 256 MiB. With 8-byte pointers, 100000000 of them need 800 MB and fail at once, while
    // 20000000 need 160 MB and fit, so that case fails later.
    options_.address_space_limit = 256LL << 20;
    struct Case {
        const char* input;
        const char* message;
    };
    // The pointer array alone is too large; storage runs out among the members; N + M at the
    // largest count that is not refused.
    const Case cases[] = {
        {"0 100000000 0 0\n", "N = 100000000, M = 0, G = 0"},
        {"0 20000000 0 0\n", "N = 20000000, M = 0, G = 0"},
        {"0 2147483646 1 0\n", "N = 2147483646, M = 1, G = 0"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.input);
        EXPECT_EQ(result.exit_status, 1) << "input: " << c.input;
        // Unlike refused parameters, a lack of memory shows only after the start text has been
        // written.
        EXPECT_EQ(result.out, kMenu + kPrompts + kStart) << "input: " << c.input;
        EXPECT_EQ(result.err,
                  std::string("Fehler: nicht genug Speicher fuer ") + c.message + ". Beende.\n");
        EXPECT_TRUE(data_files().empty()) << "input: " << c.input;
    }
}
#endif

}  // namespace

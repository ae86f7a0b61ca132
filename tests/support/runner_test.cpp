// The harness itself: a run it cannot start is reported and leaves nothing open behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <vector>

#include "program_runner.h"

namespace {

constexpr int kDescriptorsLooked = 4096;

std::vector<int> open_descriptors() {
    std::vector<int> open;
    for (int fd = 0; fd < kDescriptorsLooked; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) {
            open.push_back(fd);
        }
    }
    return open;
}

// The descriptor limit below which exactly `free_slots` numbers are unused.
rlim_t limit_leaving(int free_slots) {
    int fd = 0;
    for (int unused = 0; unused < free_slots; ++fd) {
        if (fcntl(fd, F_GETFD) == -1) {
            ++unused;
        }
    }
    return static_cast<rlim_t>(fd);
}

// With room for 1, 3 or 5 more descriptors the first, second or third pipe cannot be made.
TEST(RunnerTest, PipeThatCannotBeMadeLeavesNoDescriptorOpen) {
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    for (const int free_slots : {1, 3, 5}) {
        const std::vector<int> before = open_descriptors();
        rlimit tight = saved;
        tight.rlim_cur = limit_leaving(free_slots);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
        const ProgramRun run = run_program_with_input(GAMINIMIZE_PATH, "3\n");
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
        EXPECT_EQ(run.exit_status, -1) << free_slots << " free";
        EXPECT_EQ(run.out, "") << free_slots << " free";
        EXPECT_EQ(open_descriptors(), before) << free_slots << " free";
    }
}

}  // namespace

// Preloaded into a run of the program, counts its calls of rand and, when the process ends,
// writes the count as one line to the file named by COUNT_DRAWS_FILE.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {
using RandFunction = int (*)();

long long calls = 0;

RandFunction c_library_rand() {
    static const RandFunction next = reinterpret_cast<RandFunction>(dlsym(RTLD_NEXT, "rand"));
    return next;
}

// A static object's destructor runs at exit, after the program's own main has returned.
struct CountWriter {
    ~CountWriter() {
        const char* name = std::getenv("COUNT_DRAWS_FILE");
        std::FILE* file = name != nullptr ? std::fopen(name, "w") : nullptr;
        if (file != nullptr) {
            std::fprintf(file, "%lld\n", calls);
            std::fclose(file);
        }
    }
} count_writer;
}  // namespace

extern "C" int rand() noexcept {
    ++calls;
    return c_library_rand()();
}

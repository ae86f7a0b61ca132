#include "operators.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bitops.h"
#include "constants.h"

namespace {
// One draw, reduced to the number of outcomes.
int draw(int outcomes) {
    return std::rand() % outcomes;
}
}  // namespace

void init_operators() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void erzeuge_individuum(int* individual) {
    for (int g = 0; g < 2; ++g) {
        int gene = 0;
        // Decoded after every drawn bit, not once at the end: that fixes which gene a given run
        // of draws yields, and with it every run of a seed.
        for (int j = 0; j < kGeneBits; ++j) {
            setBit(&gene, j, draw(3) == 1);
            gene = decodeGray(gene);
        }
        individual[g] = gene;
    }
}

void erzeuge_adam_und_eva(int** population, int n) {
    for (int i = 0; i < n; ++i) {
        erzeuge_individuum(population[i]);
    }
}

namespace {
constexpr int kFirstFlipThreshold = 920;
constexpr int kFlipThresholdStep = 4;

void mutate_gene(int* gene) {
    int gray = encodeGray(*gene);
    for (int j = 0; j < kGeneBits; ++j) {
        if (draw(1000) >= kFirstFlipThreshold + kFlipThresholdStep * j) {
            setBit(&gray, j, !isBitSet(gray, j));
        }
    }
    *gene = decodeGray(gray);
}

// Gray bits below point from the first gene, from point up from the second; both genes'
// codes lie in bits 0..19.
int cross_genes(int first, int second, int point) {
    const unsigned below_point = (1u << point) - 1;
    const unsigned first_gray = static_cast<unsigned>(encodeGray(first));
    const unsigned second_gray = static_cast<unsigned>(encodeGray(second));
    return decodeGray(static_cast<int>((first_gray & below_point) | (second_gray & ~below_point)));
}
}  // namespace

void rekombination(int* first_parent, int* second_parent, int* child) {
    const int point = draw(kGeneBits);
    for (int g = 0; g < 2; ++g) {
        child[g] = cross_genes(first_parent[g], second_parent[g], point);
    }
}

void mutation(int* individual) {
    mutate_gene(&individual[0]);
    mutate_gene(&individual[1]);
}

void erzeuge_naechste_generation(int** population, int n, int** offspring, int m) {
    for (int i = 0; i < n; ++i) {
        mutation(population[i]);
    }
    if (n <= 0) {
        return;  // no member to draw parents from
    }
    int child[2];  // one scratch child, reused for all m
    for (int k = 0; k < m; ++k) {
        const int first = draw(n);
        const int second = draw(n);
        rekombination(population[first], population[second], child);
        mutation(child);
        offspring[k][0] = child[0];
        offspring[k][1] = child[1];
    }
}

namespace {
struct Candidate {
    unsigned key;  // the fitness with its sign bit flipped: unsigned order is signed order
    int rank;
};

unsigned sort_key(int fitness) {
    return static_cast<unsigned>(fitness) ^ 0x80000000u;
}

int fitness_of_key(unsigned key) {
    return static_cast<int>(key ^ 0x80000000u);
}

// One stable counting pass on the key byte at shift; skipped when all share that byte.
void distribute_by_byte(std::vector<Candidate>& entries, std::vector<Candidate>& scratch,
                        int shift) {
    std::size_t starts[257] = {};
    for (const Candidate& c : entries) {
        ++starts[((c.key >> shift) & 0xFFu) + 1];
    }
    if (starts[((entries[0].key >> shift) & 0xFFu) + 1] == entries.size()) {
        return;
    }
    for (int digit = 0; digit < 256; ++digit) {
        starts[digit + 1] += starts[digit];
    }
    for (const Candidate& c : entries) {
        scratch[starts[(c.key >> shift) & 0xFFu]++] = c;
    }
    entries.swap(scratch);
}
}  // namespace

void sortiere(int* fitness, int* ranks, int count) {
    if (count <= 1) {
        return;
    }
    // A least-significant-digit radix sort, one byte per pass: stable, so equal fitness keeps
    // its incoming order exactly as an exchange sort would, in linear time.
    std::vector<Candidate> entries(static_cast<std::size_t>(count));
    std::vector<Candidate> scratch(entries.size());
    for (int i = 0; i < count; ++i) {
        entries[i] = {sort_key(fitness[i]), ranks[i]};
    }
    for (int shift = 0; shift < 32; shift += 8) {
        distribute_by_byte(entries, scratch, shift);
    }
    for (int i = 0; i < count; ++i) {
        fitness[i] = fitness_of_key(entries[i].key);
        ranks[i] = entries[i].rank;
    }
}

void selektion(int** population, int n, int** offspring, int m, int* fitness, int* ranks) {
    sortiere(fitness, ranks, n + m);
    if (n <= 0) {
        return;
    }
    // Survivors move up and down, so former members are read from a copy, never in place.
    int(*members)[2] = new int[n][2];
    for (int i = 0; i < n; ++i) {
        members[i][0] = population[i][0];
        members[i][1] = population[i][1];
    }
    for (int i = 0; i < n; ++i) {
        const int candidate = ranks[i];
        const int* source = candidate < n ? members[candidate] : offspring[candidate - n];
        population[i][0] = source[0];
        population[i][1] = source[1];
    }
    delete[] members;
}

namespace {
// An entry that exists but is not a regular file is left alone; so is a regular file that
// cannot be opened for writing. Never blocks: a FIFO is never opened, and the probe of a
// regular file does not wait. former_mode is -1 for a name that holds nothing yet.
bool may_replace(const std::string& name, int& former_mode) {
    struct stat entry;
    if (lstat(name.c_str(), &entry) != 0) {
        former_mode = -1;
        return errno == ENOENT;
    }
    if (!S_ISREG(entry.st_mode)) {
        return false;
    }
    const int probe = open(name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (probe < 0) {
        return false;
    }
    const bool regular = fstat(probe, &entry) == 0 && S_ISREG(entry.st_mode);
    close(probe);
    former_mode = static_cast<int>(entry.st_mode & 07777);
    return regular;
}

// The folder part of name with its slash, or "" for a name without one.
std::string folder_of(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A hidden name beside the file, unique to this process and attempt.
std::string temporary_name_for(const std::string& name, int attempt) {
    const std::string folder = folder_of(name);
    return folder + "." + name.substr(folder.size()) + "." + std::to_string(getpid()) + "." +
           std::to_string(attempt) + ".tmp";
}
}  // namespace

DataFile begin_data_file(const std::string& name) {
    DataFile file = {name, std::string(), -1};
    int former_mode = -1;
    if (!may_replace(name, former_mode)) {
        return file;
    }
    // An ordinary create, so that a new file gets the mode the umask gives; an existing
    // file's mode is carried over to its replacement.
    for (int attempt = 0; attempt < 100 && file.descriptor < 0; ++attempt) {
        file.temporary_name = temporary_name_for(name, attempt);
        file.descriptor = open(file.temporary_name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.descriptor < 0 && errno != EEXIST) {
            return file;
        }
    }
    if (file.descriptor >= 0 && former_mode >= 0 &&
        fchmod(file.descriptor, static_cast<mode_t>(former_mode)) != 0) {
        close(file.descriptor);
        unlink(file.temporary_name.c_str());
        file.descriptor = -1;
    }
    return file;
}

void write_data_line(DataFile& file, const char* line, std::size_t length) {
    while (file.descriptor >= 0 && length > 0) {
        const ssize_t written = write(file.descriptor, line, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // The file is not kept; nothing more is written to it.
            close(file.descriptor);
            unlink(file.temporary_name.c_str());
            file.descriptor = -1;
            return;
        }
        line += written;
        length -= static_cast<std::size_t>(written);
    }
}

void finish_data_file(DataFile& file) {
    if (file.descriptor < 0) {
        return;
    }
    const bool closed = close(file.descriptor) == 0;
    file.descriptor = -1;
    if (!closed || rename(file.temporary_name.c_str(), file.name.c_str()) != 0) {
        unlink(file.temporary_name.c_str());
    }
}

char* format_number(char* text, double value) {
    return text + std::snprintf(text, 32, "%.6g", value);
}

void population_speichern(int** population, int count, std::string file_name) {
    DataFile file = begin_data_file(file_name);
    char line[64];
    for (int i = 0; i < count; ++i) {
        char* end = format_number(line, population[i][0] / kGeneScale);
        *end++ = '\t';
        end = format_number(end, population[i][1] / kGeneScale);
        *end++ = '\n';
        write_data_line(file, line, static_cast<std::size_t>(end - line));
    }
    finish_data_file(file);
}

#include "operators.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bitops.h"
#include "constants.h"

namespace {
// Fills draws with count calls of std::rand, in order. The calls come first and the work on
// their values after: each call takes and releases a lock, and x86 makes a locked instruction
// wait for all earlier loads and stores, so work between two calls adds its whole latency.
void take_draws(int* draws, int count) {
    for (int k = 0; k < count; ++k) {
        draws[k] = std::rand();
    }
}

constexpr int kIndividualDraws = 2 * kGeneBits;

// Gray bit j of a gene drawn alone, as the initial gene has it: set, then decoded once for
// it and once for each later bit. That fixes which gene a given run of draws yields, and with
// it every run of a seed. Decoding is linear over XOR, so a gene is the XOR of the masks of
// its drawn bits: 20 steps independent of each other instead of a chain of 20 decodings.
struct InitialBitMasks {
    int of_bit[kGeneBits];  // plain: GCC 12 vectorises initial_gene over it, not over std::array
};

InitialBitMasks initial_bit_masks() {
    InitialBitMasks masks{};
    for (int j = 0; j < kGeneBits; ++j) {
        masks.of_bit[j] = 1 << j;
        for (int k = j; k < kGeneBits; ++k) {
            masks.of_bit[j] = decodeGray(masks.of_bit[j]);
        }
    }
    return masks;
}
const InitialBitMasks kInitialBitMasks = initial_bit_masks();

// The gene of 20 initial draws: Gray bit j drawn where draw j leaves remainder 1 by 3 (an
// unsigned remainder, as rand's values are never negative). Without a branch, which would
// be mispredicted for a third of the bits.
int initial_gene(const int* draws) {
    int gene = 0;
    for (int j = 0; j < kGeneBits; ++j) {
        const bool drawn = static_cast<unsigned>(draws[j]) % 3u == 1u;
        gene ^= drawn ? kInitialBitMasks.of_bit[j] : 0;
    }
    return gene;
}
}  // namespace

void init_operators() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void erzeuge_individuum(int* individual) {
    int draws[kIndividualDraws];
    take_draws(draws, kIndividualDraws);
    individual[0] = initial_gene(draws);
    individual[1] = initial_gene(draws + kGeneBits);
}

void erzeuge_adam_und_eva(int** population, int n) {
    for (int i = 0; i < n; ++i) {
        erzeuge_individuum(population[i]);
    }
}

namespace {
constexpr unsigned kFirstFlipThreshold = 920;
constexpr unsigned kFlipThresholdStep = 4;

// 1 << j for each Gray bit j, from a table rather than shifted: so the compiler computes a
// gene's 20 comparisons four at a time, as SSE2 has no shift by a count of its own per lane.
constexpr unsigned kGrayBit[kGeneBits] = {1u << 0,  1u << 1,  1u << 2,  1u << 3,  1u << 4,
                                          1u << 5,  1u << 6,  1u << 7,  1u << 8,  1u << 9,
                                          1u << 10, 1u << 11, 1u << 12, 1u << 13, 1u << 14,
                                          1u << 15, 1u << 16, 1u << 17, 1u << 18, 1u << 19};

// The Gray bits of one gene that its 20 mutation draws invert: bit j where the draw's
// remainder by 1000 is at least 920 + 4j. Without a branch: which bits flip is random, so a
// branch per bit would often be mispredicted. Unsigned, as rand's values are never negative:
// a remainder without the sign's correction.
unsigned flipped_gray_bits(const int* draws) {
    unsigned flips = 0;
    for (int j = 0; j < kGeneBits; ++j) {
        const unsigned remainder = static_cast<unsigned>(draws[j]) % 1000u;
        flips |= remainder >= kFirstFlipThreshold + kFlipThresholdStep * j ? kGrayBit[j] : 0u;
    }
    return flips;
}

// Takes one Individual's 40 mutation draws; flips[g] are the Gray bits they invert in gene g.
void draw_mutation(unsigned* flips) {
    int draws[kIndividualDraws];
    take_draws(draws, kIndividualDraws);
    flips[0] = flipped_gray_bits(draws);
    flips[1] = flipped_gray_bits(draws + kGeneBits);
}

void apply_mutation(int* individual, const unsigned* flips) {
    for (int g = 0; g < 2; ++g) {
        individual[g] = decodeGray(encodeGray(individual[g]) ^ static_cast<int>(flips[g]));
    }
}

// Gray bits below point from the first gene, from point up from the second; both genes'
// codes lie in bits 0..19.
int cross_genes(int first, int second, int point) {
    const unsigned below_point = (1u << point) - 1;
    const unsigned first_gray = static_cast<unsigned>(encodeGray(first));
    const unsigned second_gray = static_cast<unsigned>(encodeGray(second));
    return decodeGray(static_cast<int>((first_gray & below_point) | (second_gray & ~below_point)));
}

void cross(const int* first_parent, const int* second_parent, int point, int* child) {
    for (int g = 0; g < 2; ++g) {
        child[g] = cross_genes(first_parent[g], second_parent[g], point);
    }
}

// A child's 43 draws as drawn: its two parents and its crossover point (not yet reduced),
// then its mutation.
struct ChildDraws {
    int first_parent;
    int second_parent;
    int point;
    unsigned flips[2];
};

void draw_child(ChildDraws& draws) {
    draws.first_parent = std::rand();
    draws.second_parent = std::rand();
    draws.point = std::rand();
    draw_mutation(draws.flips);
}

// The children are made in blocks: first the block's draws, then its crossovers. Parents lie
// anywhere in memory; with no draw between them, the loads of a block's parents overlap
// instead of each waiting for the one before.
constexpr int kChildBlock = 256;

// The genes of each child's two parents, first parent's first. A loop of its own, this short,
// keeps many of these loads under way at once.
void gather_parents(int** population, int n, const ChildDraws* draws, int count,
                    int (*parents)[4]) {
    for (int k = 0; k < count; ++k) {
        const int* first_parent = population[draws[k].first_parent % n];
        const int* second_parent = population[draws[k].second_parent % n];
        parents[k][0] = first_parent[0];
        parents[k][1] = first_parent[1];
        parents[k][2] = second_parent[0];
        parents[k][3] = second_parent[1];
    }
}

void make_children(int** population, int n, const ChildDraws* draws, int count, int** offspring) {
    int parents[kChildBlock][4];
    gather_parents(population, n, draws, count, parents);
    for (int k = 0; k < count; ++k) {
        cross(parents[k], parents[k] + 2, draws[k].point % kGeneBits, offspring[k]);
        apply_mutation(offspring[k], draws[k].flips);
    }
}
}  // namespace

void rekombination(int* first_parent, int* second_parent, int* child) {
    cross(first_parent, second_parent, std::rand() % kGeneBits, child);
}

void mutation(int* individual) {
    unsigned flips[2];
    draw_mutation(flips);
    apply_mutation(individual, flips);
}

void erzeuge_naechste_generation(int** population, int n, int** offspring, int m) {
    for (int i = 0; i < n; ++i) {
        mutation(population[i]);
    }
    if (n <= 0) {
        return;  // no member to draw parents from
    }
    ChildDraws draws[kChildBlock];
    for (int start = 0, count = 0; start < m; start += count) {
        count = std::min(kChildBlock, m - start);
        for (int k = 0; k < count; ++k) {
            draw_child(draws[k]);
        }
        make_children(population, n, draws, count, offspring + start);
    }
}

namespace {
// Two ints side by side: a fitness and its rank while sorting, a member's genes in selection.
struct IntPair {
    int first;
    int second;
};

// The buffer that sortiere and selektion share: taken once, kept across generations, grown
// only when a call needs more, and released by selektion_freigeben.
IntPair* shared_buffer = nullptr;
std::size_t shared_buffer_size = 0;

IntPair* buffer_of(std::size_t entries) {
    if (entries > shared_buffer_size) {
        selektion_freigeben();
        shared_buffer = new IntPair[entries];
        shared_buffer_size = entries;
    }
    return shared_buffer;
}

// Byte `pass` (0 lowest) of the fitness with its sign bit flipped: unsigned order is signed
// order.
unsigned key_byte(int fitness, int pass) {
    return ((static_cast<unsigned>(fitness) ^ 0x80000000u) >> (8 * pass)) & 0xFFu;
}

// starts[pass][byte + 1] = how many fitness values have that byte in that pass.
void count_key_bytes(const int* fitness, int count, std::size_t (*starts)[257]) {
    for (int i = 0; i < count; ++i) {
        for (int pass = 0; pass < 4; ++pass) {
            ++starts[pass][key_byte(fitness[i], pass) + 1];
        }
    }
}

// The counts turned into the first position of each byte.
void to_start_positions(std::size_t* starts) {
    for (int byte = 0; byte < 256; ++byte) {
        starts[byte + 1] += starts[byte];
    }
}

// One stable counting pass from the two tables into the pairs, and one back.
void distribute_into_pairs(const int* fitness, const int* ranks, int count, int pass,
                           std::size_t* starts, IntPair* pairs) {
    for (int i = 0; i < count; ++i) {
        pairs[starts[key_byte(fitness[i], pass)]++] = {fitness[i], ranks[i]};
    }
}

void distribute_into_tables(const IntPair* pairs, int count, int pass, std::size_t* starts,
                            int* fitness, int* ranks) {
    for (int i = 0; i < count; ++i) {
        const std::size_t position = starts[key_byte(pairs[i].first, pass)]++;
        fitness[position] = pairs[i].first;
        ranks[position] = pairs[i].second;
    }
}
}  // namespace

void sortiere(int* fitness, int* ranks, int count) {
    if (count <= 1) {
        return;
    }
    // A least-significant-digit radix sort, one byte per pass: stable, so equal fitness keeps
    // its incoming order exactly as an exchange sort would, in linear time. The passes go back
    // and forth between the tables and one buffer, and skip a byte that all values share.
    std::size_t starts[4][257] = {};
    count_key_bytes(fitness, count, starts);
    const int any_value = fitness[0];
    IntPair* pairs = buffer_of(static_cast<std::size_t>(count));
    bool in_pairs = false;
    for (int pass = 0; pass < 4; ++pass) {
        if (starts[pass][key_byte(any_value, pass) + 1] == static_cast<std::size_t>(count)) {
            continue;
        }
        to_start_positions(starts[pass]);
        if (in_pairs) {
            distribute_into_tables(pairs, count, pass, starts[pass], fitness, ranks);
        } else {
            distribute_into_pairs(fitness, ranks, count, pass, starts[pass], pairs);
        }
        in_pairs = !in_pairs;
    }
    for (int i = 0; in_pairs && i < count; ++i) {
        fitness[i] = pairs[i].first;
        ranks[i] = pairs[i].second;
    }
}

void selektion(int** population, int n, int** offspring, int m, int* fitness, int* ranks) {
    sortiere(fitness, ranks, n + m);
    if (n <= 0) {
        return;
    }
    // Survivors move up and down, so former members are read from a copy, never in place.
    IntPair* members = buffer_of(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        members[i] = {population[i][0], population[i][1]};
    }
    for (int i = 0; i < n; ++i) {
        const int candidate = ranks[i];
        if (candidate < n) {
            population[i][0] = members[candidate].first;
            population[i][1] = members[candidate].second;
        } else {
            population[i][0] = offspring[candidate - n][0];
            population[i][1] = offspring[candidate - n][1];
        }
    }
}

void selektion_freigeben() {
    delete[] shared_buffer;
    shared_buffer = nullptr;
    shared_buffer_size = 0;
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

// The file is not kept; nothing more is written to it.
void drop_temporary(DataFile& file) {
    close(file.descriptor);
    unlink(file.temporary_name.c_str());
    file.descriptor = -1;
}

// Writes the filled part of the block and empties it; a write that fails, even after part of
// the block went out, drops the file.
void write_block(DataFile& file) {
    const char* data = file.block;
    std::size_t length = file.filled;
    file.filled = 0;
    while (length > 0) {
        const ssize_t written = write(file.descriptor, data, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            drop_temporary(file);
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}
}  // namespace

void begin_data_file(DataFile& file, const std::string& name) {
    file.name = name;
    file.temporary_name.clear();
    file.descriptor = -1;
    file.filled = 0;
    int former_mode = -1;
    if (!may_replace(name, former_mode)) {
        return;
    }
    // An ordinary create, so that a new file gets the mode the umask gives; an existing
    // file's mode is carried over to its replacement.
    for (int attempt = 0; attempt < 100 && file.descriptor < 0; ++attempt) {
        file.temporary_name = temporary_name_for(name, attempt);
        file.descriptor = open(file.temporary_name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (file.descriptor < 0 && errno != EEXIST) {
            return;
        }
    }
    if (file.descriptor >= 0 && former_mode >= 0 &&
        fchmod(file.descriptor, static_cast<mode_t>(former_mode)) != 0) {
        drop_temporary(file);
    }
}

void write_data_line(DataFile& file, const char* line, std::size_t length) {
    while (file.descriptor >= 0 && length > 0) {
        const std::size_t part = std::min(length, kDataBlockSize - file.filled);
        std::memcpy(file.block + file.filled, line, part);
        file.filled += part;
        line += part;
        length -= part;
        if (file.filled == kDataBlockSize) {
            write_block(file);
        }
    }
}

void finish_data_file(DataFile& file) {
    if (file.descriptor >= 0) {
        write_block(file);
    }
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
    return std::to_chars(text, text + kNumberLength, value, std::chars_format::general, 6).ptr;
}

namespace {
// The digits of 0..99, two characters each: a number's text two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

char* write_digit_pair(char* text, int pair) {
    std::memcpy(text, &kDigitPairs[2 * pair], 2);
    return text + 2;
}
}  // namespace

char* format_coordinate(char* text, int gene) {
    // Six significant digits take gene / 10000 exactly up to 99.9999; from 100 on the last of
    // its four decimals is rounded away, which only the double's own rounding decides when
    // that digit is a 5.
    if (gene < 0 || gene > (1 << kGeneBits) - 1 || (gene >= 1000000 && gene % 10 == 5)) {
        return format_number(text, gene / kGeneScale);
    }
    const int rounded = gene < 1000000 ? gene : (gene + 5) / 10 * 10;
    const int whole = rounded / 10000;
    if (whole >= 100) {
        *text++ = '1';  // no gene reaches 200
        text = write_digit_pair(text, whole - 100);
    } else if (whole >= 10) {
        text = write_digit_pair(text, whole);
    } else {
        *text++ = static_cast<char>('0' + whole);
    }
    const int fraction = rounded % 10000;
    if (fraction == 0) {
        return text;
    }
    // All four decimals written; the end is put after the last one that is not 0.
    const int high = fraction / 100;
    const int low = fraction % 100;
    *text++ = '.';
    write_digit_pair(write_digit_pair(text, high), low);
    if (low == 0) {
        return text + (high % 10 == 0 ? 1 : 2);
    }
    return text + (low % 10 == 0 ? 3 : 4);
}

void population_speichern(int** population, int count, std::string file_name) {
    DataFile file;
    begin_data_file(file, file_name);
    char line[2 * kNumberLength + 2];
    for (int i = 0; i < count; ++i) {
        char* end = format_coordinate(line, population[i][0]);
        *end++ = '\t';
        end = format_coordinate(end, population[i][1]);
        *end++ = '\n';
        write_data_line(file, line, static_cast<std::size_t>(end - line));
    }
    finish_data_file(file);
}

// Evolution operators: the random source, variation, survivor selection and the data files.
// An Individual is an array of two genes (x, y); populations are arrays of pointers to them.
#pragma once

#include <cstddef>
#include <string>

// Seeds the C library's generator once with the current time in whole seconds.
void init_operators();

// Gives both genes of one Individual fresh random values; takes exactly 40 draws.
void erzeuge_individuum(int* individual);

// Fills population members 0..n-1 in order with erzeuge_individuum; nothing for n <= 0.
void erzeuge_adam_und_eva(int** population, int n);

// One-point crossover on the Gray code of both genes with one drawn point (one draw):
// Gray bits below the point from the first parent, the rest from the second.
void rekombination(int* first_parent, int* second_parent, int* child);

// Inverts Gray bit j of each gene when its draw's remainder by 1000 is at least 920 + 4j
// (40 draws).
void mutation(int* individual);

// Mutates members 0..n-1 in place, then fills offspring 0..m-1 with mutated crossovers of two
// uniformly drawn members: 40n + 43m draws.
void erzeuge_naechste_generation(int** population, int n, int** offspring, int m);

// Stable ascending sort of the first count fitness values, ranks carried along.
void sortiere(int* fitness, int* ranks, int count);

// Ranks members and children together and copies the genes of the best n into the population,
// best first. ranks must hold each candidate number 0..n+m-1 once (below n: member, else
// child).
void selektion(int** population, int n, int** offspring, int m, int* fitness, int* ranks);

// Releases the buffer that sortiere and selektion keep from one generation to the next; the
// next call takes it anew.
void selektion_freigeben();

// A data file written whole or not at all: its lines go to a new temporary file beside the
// name, which replaces the name only when every line was written and the file closed without
// error; otherwise the temporary is removed and the name keeps what it held. No reader sees a
// line before the rename, so the lines are collected in a block of fixed size and written a
// block at a time: one system call per block instead of one per line, and memory that does
// not grow with the file.
constexpr std::size_t kDataBlockSize = 65536;
struct DataFile {
    std::string name;
    std::string temporary_name;
    int descriptor;      // of the temporary; -1 when the name is left alone or a write failed
    std::size_t filled;  // bytes of block not yet written
    char block[kDataBlockSize];
};

// Starts file for name. A name that holds anything but a regular file, or a file that cannot
// be opened for writing, is left alone: nothing is written then.
void begin_data_file(DataFile& file, const std::string& name);

// Adds one line to the block, writing the block whenever it is full.
void write_data_line(DataFile& file, const char* line, std::size_t length);

// Writes the rest of the block and puts the file in place if all went well; removes the
// temporary otherwise.
void finish_data_file(DataFile& file);

// Writes value as the stream's default output would (six significant digits) into text and
// returns its end: at most kNumberLength characters, which any double fits.
constexpr int kNumberLength = 16;
char* format_number(char* text, double value);

// Writes gene / 10000 as format_number would, without its conversion of a double for a gene
// in 0..1048575, and returns the end.
char* format_coordinate(char* text, int gene);

// Writes one line "x<TAB>y" per member, coordinates as gene / 10000, as a DataFile.
void population_speichern(int** population, int count, std::string file_name);

// Writes one value per line as a DataFile.
template <typename T>
void vektor_speichern(const T* values, int count, std::string file_name) {
    DataFile file;
    begin_data_file(file, file_name);
    char line[kNumberLength + 1];
    for (int i = 0; i < count; ++i) {
        char* end = format_number(line, values[i]);
        *end++ = '\n';
        write_data_line(file, line, static_cast<std::size_t>(end - line));
    }
    finish_data_file(file);
}

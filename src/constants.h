// What every part of the program agrees on: the gene's width, its scale, the data folder.
#pragma once

// A gene's value lies in its lowest kGeneBits bits, as does its Gray code.
constexpr int kGeneBits = 20;

// gene / kGeneScale is a coordinate, and fitness / kGeneScale is the fitness as printed.
constexpr double kGeneScale = 10000.0;

// The data files go here, below the working directory, which must already hold it.
inline constexpr char kDataFolder[] = "plots/data/";

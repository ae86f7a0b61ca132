#include "bitops.h"

#include <iomanip>
#include <iostream>

#include "constants.h"

int setBit(int* word, int position, bool value) {
    // Unsigned arithmetic: shifting 1 into bit 31 of a signed int is undefined before C++20.
    const unsigned mask = 1u << position;
    const unsigned bits = static_cast<unsigned>(*word);
    *word = static_cast<int>(value ? (bits | mask) : (bits & ~mask));
    return *word;
}

bool isBitSet(int word, int position) {
    if (position > kGeneBits) {
        return false;
    }
    return ((static_cast<unsigned>(word) >> position) & 1u) != 0;
}

int encodeGray(int value) {
    return value ^ (value >> 1);
}

int decodeGray(int code) {
    // Bit n of the value is the XOR of code bits n..19: a prefix XOR from the top, done in
    // five shifts instead of twenty single-bit steps; it runs several times per Individual.
    unsigned value = static_cast<unsigned>(code) & ((1u << kGeneBits) - 1);
    value ^= value >> 1;
    value ^= value >> 2;
    value ^= value >> 4;
    value ^= value >> 8;
    value ^= value >> 16;
    return static_cast<int>(value);
}

int invertBits(int* word) {
    for (int i = 0; i < 32; ++i) {
        setBit(word, i, !isBitSet(*word, i));
    }
    return *word;
}

void printBits(int word) {
    std::cout << std::setw(12) << word << ": ";
    for (int position = kGeneBits - 1; position >= 0; --position) {
        std::cout << (isBitSet(word, position) ? '1' : '0');
    }
    std::cout << std::endl;
}

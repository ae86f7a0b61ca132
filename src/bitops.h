// Single-bit access and 20-bit Gray code conversion on 32-bit words.
#pragma once

// Sets (value true) or clears bit `position` (0..31) of *word; returns the new word.
int setBit(int* word, int position, bool value);

// Bit `position` of word; every position above 20 reads as clear.
bool isBitSet(int word, int position);

// value XOR (value >> 1), the shift arithmetic.
int encodeGray(int value);

// The gene in 0..1048575 whose 20-bit Gray code equals bits 0..19 of code.
int decodeGray(int code);

// Inverts bits 0..20 of *word and sets bits 21..31; returns the new word.
int invertBits(int* word);

// Writes the word right-aligned in 12 columns, ": " and its bits 19..0 as one line.
void printBits(int word);

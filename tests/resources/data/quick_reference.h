#ifndef KOLM_TEST_QUICK_REFERENCE_H
#define KOLM_TEST_QUICK_REFERENCE_H

// The Kolm quick reference (resources/data/kolm.md) as its tests read it:
// the fenced examples, each named by the heading above it, and the prose
// around them.

#include "frontend_test_support.h"

#include <string>
#include <vector>

inline const std::string kBoardPackage = std::string(KOLM_BSP_DIR) + "/Emulator.kbsp";

struct Example {
    int line; // of the opening fence
    // The heading above the example; from the second example under one
    // heading on, its number follows in brackets: "First scripts (2)".
    std::string name;
    std::string code;
};

struct Reference {
    std::vector<Example> examples;
    std::string prose; // everything outside the fenced blocks
};

const Reference &reference();

// Whether the text holds the name as a whole word, followed (after blanks)
// by the character `next` when one is given.
bool holdsName(const std::string &text, const std::string &name, char next = 0);

// A row of a test at one of the two optimisation levels the examples are
// built at.
template <typename T>
struct AtLevel {
    T item;
    int level;
};

// Each item at both levels.
template <typename T>
std::vector<AtLevel<T>> atBothLevels(const std::vector<T> &items)
{
    std::vector<AtLevel<T>> rows;
    for (const T &item : items)
        for (int level : {0, 1})
            rows.push_back({item, level});
    return rows;
}

// Compiles the example for the emulator's board at the optimisation level
// into dir's "example.kcs". An example without `main` is the body of one.
DriverRun compileExample(const Example &example, int level, const ScratchDir &dir);

#endif

// Writes the benchmarks' inputs into a folder, so that scripts/differential.py can compare two
// builds over them too. Needs no engine: the script compiles it with inputs.cpp alone.
// Usage: write_inputs FOLDER
#include <cstdio>

#include "inputs.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_inputs FOLDER\n");
        return 64;
    }
    pelmox::bench::writeInputs(argv[1]);
    return 0;
}

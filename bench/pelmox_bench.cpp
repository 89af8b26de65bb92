// Pelmox benchmarks. Every figure is measured beside its floor in the same run (report.h), in
// groups of one file each (figures.h).
//
// Usage: pelmox_bench [--rounds N] [--only NAME-PREFIX]...
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "figures.h"
#include "inputs.h"
#include "report.h"

using namespace pelmox::bench;

int main(int argc, char** argv) {
    int rounds = 7;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only.emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: pelmox_bench [--rounds N] [--only NAME-PREFIX]...\n");
            return 64;
        }
    }
    int noArguments = 1;
    benchmark::Initialize(&noArguments, argv);
    std::printf("Each figure beside its floor, alternating in %d rounds (medians):\n", rounds);
    if (wanted(only, "doconv")) {
        benchDoConv(rounds, only);
    }
    if (wanted(only, "split-group")) {
        benchSplitGroup(rounds, only);
    }
    if (wanted(only, "cli-1000")) {
        benchThousandFiles(rounds);
    }
    if (wanted(only, "window")) {
        VirtualDisplay display;
        if (wanted(only, "window-start")) {
            benchWindowStart(rounds, display, only);
        }
        if (wanted(only, "window-10mb")) {
            benchWindowAccount(std::max(3, rounds / 2), display);
        }
    }
    if (wanted(only, "cli-memory")) {
        benchPeakMemory(rounds, only);
    }

    printSummary();
    return 0;
}

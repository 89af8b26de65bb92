// Figures 3 and 6: pelmox-cli as a program, over 1,000 files against cp, and its peak memory
// against a program that opens and closes the same input.
#include <string>
#include <vector>

#include "figures.h"
#include "inputs.h"
#include "report.h"

namespace pelmox::bench {

void benchThousandFiles(int rounds) {
    std::vector<std::string> cli{PELMOX_CLI};
    cli.insert(cli.end(), smallInputs().begin(), smallInputs().end());
    std::vector<std::string> cp{"cp"};
    cp.insert(cp.end(), smallInputs().begin(), smallInputs().end());
    cp.push_back((scratch() / "copies").string());
    auto timed = [](const std::vector<std::string>& args, const fs::path& outDir,
                    const char* extension) {
        const auto start = Clock::now();
        const int status = finish(spawn(args));
        const double seconds = secondsSince(start);
        removeMatching(outDir, extension);
        return status == 0 ? seconds * 1e3 : -1;
    };
    auto runCli = [&] { return timed(cli, scratch() / "small", ".v2y"); };
    auto runCp = [&] { return timed(cp, scratch() / "copies", ".txt"); };
    runCli();
    runCp();
    addFigure("cli-1000-files", "pelmox-cli on 1,000 small files / cp of the same files", "ms", 1.3,
              alternate(rounds, 3, runCli, runCp));
}

void benchPeakMemory(int rounds, const std::vector<std::string>& only) {
    const struct {
        const char* name;
        const char* what;
        const fs::path& input;
    } cases[] = {
        {"cli-memory-largest", "pelmox-cli peak memory, largest legal input / open and close",
         largestInput()},
        {"cli-memory-10mb", "pelmox-cli peak memory, 10 MB input / open and close",
         tenMegabyteComments()},
    };
    for (const auto& c : cases) {
        if (!wanted(only, c.name)) {
            continue;
        }
        const std::string input = c.input.string();
        auto cli = [&] {
            const long kib = peakResidentKib({PELMOX_CLI, input});
            removeMatching(scratch(), ".v2y");
            return static_cast<double>(kib);
        };
        auto floor = [&] { return static_cast<double>(peakResidentKib({OPEN_CLOSE, input})); };
        addFigure(c.name, c.what, "KiB", 1.2, alternate(rounds, 1, cli, floor));
    }
}

}  // namespace pelmox::bench

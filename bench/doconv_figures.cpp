// Figures 1 and 2: doConv in process. Google Benchmark runs each side, one registered
// benchmark per side, timed by hand inside each iteration (manual time), so that the
// unlinking of what a run wrote stays outside the time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/card_text.h"
#include "engine/conversion.h"
#include "engine/text_road.h"
#include "figures.h"
#include "helpers.h"
#include "in_process.h"
#include "inputs.h"
#include "report.h"

namespace pelmox::bench {

namespace {

using pelmox::test::fixedTime;
using pelmox::test::NullSink;

double timeDoConv() {
    NullSink sink;
    fs::path ofn;
    const auto start = Clock::now();
    const int result = pelmox::doConv(largestInput(), sink, ofn, fixedTime);
    const double seconds = secondsSince(start);
    ::unlink(ofn.c_str());
    return result == pelmox::kConverted ? seconds : -1;
}

// The safe-write floor: ask whether the input is a regular file and read it; write as many
// bytes as the converter writes to a new temporary file beside it, then rename that into place.
double timeSafeWriteFloor() {
    static std::vector<char> input(fs::file_size(largestInput()) + 1);
    static const std::vector<char> output(kLargestOutputSize, 'v');
    static const std::string target = (scratch() / "floor.v2y").string();
    static const std::string temp = target + ".part";
    const auto start = Clock::now();
    bool ok = isRegular(largestInput()) && readWhole(largestInput(), input);
    ok = safeWrite(temp, target, output) && ok;
    const double seconds = secondsSince(start);
    ::unlink(target.c_str());
    return ok ? seconds : -1;
}

// The plain floor: read the input, write as many bytes to the output file directly.
double timeReadWriteFloor() {
    static std::vector<char> input(fs::file_size(largestInput()) + 1);
    static const std::vector<char> output(kLargestOutputSize, 'v');
    static const std::string target = (scratch() / "floor.v2y").string();
    const auto start = Clock::now();
    bool ok = readWhole(largestInput(), input);
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ok = out >= 0 && writeWhole(out, output) && ok;
    const double seconds = secondsSince(start);
    ::unlink(target.c_str());
    return ok ? seconds : -1;
}

// Keeps the compiler from dropping a copy whose result nobody reads.
void benchmarkBarrier(void* p) {
    asm volatile("" : : "g"(p) : "memory");
}

// The conversion's own work on the largest input, without a file, as the engine does it
// (buildTextFile): the encoding decision, the name line, the label, the cards, their listing
// and the finished file, from the bytes in memory. What doConv does beyond this is the file
// work that the safe-write floor makes too: the status query, the read and the write. The
// reader's first fill copies the input into its block, as a read copies it from the file;
// that copy is the floor's too, so a copy of the same bytes, timed just before, is taken off.
double timeWorkInMemory() {
    static std::string bytes = [] {
        std::ifstream in(largestInput(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    static std::vector<char> copy(bytes.size());
    static const pelmox::ConversionRequest request(largestInput(), {}, fixedTime);
    const auto copyStart = Clock::now();
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmarkBarrier(copy.data());
    const double copySeconds = secondsSince(copyStart);
    NullSink sink;
    const auto start = Clock::now();
    pelmox::MemorySource memory(bytes);
    pelmox::LineReader reader(memory);
    const pelmox::TextFile built =
        pelmox::buildTextFile(request, reader, sink, [](const auto&, const auto&) {});
    const double seconds = secondsSince(start) - copySeconds;
    return built.result == pelmox::kConverted && built.size == kLargestOutputSize ? seconds : -1;
}

}  // namespace

void benchDoConv(int rounds, const std::vector<std::string>& only) {
    registerSide("doconv", timeDoConv, 20);
    registerSide("safe-write-floor", timeSafeWriteFloor, 20);
    registerSide("read-write-floor", timeReadWriteFloor, 20);
    registerSide("work-in-memory", timeWorkInMemory, 20);
    for (int i = 0; i < 50; ++i) {  // warm the caches and the heap
        timeDoConv();
        timeSafeWriteFloor();
    }
    auto toMicroseconds = [](Rounds pairs) {
        for (auto& [m, f] : pairs) {
            m *= 1e6;
            f *= 1e6;
        }
        return pairs;
    };
    if (wanted(only, "doconv-bound")) {
        // The least doConv can take is the status query and read of its input, the safe write
        // of its file and its work in memory, whatever its file handling: the figure is how
        // near it comes to that bound.
        const auto doConv = side("doconv");
        const auto floor = side("safe-write-floor");
        const auto work = side("work-in-memory");
        const auto bound = [&] {
            const double f = floor();
            const double w = work();
            return f > 0 && w > 0 ? f + w : -1;
        };
        addFigure("doconv-bound",
                  "doConv, largest legal input / (stat + read + safe write) + the engine's "
                  "work in memory",
                  "us", 1.15, toMicroseconds(alternate(rounds, 4, doConv, bound)));
    }
    // For information: doConv against each floor alone.
    if (wanted(only, "doconv-safe-write")) {
        addInformation(
            "doconv-safe-write",
            "doConv, largest legal input / stat + read + safe write (temporary file, rename)", "us",
            toMicroseconds(alternate(rounds, 4, side("doconv"), side("safe-write-floor"))));
    }
    if (wanted(only, "doconv-read-write")) {
        addInformation(
            "doconv-read-write", "doConv, largest legal input / read + plain write", "us",
            toMicroseconds(alternate(rounds, 4, side("doconv"), side("read-write-floor"))));
    }
}

}  // namespace pelmox::bench

// The split-group figure: a megabyte of notes made into one group file of many parts, in
// process through the engine's entry point for --split --group, against the file work that
// any safe converter of the same input makes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/group_road.h"
#include "engine/variable_file.h"
#include "figures.h"
#include "helpers.h"
#include "in_process.h"
#include "inputs.h"
#include "report.h"

namespace pelmox::bench {

namespace {

using pelmox::test::fixedTime;
using pelmox::test::NullSink;

const pelmox::GroupRequest& groupRequest() {
    static const pelmox::GroupRequest request = [] {
        pelmox::ConversionOptions options;
        options.split = true;
        return pelmox::GroupRequest({megabyteNotes()}, scratch() / "kurs", options, fixedTime);
    }();
    return request;
}

// As pelmox-cli --split --group=NAME runs it; the group file is removed outside the time.
double timeSplitGroup() {
    NullSink sink;
    fs::path ofn;
    const auto start = Clock::now();
    const int result = pelmox::convertGroup(groupRequest(), sink, ofn);
    const double seconds = secondsSince(start);
    ::unlink(ofn.c_str());
    return result == pelmox::kConverted ? seconds : -1;
}

// The group's bytes, from one conversion before the timing.
const std::vector<char>& groupBytes() {
    static const std::vector<char> bytes = [] {
        NullSink sink;
        fs::path ofn;
        if (pelmox::convertGroup(groupRequest(), sink, ofn) != pelmox::kConverted) {
            return std::vector<char>();
        }
        std::ifstream in(ofn, std::ios::binary);
        std::vector<char> file{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        ::unlink(ofn.c_str());
        return file;
    }();
    return bytes;
}

// The floor: the input's status query and read, and the group's bytes written to a temporary
// file created exclusively beside the target, renamed into place.
double timeSplitGroupFloor() {
    static std::vector<char> input(fs::file_size(megabyteNotes()) + 1);
    static const std::string target = (scratch() / "floor.v2g").string();
    static const std::string temp = target + ".part";
    const std::vector<char>& output = groupBytes();
    const auto start = Clock::now();
    bool ok = isRegular(megabyteNotes()) && readWhole(megabyteNotes(), input);
    ok = safeWrite(temp, target, output) && ok;
    const double seconds = secondsSince(start);
    ::unlink(target.c_str());
    return ok && !output.empty() ? seconds : -1;
}

}  // namespace

void benchSplitGroup(int rounds) {
    const std::vector<char>& group = groupBytes();
    const std::vector<std::uint8_t> bytes(group.begin(), group.end());
    std::printf("%s: %ju bytes of notes => a group of %zu variables, %zu bytes\n",
                megabyteNotes().filename().string().c_str(),
                static_cast<std::uintmax_t>(fs::file_size(megabyteNotes())),
                pelmox::readVariableFile(bytes).variables.size(), bytes.size());
    registerSide("split-group", timeSplitGroup, 10);
    registerSide("split-group-floor", timeSplitGroupFloor, 10);
    for (int i = 0; i < 10; ++i) {  // warm the caches and the heap
        timeSplitGroup();
        timeSplitGroupFloor();
    }
    Rounds pairs = alternate(rounds, 4, side("split-group"), side("split-group-floor"));
    for (auto& [m, f] : pairs) {
        m *= 1e6;
        f *= 1e6;
    }
    addFigure("split-group-1mib",
              "--split --group, 1 MiB of notes / stat + read + safe write of the group's bytes",
              "us", 1.5, pairs);
}

}  // namespace pelmox::bench

// The split-group figure: a megabyte of notes made into one group file of many parts, in
// process through the engine's entry point for --split --group, against the file work that
// any safe converter of the same input makes plus the system's own decoder reading the same
// text once (glibc's iconv, UTF-8 to UTF-16). For information, the same conversion against the
// file work plus the calculator field's own library doing only the character step (libticonv,
// linked into the benchmark alone).
#include <glib.h>
#include <iconv.h>
#include <unistd.h>
// The header spells C's restrict, which C++ knows only as an extension.
#define restrict __restrict
#include <ticonv.h>
#undef restrict

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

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

// The input's bytes, read once before the timing.
const std::vector<char>& notesBytes() {
    static const std::vector<char> bytes = [] {
        std::ifstream in(megabyteNotes(), std::ios::binary);
        return std::vector<char>{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
    }();
    return bytes;
}

// glibc's iconv decoding the megabyte from UTF-8 to UTF-16 in one call, into a buffer of the
// most it can take; the descriptor is opened once, outside the time, and reset before each call.
double timeIconvDecode() {
    static const iconv_t decoder = ::iconv_open("UTF-16LE", "UTF-8");
    static std::vector<char> input = notesBytes();  // iconv takes its input as char*
    static std::vector<char> utf16(2 * input.size());
    if (decoder == reinterpret_cast<iconv_t>(-1)) {
        return -1;
    }
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = utf16.data();
    std::size_t outLeft = utf16.size();
    const auto start = Clock::now();
    ::iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    const std::size_t done = ::iconv(decoder, &in, &inLeft, &out, &outLeft);
    const double seconds = secondsSince(start);
    return done != static_cast<std::size_t>(-1) && inLeft == 0 ? seconds : -1;
}

// libticonv's way from UTF-8 to the calculator's characters: glib's UTF-8 to UTF-16, then its
// table for the Voyage 200; each allocates its result, as a caller of the library gets it.
double timeTiconvCharacters() {
    static const std::string text(notesBytes().begin(), notesBytes().end());
    const auto start = Clock::now();
    gunichar2* utf16 =
        g_utf8_to_utf16(text.c_str(), static_cast<glong>(text.size()), nullptr, nullptr, nullptr);
    char* ti = utf16 != nullptr ? ::ticonv_charset_utf16_to_ti(CALC_V200, utf16) : nullptr;
    const double seconds = secondsSince(start);
    const bool ok = ti != nullptr;
    ::ticonv_ti_free(ti);
    g_free(utf16);
    return ok ? seconds : -1;
}

// The sum of the file work and one decoder, both run in the same round; each part's times are
// kept for the report.
std::function<double()> fileWorkPlus(const std::function<double()>& decoder,
                                     std::vector<double>& fileTimes,
                                     std::vector<double>& decoderTimes) {
    return [decoder, &fileTimes, &decoderTimes, files = side("split-group-floor")] {
        const double f = files();
        const double d = decoder();
        fileTimes.push_back(f * 1e6);
        decoderTimes.push_back(d * 1e6);
        return f > 0 && d > 0 ? f + d : -1;
    };
}

}  // namespace

void benchSplitGroup(int rounds, const std::vector<std::string>& only) {
    const std::vector<char>& group = groupBytes();
    const std::vector<std::uint8_t> bytes(group.begin(), group.end());
    std::printf("%s: %ju bytes of notes => a group of %zu variables, %zu bytes\n",
                megabyteNotes().filename().string().c_str(),
                static_cast<std::uintmax_t>(fs::file_size(megabyteNotes())),
                pelmox::readVariableFile(bytes).variables.size(), bytes.size());
    registerSide("split-group", timeSplitGroup, 10);
    registerSide("split-group-floor", timeSplitGroupFloor, 10);
    registerSide("iconv-decode", timeIconvDecode, 10);
    registerSide("ticonv-characters", timeTiconvCharacters, 10);
    for (int i = 0; i < 10; ++i) {  // warm the caches and the heap
        timeSplitGroup();
        timeSplitGroupFloor();
        timeIconvDecode();
        timeTiconvCharacters();
    }
    auto toMicroseconds = [](Rounds pairs) {
        for (auto& [m, f] : pairs) {
            m *= 1e6;
            f *= 1e6;
        }
        return pairs;
    };
    auto parts = [](const char* first, const std::vector<double>& files, const char* second,
                    const std::vector<double>& decoder) {
        std::printf("  of the floor: %s %.1f us, %s %.1f us (medians)\n", first, median(files),
                    second, median(decoder));
    };
    if (wanted(only, "split-group-1mib")) {
        std::vector<double> files;
        std::vector<double> iconvTimes;
        addFigure("split-group-1mib",
                  "--split --group, 1 MiB of notes / stat + read + safe write of the group's "
                  "bytes + glibc iconv UTF-8 to UTF-16 of the notes",
                  "us", 1.0,
                  toMicroseconds(alternate(rounds, 4, side("split-group"),
                                           fileWorkPlus(side("iconv-decode"), files, iconvTimes))));
        parts("file work", files, "iconv", iconvTimes);
    }
    if (wanted(only, "split-group-ticonv")) {
        std::vector<double> files;
        std::vector<double> ticonvTimes;
        addInformation(
            "split-group-ticonv",
            "--split --group, 1 MiB of notes / stat + read + safe write of the group's "
            "bytes + libticonv's characters (glib UTF-8 to UTF-16, then the TI table)",
            "us",
            toMicroseconds(alternate(rounds, 4, side("split-group"),
                                     fileWorkPlus(side("ticonv-characters"), files, ticonvTimes))));
        parts("file work", files, "libticonv", ticonvTimes);
    }
}

}  // namespace pelmox::bench

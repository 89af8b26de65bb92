// Pelmox benchmarks. Every figure is measured beside its floor in the same run, alternating the
// two in rounds so that a change of the machine's load hits both, and ends as one line:
//   figure <name>: <ratio> (aim <= <aim>) met|missed
// The ratio is the median over the rounds of each round's figure / floor.
//
// The conversion in process is run by Google Benchmark, one registered benchmark per side, and
// timed by hand inside each iteration (manual time), so that the unlinking of what a run wrote
// stays outside the time; the programs are started and timed here.
//
// Usage: pelmox_bench [--rounds N] [--only NAME-PREFIX]...
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/card_text.h"
#include "engine/conversion.h"
#include "engine/notefolio_format.h"
#include "helpers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 != 0 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// ---------------------------------------------------------------- the report

struct Figure {
    std::string name;
    std::string what;  // what is measured, against what
    std::string unit;  // of measured and floor
    double measured = 0;
    double floor = 0;
    double ratio = 0;
    double aim = 0;
    bool valid = false;
};

std::vector<Figure> figures;

// Pairs of (figure, floor) values, one pair per round, become a figure.
void addFigure(const std::string& name, const std::string& what, const std::string& unit,
               double aim, const std::vector<std::pair<double, double>>& rounds) {
    Figure f{name, what, unit};
    f.aim = aim;
    std::vector<double> measured;
    std::vector<double> floor;
    std::vector<double> ratio;
    for (const auto& [m, fl] : rounds) {
        if (m > 0 && fl > 0) {
            measured.push_back(m);
            floor.push_back(fl);
            ratio.push_back(m / fl);
        }
    }
    f.valid = !ratio.empty() && ratio.size() == rounds.size();
    f.measured = median(measured);
    f.floor = median(floor);
    f.ratio = median(ratio);
    std::printf("%s\n", what.c_str());
    std::printf("  %-22s %12.3f %-4s against %12.3f %-4s ratio %.3f  (%zu rounds: %.3f .. %.3f)\n",
                name.c_str(), f.measured, unit.c_str(), f.floor, unit.c_str(), f.ratio,
                ratio.size(), ratio.empty() ? 0 : *std::min_element(ratio.begin(), ratio.end()),
                ratio.empty() ? 0 : *std::max_element(ratio.begin(), ratio.end()));
    std::fflush(stdout);
    figures.push_back(f);
}

// Runs figure and floor alternately, `perRound` times each per round (ABBA order, so that
// neither always runs first), and keeps each round's medians.
std::vector<std::pair<double, double>> alternate(int rounds, int perRound,
                                                 const std::function<double()>& figure,
                                                 const std::function<double()>& floor) {
    std::vector<std::pair<double, double>> result;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> a;
        std::vector<double> b;
        for (int i = 0; i < perRound; ++i) {
            if (i % 2 == 0) {
                a.push_back(figure());
                b.push_back(floor());
            } else {
                b.push_back(floor());
                a.push_back(figure());
            }
        }
        result.emplace_back(median(a), median(b));
    }
    return result;
}

// ---------------------------------------------------------------- set-up shared by all

// Removed with everything in it when the run ends.
const fs::path& scratch() {
    static const pelmox::test::ScratchDir dir("pelmox-bench-");
    [[maybe_unused]] static const bool made = [] {
        fs::create_directories(dir.path() / "small");
        fs::create_directories(dir.path() / "copies");
        return true;
    }();
    return dir.path();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    pelmox::test::writeBytes(path, bytes);
}

// A comment preamble, then cards of ten 58-character lines, with the last card filled so that
// the card text is exactly the most a document holds.
std::string largestLegalInput() {
    std::string text =
        "notes\\big\r\nThe largest document Pelmox converts:\r\nmany cards,\r\n"
        "every byte that fits.\r\n";
    const std::string line(58, 'x');
    std::size_t kept = 0;
    for (int card = 0;; ++card) {
        const std::string title = "Card " + std::to_string(card + 1);
        const std::size_t cardBytes =
            (card > 0 ? 1 : 0) + title.size() + 1 + 10 * (line.size() + 1);
        if (kept + cardBytes + 100 > pelmox::kMaxCardText) {
            break;
        }
        text += "=\r\n" + title + "\r\n";
        for (int i = 0; i < 10; ++i) {
            text += line + "\r\n";
        }
        kept += cardBytes;
    }
    const std::size_t rest = pelmox::kMaxCardText - kept - 1;  // after the last zero byte
    return text + "=\r\n" + std::string(rest - 1, 'y') + "\r\n";
}

constexpr std::size_t kLargestOutputSize = pelmox::kMaxCardText + pelmox::kFileOverhead;

const fs::path& largestInput() {
    static const fs::path path = [] {
        fs::path p = scratch() / "big.txt";
        writeFile(p, largestLegalInput());
        return p;
    }();
    return path;
}

// 10 MB of comment lines after the name line: every line is listed, and the run ends with
// result 5 (no cards).
const fs::path& tenMegabyteComments() {
    static const fs::path path = [] {
        std::string text = "notes\\comments\r\n";
        char line[80];
        for (int i = 0; text.size() < 10'000'000; ++i) {
            const int n = std::snprintf(
                line, sizeof line, "Comment line %07d of a long preamble, never a card.\r\n", i);
            text.append(line, static_cast<std::size_t>(n));
        }
        fs::path p = scratch() / "comments.txt";
        writeFile(p, text);
        return p;
    }();
    return path;
}

const std::vector<std::string>& smallInputs() {
    static const std::vector<std::string> files = [] {
        std::vector<std::string> names;
        for (int i = 0; i < 1000; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "n%04d", i);
            const fs::path p = scratch() / "small" / (std::string(name) + ".txt");
            writeFile(p, std::string("notes\\") + name +
                             "\r\nA small note\r\n=\r\nTitle\r\nOne line\r\n=\r\nSecond card\r\n");
            names.push_back(p.string());
        }
        return names;
    }();
    return files;
}

void removeMatching(const fs::path& dir, const std::string& extension) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == extension) {
            fs::remove(entry.path());
        }
    }
}

using pelmox::test::fixedTime;
using pelmox::test::NullSink;
using pelmox::test::StringSink;

// Where the converter's "Folder:" line goes: nowhere.
std::ostream& nowhere() {
    static std::ostream stream(nullptr);
    return stream;
}

// The environment of a child: ours, with some variables set and some removed.
struct Environment {
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
};

// Starts a program with standard output discarded and standard error into errFd (discarded
// when -1); returns its process id.
pid_t spawn(const std::vector<std::string>& args, const Environment& env = {}, int errFd = -1) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (const auto& [key, value] : env.set) {
        envStrings.push_back(key + "=" + value);
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        if (env.set.count(key) == 0 &&
            std::find(env.unset.begin(), env.unset.end(), key) == env.unset.end()) {
            envStrings.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (const std::string& e : envStrings) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        throw std::runtime_error("cannot start " + args[0]);
    }
    return pid;
}

// Waits for a program; its exit status.
int finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program to its end; what it wrote on standard error.
std::string runForStderr(const std::vector<std::string>& args, const Environment& env) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = spawn(args, env, fds[1]);
    close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    finish(pid);
    return out;
}

bool wanted(const std::vector<std::string>& only, const std::string& name) {
    if (only.empty()) {
        return true;
    }
    // A group ("window") or a figure of it ("window-start-bus") was asked for.
    for (const std::string& prefix : only) {
        if (name.rfind(prefix, 0) == 0 || prefix.rfind(name, 0) == 0) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- 1, 2: doConv in process

double timeDoConv() {
    NullSink sink;
    fs::path ofn;
    const auto start = Clock::now();
    const int result = pelmox::doConv(largestInput(), sink, ofn, fixedTime, nowhere());
    const double seconds = secondsSince(start);
    ::unlink(ofn.c_str());
    return result == pelmox::kConverted ? seconds : -1;
}

// Reads the whole input with raw calls, as any converter must.
bool readWhole(const fs::path& path, std::vector<char>& buffer) {
    const int in = ::open(path.c_str(), O_RDONLY);
    if (in < 0) {
        return false;
    }
    ssize_t n = 0;
    std::size_t got = 0;
    while ((n = ::read(in, buffer.data() + got, buffer.size() - got)) > 0) {
        got += static_cast<std::size_t>(n);
    }
    ::close(in);
    return n == 0;
}

bool writeWhole(int fd, const std::vector<char>& bytes) {
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && ok;
}

// The safe-write floor: read the input; write as many bytes as the converter writes to a new
// temporary file beside it, then rename that into place.
double timeSafeWriteFloor() {
    static std::vector<char> input(fs::file_size(largestInput()) + 1);
    static const std::vector<char> output(kLargestOutputSize, 'v');
    static const std::string target = (scratch() / "floor.v2y").string();
    static const std::string temp = target + ".part";
    const auto start = Clock::now();
    bool ok = readWhole(largestInput(), input);
    const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ok = out >= 0 && writeWhole(out, output) && ::rename(temp.c_str(), target.c_str()) == 0 && ok;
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

// An input held in memory, as a stream.
class MemoryInput : public std::streambuf {
public:
    explicit MemoryInput(std::string& bytes) {
        setg(bytes.data(), bytes.data(), bytes.data() + bytes.size());
    }
};

// The conversion's own work on the largest input, without a file: the name line, the cards,
// their listing and the finished file, from the bytes in memory. What doConv does beyond
// this is reading and writing files and the two status queries it must make. The reader's
// first fill copies the input into its block, as a read copies it from the file; that copy
// is the floor's too, so a copy of the same bytes, timed just before, is taken off.
double timeWorkInMemory() {
    static std::string bytes = [] {
        std::ifstream in(largestInput(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    static std::vector<char> copy(bytes.size());
    const auto copyStart = Clock::now();
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmarkBarrier(copy.data());
    const double copySeconds = secondsSince(copyStart);
    NullSink sink;
    const auto start = Clock::now();
    MemoryInput memory(bytes);
    pelmox::LineReader reader(memory);
    const std::uint8_t* whole = nullptr;
    std::size_t size = 0;
    reader.wholeInput(whole, size);
    const pelmox::NameLine names = pelmox::parseNameLine(reader);
    pelmox::Header header = pelmox::prepareHeader();
    pelmox::CardText cards = pelmox::collectCards(reader, sink);
    pelmox::completeHeader(header, cards.length, cards.count, names.name);
    const std::size_t written = pelmox::finishVariableFile(header, cards.file.data(), cards.length);
    const double seconds = secondsSince(start) - copySeconds;
    return written == kLargestOutputSize ? seconds : -1;
}

// Google Benchmark runs the named side in repetitions of `iterations` iterations; each
// iteration reports the time its function measured. The median of the repetitions' means is the
// side's time, so that a moment of load elsewhere does not make it; -1 when a run failed.
class MedianTime : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                failed = true;
            } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            }
        }
    }
    double time() const { return failed ? -1 : seconds; }

private:
    bool failed = false;
    double seconds = -1;
};

void registerSide(const std::string& name, double (*time)(), int iterations) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [time](benchmark::State& state) {
                                     for (auto _ : state) {
                                         const double seconds = time();
                                         if (seconds < 0) {
                                             state.SkipWithError("the run failed");
                                             break;
                                         }
                                         state.SetIterationTime(seconds);
                                     }
                                 })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

std::function<double()> side(const std::string& name) {
    return [name] {
        MedianTime median;
        // Registered names grow suffixes such as "/iterations:100/manual_time".
        benchmark::RunSpecifiedBenchmarks(&median, "^" + name + "/");
        return median.time();
    };
}

void benchDoConv(int rounds, const std::vector<std::string>& only) {
    registerSide("doconv", timeDoConv, 20);
    registerSide("safe-write-floor", timeSafeWriteFloor, 20);
    registerSide("read-write-floor", timeReadWriteFloor, 20);
    registerSide("work-in-memory", timeWorkInMemory, 20);
    std::vector<std::pair<double, double>> safe;
    std::vector<std::pair<double, double>> plain;
    std::vector<std::pair<double, double>> work;
    for (int i = 0; i < 50; ++i) {  // warm the caches and the heap
        timeDoConv();
        timeSafeWriteFloor();
    }
    if (wanted(only, "doconv-safe-write")) {
        safe = alternate(rounds, 4, side("doconv"), side("safe-write-floor"));
        work = alternate(rounds, 4, side("work-in-memory"), side("safe-write-floor"));
    }
    if (wanted(only, "doconv-read-write")) {
        plain = alternate(rounds, 4, side("doconv"), side("read-write-floor"));
    }
    auto toMicroseconds = [](std::vector<std::pair<double, double>> pairs) {
        for (auto& [m, f] : pairs) {
            m *= 1e6;
            f *= 1e6;
        }
        return pairs;
    };
    if (!safe.empty()) {
        addFigure("doconv-safe-write",
                  "doConv, largest legal input / read + safe write (temporary file, rename)", "us",
                  1.35, toMicroseconds(safe));
    }
    if (!work.empty()) {
        // Not a figure: the least doConv can take is the floor and this work, whatever its
        // file handling, so (floor + work) / floor bounds the first figure from below.
        std::vector<double> bound;
        std::vector<double> microseconds;
        for (const auto& [w, f] : work) {
            bound.push_back((f + w) / f);
            microseconds.push_back(w * 1e6);
        }
        std::printf(
            "  the conversion's work in memory: %.3f us; (floor + work) / floor = %.3f, "
            "the lowest ratio doConv can reach with this work\n",
            median(microseconds), median(bound));
    }
    if (!plain.empty()) {
        addFigure("doconv-read-write", "doConv, largest legal input / read + plain write", "us",
                  1.8, toMicroseconds(plain));
    }
}

// ---------------------------------------------------------------- 3: pelmox-cli, 1,000 files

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

// ---------------------------------------------------------------- 4: the window's start

// A virtual X server for the run, and a connection that hears of every window mapped on it.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        try {
            server_ = spawn(
                {"Xvfb", "-displayfd", fd, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
        } catch (const std::exception&) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        close(fds[1]);
        char buffer[16] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0) {
            name_ = ":" + std::string(buffer).substr(0, std::string(buffer).find('\n'));
            connection_ = xcb_connect(name_.c_str(), nullptr);
            xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(connection_);
        }
        close(fds[0]);
    }
    ~VirtualDisplay() {
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
        if (server_ > 0) {
            kill(server_, SIGTERM);
            finish(server_);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return connection_ != nullptr && !xcb_connection_has_error(connection_); }
    const std::string& name() const { return name_; }

    // Starts a program and waits until it maps a window; the time that took, in milliseconds.
    // The window's size is left in width and height.
    double timeToMap(const std::vector<std::string>& args, Environment env, int& width,
                     int& height) {
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection_)) {
            free(stale);
        }
        env.set["DISPLAY"] = name_;
        env.set["QT_QPA_PLATFORM"] = "xcb";
        const auto start = Clock::now();
        const pid_t pid = spawn(args, env);
        double seconds = -1;
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (seconds < 0 && poll(&p, 1, 10000) > 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && seconds < 0) {
                    seconds = secondsSince(start);
                    auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(
                        connection_, xcb_get_geometry(connection_, map->window), nullptr);
                    if (geometry != nullptr) {
                        width = geometry->width;
                        height = geometry->height;
                        free(geometry);
                    }
                }
                free(event);
            }
        }
        kill(pid, SIGTERM);
        finish(pid);
        return seconds < 0 ? -1 : seconds * 1e3;
    }

private:
    pid_t server_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
};

// A session bus of the run's own, as a desktop has one.
class SessionBus {
public:
    SessionBus() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        try {
            daemon_ = spawn({"dbus-daemon", "--session", "--nofork",
                             "--print-address=" + std::to_string(fds[1])});
        } catch (const std::exception&) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        close(fds[1]);
        char buffer[512] = {};
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 10000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0) {
            address_ = std::string(buffer).substr(0, std::string(buffer).find('\n'));
        }
        close(fds[0]);
    }
    ~SessionBus() {
        if (daemon_ > 0) {
            kill(daemon_, SIGTERM);
            finish(daemon_);
        }
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    const std::string& address() const { return address_; }

private:
    pid_t daemon_ = -1;
    std::string address_;
};

void benchWindowStart(int rounds, VirtualDisplay& display, const std::vector<std::string>& only) {
    if (!display.ok()) {
        std::printf("  no virtual X server (install xvfb): window figures skipped\n");
        return;
    }
    SessionBus bus;
    Environment withBus;
    withBus.set["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    Environment withoutBus;
    withoutBus.unset = {"DBUS_SESSION_BUS_ADDRESS"};

    int width = 0;
    int height = 0;
    display.timeToMap({PELMOX_WINDOW}, withoutBus, width, height);  // learns the size
    const std::vector<std::string> bare{BARE_WINDOW, std::to_string(width), std::to_string(height),
                                        "Text file to convert:"};
    int w = 0;
    int h = 0;
    for (const char* name : {"window-start-bus", "window-start-no-bus"}) {
        if (!wanted(only, name)) {
            continue;
        }
        const bool onBus = std::string(name) == "window-start-bus";
        if (onBus && bus.address().empty()) {
            std::printf("  no session bus (install dbus): %s skipped\n", name);
            continue;
        }
        const Environment& env = onBus ? withBus : withoutBus;
        auto pelmox = [&] { return display.timeToMap({PELMOX_WINDOW}, env, w, h); };
        auto floor = [&] { return display.timeToMap(bare, env, w, h); };
        pelmox();
        floor();
        addFigure(name,
                  std::string("pelmox start to mapped / bare Qt window with a line of text, ") +
                      (onBus ? "with" : "without") + " a session bus",
                  "ms", 1.10, alternate(rounds, 4, pelmox, floor));
    }
}

// ---------------------------------------------------------------- 5: the window's long account

struct WindowRun {
    double seconds = -1;
    long peakKib = -1;
    int lines = 0;
    int width = 0;
    int height = 0;
};

WindowRun runWindowAccount(const std::vector<std::string>& args, const VirtualDisplay& display) {
    Environment env;
    env.set["DISPLAY"] = display.name();
    env.set["QT_QPA_PLATFORM"] = "xcb";
    env.unset = {"DBUS_SESSION_BUS_ADDRESS"};
    const std::string out = runForStderr(args, env);
    WindowRun run;
    const auto at = out.find("measured ");
    if (at != std::string::npos) {
        std::sscanf(out.c_str() + at, "measured %lf %ld %d %d %d", &run.seconds, &run.peakKib,
                    &run.lines, &run.width, &run.height);
    }
    return run;
}

void benchWindowAccount(int rounds, VirtualDisplay& display) {
    if (!display.ok()) {
        return;
    }
    const fs::path& input = tenMegabyteComments();
    // The account exactly as the window shows it, for the bare box.
    StringSink account;
    account.text = "Opening " + input.string() + " ... \r\n";
    fs::path ofn;
    if (pelmox::doConv(input, account, ofn, fixedTime, nowhere()) != pelmox::kNoCards) {
        std::printf("  the 10 MB input did not end in result 5: figure skipped\n");
        return;
    }
    account.text += "Conversion process failed!!!";
    const fs::path accountFile = scratch() / "account.txt";
    writeFile(accountFile, account.text);

    const std::vector<std::string> form{WINDOW_ACCOUNT, "form", input.string()};
    const WindowRun first = runWindowAccount(form, display);
    if (first.seconds < 0) {
        std::printf("  the window did not convert the 10 MB input: figure skipped\n");
        return;
    }
    const std::vector<std::string> bare{WINDOW_ACCOUNT, "bare", accountFile.string(),
                                        std::to_string(first.width), std::to_string(first.height)};
    const WindowRun bareFirst = runWindowAccount(bare, display);
    if (bareFirst.lines != first.lines) {
        std::printf("  the window shows %d lines, the bare box %d\n", first.lines, bareFirst.lines);
    }
    std::vector<std::pair<double, double>> time;
    std::vector<std::pair<double, double>> memory;
    for (int round = 0; round < rounds; ++round) {
        WindowRun a;
        WindowRun b;
        if (round % 2 == 0) {
            a = runWindowAccount(form, display);
            b = runWindowAccount(bare, display);
        } else {
            b = runWindowAccount(bare, display);
            a = runWindowAccount(form, display);
        }
        time.emplace_back(a.seconds * 1e3, b.seconds * 1e3);
        memory.emplace_back(static_cast<double>(a.peakKib), static_cast<double>(b.peakKib));
    }
    addFigure("window-10mb-time",
              "window converting 10 MB of comment lines, Convert to closing text / the same "
              "account shown at once in a bare QPlainTextEdit",
              "ms", 2.0, time);
    addFigure("window-10mb-memory", "peak memory of the same two", "KiB", 1.5, memory);
}

// ---------------------------------------------------------------- 6: peak memory

// Runs a program to its end and reads its peak resident memory (VmHWM) as it exits. The
// kernel's figure for a finished child (ru_maxrss) would also count the memory its parent had
// before the exec.
long peakResidentKib(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        raise(SIGSTOP);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    long peak = -1;
    while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        int signal = WSTOPSIG(status);
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            std::ifstream proc("/proc/" + std::to_string(pid) + "/status");
            for (std::string line; std::getline(proc, line);) {
                if (line.rfind("VmHWM:", 0) == 0) {
                    peak = std::stol(line.substr(6));
                }
            }
            signal = 0;
        } else if (signal == SIGTRAP) {
            signal = 0;  // the stop after exec
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    return peak;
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

}  // namespace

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

    std::printf("\n");
    for (const Figure& f : figures) {
        std::printf("figure %s: %.3f (aim <= %.2f) %s\n", f.name.c_str(), f.ratio, f.aim,
                    f.valid && f.ratio <= f.aim ? "met" : "missed");
    }
    return 0;
}

// Pelmox benchmarks. Every figure is measured beside its floor in the same run and printed at
// the end as a ratio against that floor, with the aim it is held to.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/card_text.h"
#include "engine/conversion.h"
#include "helpers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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

const fs::path& largestInput() {
    static const fs::path path = [] {
        fs::path p = scratch() / "big.txt";
        pelmox::test::writeBytes(p, largestLegalInput());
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
            pelmox::test::writeBytes(
                p, std::string("notes\\") + name +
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

// Starts a program with its output discarded; returns its process id.
pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (const std::string& e : envStrings) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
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

// ---------------------------------------------------------------- 1: doConv in process

void BM_DoConvLargest(benchmark::State& state) {
    const fs::path& input = largestInput();
    std::ostream nowhere(nullptr);  // the "Folder:" line is dropped
    for (auto _ : state) {
        pelmox::test::NullSink sink;
        fs::path ofn;
        if (pelmox::doConv(input, sink, ofn, pelmox::test::fixedTime, nowhere) !=
            pelmox::kConverted) {
            state.SkipWithError("the conversion failed");
            break;
        }
        fs::remove(ofn);
    }
}

// Reading the same input and writing as many bytes as the converter writes, to a new file in
// the same directory.
void BM_ReadWriteFloor(benchmark::State& state) {
    const fs::path& input = largestInput();
    const fs::path output = scratch() / "floor.v2y";
    const std::string bytes(pelmox::kMaxCardText + 102, 'v');
    std::string text(fs::file_size(input), '\0');
    for (auto _ : state) {
        std::ifstream in(input, std::ios::binary);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        benchmark::DoNotOptimize(text);
        std::ofstream out(output, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        fs::remove(output);
    }
}

// Not the floor: the same, written the way the converter must write (a temporary file renamed
// into place, after the status queries for the input, the output and the temporary name), to
// tell the cost of writing safely from the converter's own work.
void BM_SafeWriteFloor(benchmark::State& state) {
    const fs::path& input = largestInput();
    const fs::path output = scratch() / "floor.v2y";
    const fs::path temp = scratch() / "floor.v2y.1.part";
    const std::string bytes(pelmox::kMaxCardText + 102, 'v');
    std::string text(fs::file_size(input), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(fs::is_directory(input));
        std::ifstream in(input, std::ios::binary);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(fs::exists(output));
        benchmark::DoNotOptimize(fs::exists(temp));
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        fs::rename(temp, output);
        fs::remove(output);
    }
}

// ---------------------------------------------------------------- 2: pelmox-cli, 1,000 files

void BM_CliThousandFiles(benchmark::State& state) {
    std::vector<std::string> args{PELMOX_CLI};
    args.insert(args.end(), smallInputs().begin(), smallInputs().end());
    for (auto _ : state) {
        if (finish(spawn(args)) != 0) {
            state.SkipWithError("pelmox-cli failed");
            break;
        }
        removeMatching(scratch() / "small", ".v2y");
    }
}

void BM_CpThousandFiles(benchmark::State& state) {
    std::vector<std::string> args{"cp"};
    args.insert(args.end(), smallInputs().begin(), smallInputs().end());
    args.push_back((scratch() / "copies").string());
    for (auto _ : state) {
        finish(spawn(args));
        removeMatching(scratch() / "copies", ".txt");
    }
}

// ---------------------------------------------------------------- 3: the window's start

// A virtual X server for the run, and a connection that hears of every window mapped on it.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        server_ =
            spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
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
    bool ok() const { return connection_ != nullptr && !xcb_connection_has_error(connection_); }
    const std::string& name() const { return name_; }

    // Starts a program and waits until it maps a window; the time that took. The window's
    // size is left in width and height.
    double timeToMap(const std::vector<std::string>& args, int& width, int& height) {
        while (xcb_generic_event_t* stale = xcb_poll_for_event(connection_)) {
            free(stale);
        }
        const auto start = Clock::now();
        const pid_t pid = spawn(args, {"DISPLAY=" + name_, "QT_QPA_PLATFORM=xcb"});
        double seconds = -1;
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (seconds < 0 && poll(&p, 1, 10000) > 0) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && seconds < 0) {
                    seconds = std::chrono::duration<double>(Clock::now() - start).count();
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
        return seconds;
    }

private:
    pid_t server_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
};

VirtualDisplay* display = nullptr;
int windowWidth = 650;
int windowHeight = 455;

void timeWindow(benchmark::State& state, const std::vector<std::string>& args, bool keepSize) {
    if (display == nullptr || !display->ok()) {
        state.SkipWithError("no virtual X server (install xvfb)");
        return;
    }
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        const double seconds = display->timeToMap(args, width, height);
        if (seconds < 0) {
            state.SkipWithError("no window was mapped");
            break;
        }
        if (keepSize) {
            windowWidth = width;
            windowHeight = height;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_WindowStart(benchmark::State& state) {
    timeWindow(state, {PELMOX_WINDOW}, true);
}

// Runs after BM_WindowStart, with the size the Pelmox window had.
void BM_EmptyWindowStart(benchmark::State& state) {
    timeWindow(state, {EMPTY_WINDOW, std::to_string(windowWidth), std::to_string(windowHeight)},
               false);
}

// Not the floor: the same empty window with one line of text, to tell the part of the start
// that any window with text pays (loading the fonts) from Pelmox's own.
void BM_EmptyWindowWithTextStart(benchmark::State& state) {
    timeWindow(state,
               {EMPTY_WINDOW, std::to_string(windowWidth), std::to_string(windowHeight),
                "Text file to convert:"},
               false);
}

// ---------------------------------------------------------------- 4: peak memory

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

void peakMemory(benchmark::State& state, const std::vector<std::string>& args) {
    long peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, peakResidentKib(args));
        removeMatching(scratch(), ".v2y");
    }
    state.counters["peak_rss_kib"] = static_cast<double>(peak);
}

void BM_CliPeakMemory(benchmark::State& state) {
    peakMemory(state, {PELMOX_CLI, largestInput().string()});
}

void BM_OpenClosePeakMemory(benchmark::State& state) {
    peakMemory(state, {OPEN_CLOSE, largestInput().string()});
}

BENCHMARK(BM_DoConvLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWriteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SafeWriteFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CpThousandFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_WindowStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_EmptyWindowStart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_EmptyWindowWithTextStart)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK(BM_CliPeakMemory)->Iterations(5);
BENCHMARK(BM_OpenClosePeakMemory)->Iterations(5);

// Keeps each benchmark's time and counters for the ratios.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                const std::string& name = run.run_name.function_name;
                time[name] = run.GetAdjustedRealTime();
                for (const auto& [key, counter] : run.counters) {
                    counters[name + "/" + key] = counter.value;
                }
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> time;
    std::map<std::string, double> counters;
};

void printRatio(const char* what, const std::map<std::string, double>& values,
                const std::string& measured, const std::string& floor, double aim) {
    const auto m = values.find(measured);
    const auto f = values.find(floor);
    if (m == values.end() || f == values.end() || f->second <= 0) {
        std::printf("%-52s   n/a\n", what);
        return;
    }
    const double ratio = m->second / f->second;
    if (aim > 0) {
        std::printf("%-52s %6.2f  (aim: at most %.2f, %s)\n", what, ratio, aim,
                    ratio <= aim ? "met" : "MISSED");
    } else {
        std::printf("%-52s %6.2f\n", what, ratio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    VirtualDisplay virtualDisplay;
    display = &virtualDisplay;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\nRatios against their floors, measured side by side in this run:\n");
    printRatio("1. doConv, largest input / read + write floor", collector.time, "BM_DoConvLargest",
               "BM_ReadWriteFloor", 1.5);
    printRatio("   doConv / the same with a safe write", collector.time, "BM_DoConvLargest",
               "BM_SafeWriteFloor", 0);
    printRatio("2. pelmox-cli, 1,000 files / cp of the same", collector.time, "BM_CliThousandFiles",
               "BM_CpThousandFiles", 2.0);
    printRatio("3. window start to mapped / empty Qt window", collector.time, "BM_WindowStart",
               "BM_EmptyWindowStart", 1.25);
    printRatio("   window start / empty window with a line of text", collector.time,
               "BM_WindowStart", "BM_EmptyWindowWithTextStart", 0);
    printRatio("4. pelmox-cli peak memory / open and close", collector.counters,
               "BM_CliPeakMemory/peak_rss_kib", "BM_OpenClosePeakMemory/peak_rss_kib", 0);
    return 0;
}

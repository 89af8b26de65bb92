// Figures 4 and 5: the window's start against a bare Qt window, and the window's long account
// against the same account shown at once in a bare text box.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "figures.h"
#include "helpers.h"
#include "inputs.h"
#include "report.h"

namespace pelmox::bench {

namespace {

using pelmox::test::fixedTime;
using pelmox::test::StringSink;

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

}  // namespace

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

void benchWindowAccount(int rounds, VirtualDisplay& display) {
    if (!display.ok()) {
        return;
    }
    const fs::path& input = tenMegabyteComments();
    // The account exactly as the window shows it, for the bare box.
    StringSink account;
    account.text = "Opening " + input.string() + " ... \r\n";
    fs::path ofn;
    if (pelmox::doConv(input, account, ofn, fixedTime) != pelmox::kNoCards) {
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
    // The memory of each run is kept on the side while alternate() times the pair.
    std::vector<double> formKib;
    std::vector<double> bareKib;
    auto timed = [&display](const std::vector<std::string>& args, std::vector<double>& kib) {
        const WindowRun run = runWindowAccount(args, display);
        kib.push_back(static_cast<double>(run.peakKib));
        return run.seconds < 0 ? -1 : run.seconds * 1e3;
    };
    const Rounds time = alternate(
        rounds, 1, [&] { return timed(form, formKib); }, [&] { return timed(bare, bareKib); });
    Rounds memory;
    for (std::size_t i = 0; i < formKib.size() && i < bareKib.size(); ++i) {
        memory.emplace_back(formKib[i], bareKib[i]);
    }
    addFigure("window-10mb-time",
              "window converting 10 MB of comment lines, Convert to closing text / the same "
              "account shown at once in a bare QPlainTextEdit",
              "ms", 2.0, time);
    addFigure("window-10mb-memory", "peak memory of the same two", "KiB", 1.5, memory);
}

}  // namespace pelmox::bench

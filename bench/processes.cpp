#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "report.h"

extern char** environ;

namespace pelmox::bench {

pid_t spawn(const std::vector<std::string>& args, const Environment& env, int errFd) {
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

int finish(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

AnnouncingServer::AnnouncingServer(const std::function<std::vector<std::string>(int fd)>& args) {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    try {
        pid_ = spawn(args(fds[1]));
    } catch (const std::exception&) {
        close(fds[0]);
        close(fds[1]);
        return;
    }
    close(fds[1]);
    char buffer[512] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 10000) > 0 && read(fds[0], buffer, sizeof buffer - 1) > 0) {
        line_ = std::string(buffer).substr(0, std::string(buffer).find('\n'));
    }
    close(fds[0]);
}

AnnouncingServer::~AnnouncingServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        finish(pid_);
    }
}

VirtualDisplay::VirtualDisplay()
    : server_([](int fd) {
          return std::vector<std::string>{"Xvfb", "-displayfd",   std::to_string(fd), "-screen",
                                          "0",    "1600x1200x24", "-nolisten",        "tcp"};
      }) {
    if (server_.announced().empty()) {
        return;
    }
    name_ = ":" + server_.announced();
    connection_ = xcb_connect(name_.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

VirtualDisplay::~VirtualDisplay() {
    if (connection_ != nullptr) {
        xcb_disconnect(connection_);
    }
}

double VirtualDisplay::timeToMap(const std::vector<std::string>& args, Environment env, int& width,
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

SessionBus::SessionBus()
    : daemon_([](int fd) {
          return std::vector<std::string>{"dbus-daemon", "--session", "--nofork",
                                          "--print-address=" + std::to_string(fd)};
      }) {}

}  // namespace pelmox::bench

// Programs the benchmarks start: spawned with an environment of their own, waited for, their
// peak memory read; and the two servers a window needs, a virtual X display and a session bus.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pelmox::bench {

// The environment of a child: ours, with some variables set and some removed.
struct Environment {
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
};

// Starts a program with standard output discarded and standard error into errFd (discarded
// when -1); returns its process id. Throws when it cannot be started.
pid_t spawn(const std::vector<std::string>& args, const Environment& env = {}, int errFd = -1);

// Waits for a program; its exit status.
int finish(pid_t pid);

// Runs a program to its end; what it wrote on standard error.
std::string runForStderr(const std::vector<std::string>& args, const Environment& env);

// Runs a program to its end and reads its peak resident memory (VmHWM) as it exits, in KiB.
long peakResidentKib(const std::vector<std::string>& args);

// A server that announces itself on a file descriptor it is given: started with the arguments
// made for that descriptor, its first line read (for at most 10 s), stopped when this ends.
class AnnouncingServer {
public:
    explicit AnnouncingServer(const std::function<std::vector<std::string>(int fd)>& args);
    ~AnnouncingServer();
    AnnouncingServer(const AnnouncingServer&) = delete;
    AnnouncingServer& operator=(const AnnouncingServer&) = delete;

    // What it announced, without the line end; empty when it did not start or say anything.
    const std::string& announced() const { return line_; }

private:
    pid_t pid_ = -1;
    std::string line_;
};

// A virtual X server for the run, and a connection that hears of every window mapped on it.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ok() const { return connection_ != nullptr && !xcb_connection_has_error(connection_); }
    const std::string& name() const { return name_; }

    // Starts a program and waits until it maps a window; the time that took, in milliseconds.
    // The window's size is left in width and height.
    double timeToMap(const std::vector<std::string>& args, Environment env, int& width,
                     int& height);

private:
    AnnouncingServer server_;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
};

// A session bus of the run's own, as a desktop has one.
class SessionBus {
public:
    SessionBus();
    const std::string& address() const { return daemon_.announced(); }

private:
    AnnouncingServer daemon_;
};

}  // namespace pelmox::bench

#include "engine/output_name.h"

#include <system_error>
#include <utility>
#include <vector>

#include "engine/account_text.h"
#include "engine/warnings.h"

namespace pelmox {

namespace fs = std::filesystem;

std::string timeStamp(const std::tm& time) {
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &time);
    return std::string(buffer, n);
}

namespace {

constexpr char kNeverInWindowsNames[] = "<>:\"|?*";

// Windows drops spaces at the end of a name's part, so "con .x" is the device too.
bool isDeviceName(std::string_view part) {
    while (!part.empty() && part.back() == ' ') {
        part.remove_suffix(1);
    }
    std::string upper(part);
    for (char& c : upper) {
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL") {
        return true;
    }
    return upper.size() == 4 &&
           (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
           upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

WindowsName windowsFileName(std::string_view utf8Name) {
    WindowsName windows{std::string(utf8Name), {}};
    std::string characters;
    bool control = false;
    for (char& c : windows.name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            control = true;
        } else if (std::string_view(kNeverInWindowsNames).find(c) == std::string_view::npos) {
            continue;
        } else if (characters.find(c) == std::string::npos) {
            characters += c;
        }
        c = '_';
    }
    std::vector<std::string> why;
    const std::string_view device = std::string_view(utf8Name).substr(0, utf8Name.find('.'));
    if (isDeviceName(device)) {
        windows.name.insert(device.size(), "_");
        why.push_back(fillIn("Windows keeps the name %s for a device",
                             {device.substr(0, device.find_last_not_of(' ') + 1)}));
    }
    if (!characters.empty()) {
        why.push_back(fillIn("a Windows file name cannot hold %s", {characters}));
    }
    if (control) {
        why.push_back("a Windows file name cannot hold control characters");
    }
    for (std::size_t at = 0; at < why.size(); ++at) {
        windows.why += (at == 0 ? "" : "; ") + why[at];
    }
    return windows;
}

WindowsName hostFileName(const std::string& utf8Name, bool windowsNames) {
    return windowsNames ? windowsFileName(utf8Name) : WindowsName{utf8Name, {}};
}

void warnRenamed(TextSink& outBox, const std::string& wanted, const WindowsName& host,
                 const fs::path& source) {
    if (host.why.empty()) {
        return;
    }
    const std::string text =
        fillIn("the file %s is written as %s: %s.", {wanted, host.name, host.why});
    outBox.AppendText(kWarningPrefix + text + "\r\n");
    Problem warning;
    warning.severity = Problem::kWarning;
    warning.cause = Warnings::kFileName;
    warning.place.source = source;
    warning.text = text;
    outBox.AddProblem(warning);
}

std::string hostFileName(const std::string& utf8Name, bool windowsNames, TextSink& outBox,
                         const fs::path& source) {
    WindowsName host = hostFileName(utf8Name, windowsNames);
    warnRenamed(outBox, utf8Name, host, source);
    return std::move(host.name);
}

OutputName::OutputName(fs::path wanted, const std::tm& time)
    : wanted_(std::move(wanted)), time_(time), path_(wanted_) {}

fs::path OutputName::nameAfter(int clashes) const {
    if (clashes == 0) {
        return wanted_;
    }
    fs::path name = wanted_;
    const fs::path extension = name.extension();
    std::string stamp = "." + timeStamp(time_);
    if (clashes > 1) {
        stamp += "-" + std::to_string(clashes);
    }
    name.replace_extension(fs::u8path(stamp));
    name += extension;
    return name;
}

const fs::path& OutputName::avoidClash(TextSink& outBox) {
    return moveOn(outBox, clashes_);
}

const fs::path& OutputName::taken(TextSink& outBox) {
    outBox.AppendText(fillIn("Output file %s already exists!\r\n", {path_.u8string()}));
    const int first = clashes_;
    path_ = nameAfter(++clashes_);
    return moveOn(outBox, first);
}

const fs::path& OutputName::moveOn(TextSink& outBox, int first) {
    std::error_code ec;
    while (fs::exists(fs::symlink_status(path_, ec))) {
        outBox.AppendText(fillIn("Output file %s already exists!\r\n", {path_.u8string()}));
        path_ = nameAfter(++clashes_);
    }
    if (clashes_ != first) {
        outBox.AppendText(fillIn("Saving output in %s ... \r\n", {path_.u8string()}));
    }
    return path_;
}

Temporary temporaryFor(bool replace) {
    return replace ? Temporary::kNamed : Temporary::kUnnamed;
}

bool commitNamed(OutputName& name, OutputFile& out, fs::path& ofn, TextSink& outBox,
                 std::string_view settled, bool replace) {
    std::error_code ec;
    if (replace && fs::is_regular_file(fs::symlink_status(name.path(), ec)) && out.replaceOlder()) {
        outBox.AppendText(fillIn("Replaced %s.\r\n", {name.path().u8string()}));
        if (!settled.empty()) {
            outBox.AppendText(settled);
        }
        return true;
    }
    // Nothing to replace, or what is there is no file to replace: named as without the choice.
    const bool free = out.commit();
    if (!free) {
        ofn = name.avoidClash(outBox);
        out.retarget(ofn);
    }
    if (!settled.empty()) {
        outBox.AppendText(settled);
    }
    return free || commitUnder(name, out, ofn, outBox);
}

bool commitUnder(OutputName& name, OutputFile& out, fs::path& ofn, TextSink& outBox) {
    while (!out.commit()) {
        if (!out.taken()) {
            return false;
        }
        ofn = name.taken(outBox);
        out.retarget(ofn);
    }
    return true;
}

}  // namespace pelmox

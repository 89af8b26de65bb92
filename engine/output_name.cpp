/*
 * Builds the names a run's output may take and commits an OutputFile under the first free one.
 * OutputName holds the current path and a clash count: nameAfter derives a name from the count,
 * and moveOn steps past names that already exist. commitNamed lets the commit itself test the
 * wanted name, then falls back to avoidClash and commitUnder.
 */
#include "engine/output_name.h"

#include <system_error>
#include <utility>

#include "engine/account_text.h"

namespace pelmox {

namespace fs = std::filesystem;

std::string timeStamp(const std::tm& time) {
    char buffer[64];
    // The format fills 14 characters, so the buffer is ample; only the n characters strftime
    // reports are kept.
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &time);
    return std::string(buffer, n);
}

OutputName::OutputName(fs::path wanted, const std::tm& time)
    : wanted_(std::move(wanted)), time_(time), path_(wanted_) {}

fs::path OutputName::nameAfter(int clashes) const {
    if (clashes == 0) {
        return wanted_;
    }
    fs::path name = wanted_;
    const fs::path extension = name.extension();
    // With wanted "out/notes.txt", one clash gives "out/notes.STAMP.txt" and three clashes give
    // "out/notes.STAMP-3.txt".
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
    // The count moves before moveOn, so first differs and the "Saving output in" line is always
    // written.
    const int first = clashes_;
    path_ = nameAfter(++clashes_);
    return moveOn(outBox, first);
}

const fs::path& OutputName::moveOn(TextSink& outBox, int first) {
    std::error_code ec;
    // symlink_status counts a dangling link as taken, just as commit refuses one.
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
    // Any failed commit moves the path past taken names, and the file is retargeted before
    // commitUnder retries.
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
    // Each taken name raises the clash count, so every retry uses a new name.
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

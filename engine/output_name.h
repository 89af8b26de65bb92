// Naming an output file: the time stamp of a run, and the rule that never lets a run replace a
// file or directory that is already there.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/output_file.h"
#include "engine/text_sink.h"

namespace pelmox {

// The time stamp of a run, 14 digits: year, month, day, hour, minute, second.
std::string timeStamp(const std::tm& time);

// The names a run's output may take, in order: the wanted name; the same name with the run's
// time stamp before the extension; then with "-2", "-3", ... after the time stamp.
class OutputName {
public:
    OutputName(std::filesystem::path wanted, const std::tm& time);

    // Moves on from the current name to the first that no file or directory has. Each name
    // passed over is said to exist, and where the output goes instead.
    const std::filesystem::path& avoidClash(TextSink& outBox);
    // The current name was taken after all, by a file made since avoidClash looked: says so,
    // and moves on to the next free name.
    const std::filesystem::path& taken(TextSink& outBox);
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path nameAfter(int clashes) const;
    // From the current name on, the first free one; says where the output goes when it is no
    // longer the name after `first` clashes.
    const std::filesystem::path& moveOn(TextSink& outBox, int first);

    std::filesystem::path wanted_;
    std::tm time_;
    std::filesystem::path path_;
    int clashes_ = 0;
};

// Commits out under the wanted name when no file has it, which the commit itself finds out
// with no look beforehand; otherwise moves on as avoidClash does, saying so, and commits under
// the first free name, which ofn then holds. `settled` goes to the account once the name is
// known, after the lines about names passed over. False when the commit fails otherwise.
// With `replace`, a regular file at the wanted name is replaced instead (out must be a named
// temporary), and the account says "Replaced NAME."; anything else there is passed over still.
bool commitNamed(OutputName& name, OutputFile& out, std::filesystem::path& ofn, TextSink& outBox,
                 std::string_view settled, bool replace = false);

// The temporary a writer stages for a file: unnamed where it can be, but named where the user
// asked to replace an older file, since a link never replaces.
Temporary temporaryFor(bool replace);

// Commits out under the name's current path, or, when another file took that path since it
// was chosen, under the next free one, which ofn then holds. False when the commit fails
// otherwise; out.error() says why.
bool commitUnder(OutputName& name, OutputFile& out, std::filesystem::path& ofn, TextSink& outBox);

}  // namespace pelmox

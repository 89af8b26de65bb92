// Where a run writes what it tells: the window's output box, standard output in pelmox-cli, a
// string in the tests. Beside the account, the sink hears the pieces of the run's answer (the
// Outcome) as the run comes to them, and words the choices the account advises the way its
// front end offers them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/outcome.h"

namespace pelmox {

class TextSink {
public:
    virtual ~TextSink() = default;
    // Appends UTF-8 text at the end of the account; nothing appended is ever taken back.
    virtual void AppendText(std::string_view utf8) = 0;
    // The names line, "Folder: ...\tFilename: ...\n" (UTF-8), a channel of its own beside the
    // account: a text's run sends it once its name line names something, whatever comes of the
    // run. A sink that does not override this drops it.
    virtual void AppendNames(std::string_view line) { static_cast<void>(line); }

    // The answer, piece by piece: a file written or about to be, a problem, the counts of the
    // notes (added up over a group's inputs). A sink that keeps no answer drops them.
    virtual void AddFile(const WrittenFile& file) { static_cast<void>(file); }
    virtual void AddProblem(const Problem& problem) { static_cast<void>(problem); }
    virtual void AddCounts(int cards, std::size_t bytes, int parts) {
        static_cast<void>(cards), static_cast<void>(bytes), static_cast<void>(parts);
    }

    // The front end's own sentence for a choice that would help, without a line end: "how to
    // make the choice, and what it does". For kEncodingAuto, `reading` is the encoding the
    // file's bytes would then be read in ("UTF-8", "UTF-16"). Empty where this front end gives
    // no such advice; a sink that does not override this gives none.
    virtual std::string ChoiceWords(Choice choice, std::string_view reading) const {
        static_cast<void>(choice), static_cast<void>(reading);
        return {};
    }
};

// The account's line of advice for a choice: the sink's words and CR LF, or nothing.
std::string adviceLine(const TextSink& outBox, Choice choice);

// A run's failure: appends the result's account text, filled in with `value`, and the
// "Reason: " line where there is one, and gives the failure to the answer; returns the code.
int refuseWith(TextSink& outBox, int code, std::string_view value = {},
               std::string_view reasonLine = {}, const std::filesystem::path& source = {});

// Hands everything on to another sink, and gives each problem that names no source file the
// input of the run: in a group's answer every problem then says which input it is in, and the
// front ends can say "b.txt: Line 4, column 3: ...".
class ProblemsOf : public TextSink {
public:
    ProblemsOf(TextSink& to, const std::filesystem::path& source) : to_(to), source_(source) {}
    void AppendText(std::string_view utf8) override { to_.AppendText(utf8); }
    void AppendNames(std::string_view line) override { to_.AppendNames(line); }
    void AddFile(const WrittenFile& file) override { to_.AddFile(file); }
    void AddProblem(const Problem& problem) override {
        if (!problem.place.source.empty()) {
            to_.AddProblem(problem);
            return;
        }
        Problem named = problem;
        named.place.source = source_;
        to_.AddProblem(named);
    }
    void AddCounts(int cards, std::size_t bytes, int parts) override {
        to_.AddCounts(cards, bytes, parts);
    }
    std::string ChoiceWords(Choice choice, std::string_view reading) const override {
        return to_.ChoiceWords(choice, reading);
    }

private:
    TextSink& to_;
    const std::filesystem::path& source_;
};

// Hands the account, the names line and the words on to another sink, and keeps the answer's
// pieces in an Outcome of the caller's (its result is the caller's to set).
class AnswerKeeper : public TextSink {
public:
    AnswerKeeper(TextSink& account, Outcome& answer) : account_(account), answer_(answer) {}
    void AppendText(std::string_view utf8) override { account_.AppendText(utf8); }
    void AppendNames(std::string_view line) override { account_.AppendNames(line); }
    void AddFile(const WrittenFile& file) override { answer_.files.push_back(file); }
    void AddProblem(const Problem& problem) override { answer_.problems.push_back(problem); }
    void AddCounts(int cards, std::size_t bytes, int parts) override {
        answer_.cards += cards;
        answer_.bytes += bytes;
        answer_.parts += parts;
    }
    std::string ChoiceWords(Choice choice, std::string_view reading) const override {
        return account_.ChoiceWords(choice, reading);
    }

private:
    TextSink& account_;
    Outcome& answer_;
};

// Hands the account text on with every CR LF as LF, for a front end that prints the account
// as its host ends lines (the window's box keeps CR LF). A bare LF stays; a lone CR is the
// input's own byte and stays. `out` takes each piece in order.
template <typename Out>
void withLfLineEnds(std::string_view utf8, Out&& out) {
    std::size_t from = 0;
    for (std::size_t crlf; (crlf = utf8.find("\r\n", from)) != std::string_view::npos;
         from = crlf + 2) {
        out(utf8.substr(from, crlf - from));
        out(std::string_view("\n"));
    }
    out(utf8.substr(from));
}

}  // namespace pelmox

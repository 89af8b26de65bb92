/*
 * Turns account text into the one-line form a Problem carries, and reports a refusal both to the
 * account and as a Problem. refuseWith fills in the result's account text, appends it and its
 * reason to the sink, then adds the problem that failureProblem builds from both through
 * asOneLine.
 */
#include "engine/outcome.h"

#include "engine/account_text.h"
#include "engine/text_sink.h"

namespace pelmox {

std::string asOneLine(std::string_view accountText) {
    std::string line;
    line.reserve(accountText.size());
    for (std::size_t at = 0; at < accountText.size(); ++at) {
        const char c = accountText[at];
        // So CRLF becomes one space, not two; a lone CR is kept: "A\r\nB\r\n" gives "A B".
        if (c == '\r' && at + 1 < accountText.size() && accountText[at + 1] == '\n') {
            continue;  // the LF after it gives the space
        }
        line += c == '\n' ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

Problem failureProblem(int code, std::string_view text, std::string_view reasonLine,
                       Choice advice) {
    Problem failure;
    failure.cause = code;
    failure.text = asOneLine(text);
    const std::string reason = asOneLine(reasonLine);
    if (!reason.empty()) {
        failure.text += " " + reason;
    }
    failure.advice = advice;
    return failure;
}

std::string adviceLine(const TextSink& outBox, Choice choice) {
    std::string words = outBox.ChoiceWords(choice, {});
    if (!words.empty()) {
        // The line end is added only to words that exist, so a choice without words adds nothing.
        words += "\r\n";
    }
    return words;
}

int refuseWith(TextSink& outBox, int code, std::string_view value, std::string_view reasonLine,
               const std::filesystem::path& source) {
    const std::string text = fillIn(resultTexts(code).account, {value});
    outBox.AppendText(text);
    outBox.AppendText(reasonLine);
    Problem failure = failureProblem(code, text, reasonLine);
    failure.place.source = source;
    outBox.AddProblem(failure);
    return code;
}

}  // namespace pelmox

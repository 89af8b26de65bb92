// The engine for the web page: one call converts (or reads back) one file that the page hands
// over as bytes, writing into emscripten's in-memory file system, and answers with what pelmox-cli
// would print and write for it; another converts several files into one group file, as pelmox-cli
// --group does; a third checks the typed notes as that conversion reads them, in memory, for the
// notes workshop. Nothing else of the page lives here.
#include <emscripten.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/account_text.h"
#include "engine/byte_source.h"
#include "engine/conversion.h"
#include "engine/group_road.h"
#include "engine/input_file.h"
#include "engine/line_source.h"
#include "engine/model_facts.h"
#include "engine/option_names.h"
#include "engine/text_road.h"
#include "engine/ti_charset.h"
#include "engine/warnings.h"
#include "web/js_value.h"

namespace {

namespace fs = std::filesystem;

// Each call gets this folder afresh, so no earlier output clashes with the new one's name.
const fs::path kWorkFolder = "/pelmox";

// The account as pelmox-cli prints it: CR LF becomes LF, a lone CR stays, and the names line
// comes in between where the converter sends it.
class AccountText : public pelmox::TextSink {
public:
    void AppendText(std::string_view utf8) override {
        pelmox::withLfLineEnds(utf8, [this](std::string_view piece) { text.append(piece); });
    }
    void AppendNames(std::string_view line) override { text.append(line); }
    std::string text;
};

// The page's choices, {model, encoding, keepFolder, replaceMissing, split, kind}, spelled as
// pelmox-cli spells them (a choice left out is off, a kind left out a NoteFolio document). The
// advice in the account names the page's own choices.
pelmox::ConversionOptions optionsFrom(const emscripten::val& choices) {
    pelmox::ConversionOptions options;
    options.model =
        pelmox::modelNamed(choices["model"].as<std::string>()).value_or(pelmox::Model::kVoyage200);
    options.encoding = pelmox::encodingNamed(choices["encoding"].as<std::string>())
                           .value_or(pelmox::EncodingChoice::kAuto);
    options.keepFolder = choices["keepFolder"].as<bool>();
    options.replaceMissing = choices["replaceMissing"].as<bool>();
    options.split = !choices["split"].isUndefined() && choices["split"].as<bool>();
    if (!choices["kind"].isUndefined()) {
        options.kind = pelmox::kindNamed(choices["kind"].as<std::string>())
                           .value_or(pelmox::VariableKind::kNoteFolio);
    }
    options.frontEnd = pelmox::FrontEnd::kPage;
    return options;
}

std::string readWhole(const fs::path& path) {
    pelmox::InputFile in(path);
    std::uint64_t size = 0;
    std::string bytes;
    if (in.size(size)) {
        bytes.resize(static_cast<std::size_t>(size));
        bytes.resize(in.read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
    }
    return bytes;
}

emscripten::val bytesOf(const std::string& data) {
    return emscripten::val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(data.size(), data.data()));
}

// The name after the arrow in "Part K => path" or "Reading file => path", or nothing. The
// file read may hold the arrow itself: the path is what follows the last one.
std::string_view arrowTarget(std::string_view line) {
    const bool part = line.substr(0, pelmox::kPartLead.size()) == pelmox::kPartLead;
    const bool reading = line.substr(0, pelmox::kReadingLead.size()) == pelmox::kReadingLead;
    const std::size_t arrow = part      ? line.find(pelmox::kPartArrow)
                              : reading ? line.rfind(pelmox::kPartArrow)
                                        : std::string_view::npos;
    return arrow == std::string_view::npos ? std::string_view()
                                           : line.substr(arrow + pelmox::kPartArrow.size());
}

// The files a conversion wrote into the work folder, by name, in the order the account names
// them: split notes name each part ("Part K => name"), a group read back each text ("Reading
// group => name"), then "Saving output in name ..." where that name was taken; anything else
// written follows by name. The inputs are no output.
std::vector<std::string> writtenFiles(const std::string& account,
                                      const std::vector<fs::path>& inputs, const fs::path& ofn) {
    std::vector<std::string> named;
    std::error_code ec;
    std::size_t from = 0;
    while (from < account.size()) {
        std::size_t end = account.find('\n', from);
        if (end == std::string::npos) {
            end = account.size();
        }
        std::string_view line(account.data() + from, end - from);
        from = end + 1;
        const std::string_view target = arrowTarget(line);
        if (!target.empty()) {
            named.push_back(fs::u8path(target).filename().u8string());
        } else if (!named.empty() &&
                   line.substr(0, pelmox::kSavingLead.size()) == pelmox::kSavingLead &&
                   line.size() > pelmox::kSavingLead.size() + pelmox::kSavingTail.size() &&
                   line.substr(line.size() - pelmox::kSavingTail.size()) == pelmox::kSavingTail) {
            line.remove_prefix(pelmox::kSavingLead.size());
            line.remove_suffix(pelmox::kSavingTail.size());
            named.back() = fs::u8path(line).filename().u8string();
        }
    }
    // A line of the input that looks like one of those names nothing written.
    named.erase(std::remove_if(named.begin(), named.end(),
                               [&](const std::string& name) {
                                   return !fs::is_regular_file(kWorkFolder / fs::u8path(name), ec);
                               }),
                named.end());
    if (named.empty()) {
        named.push_back(ofn.filename().u8string());
    }
    std::vector<std::string> others;
    for (const fs::directory_entry& entry : fs::directory_iterator(kWorkFolder, ec)) {
        const std::string name = entry.path().filename().u8string();
        const bool input = std::any_of(inputs.begin(), inputs.end(),
                                       [&](const fs::path& in) { return in.u8string() == name; });
        if (entry.is_regular_file(ec) && !input &&
            std::find(named.begin(), named.end(), name) == named.end()) {
            others.push_back(name);
        }
    }
    std::sort(others.begin(), others.end());
    named.insert(named.end(), others.begin(), others.end());
    return named;
}

// Each call starts in this folder afresh, made the current one, so that the engine writes
// beside its inputs as pelmox-cli writes beside the files it is given.
void enterWorkFolder() {
    std::error_code ec;
    fs::remove_all(kWorkFolder, ec);
    fs::create_directory(kWorkFolder, ec);
    fs::current_path(kWorkFolder, ec);
}

void leaveWorkFolder() {
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(kWorkFolder, ec);
}

void writeFile(const fs::path& path, const std::string& bytes) {
    const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
        std::size_t done = 0;
        for (ssize_t part; done < bytes.size() &&
                           (part = ::write(out, bytes.data() + done, bytes.size() - done)) > 0;) {
            done += static_cast<std::size_t>(part);
        }
        ::close(out);
    }
}

// The answer to a conversion, read from the work folder before it goes: {result, account, name,
// bytes, files}, as convert() describes it.
emscripten::val answerOf(int result, const AccountText& account,
                         const std::vector<fs::path>& inputs, const fs::path& ofn) {
    std::string output;
    emscripten::val files = emscripten::val::array();
    if (result == pelmox::kConverted) {
        output = readWhole(ofn);
        for (const std::string& name : writtenFiles(account.text, inputs, ofn)) {
            emscripten::val one = emscripten::val::object();
            one.set("name", name);
            one.set("bytes", bytesOf(readWhole(kWorkFolder / fs::u8path(name))));
            files.call<void>("push", one);
        }
    }
    emscripten::val answer = emscripten::val::object();
    answer.set("result", result);
    answer.set("account", account.text);
    answer.set("name", result == pelmox::kConverted ? ofn.filename().u8string() : std::string());
    answer.set("bytes", bytesOf(output));
    answer.set("files", files);
    return answer;
}

// Converts the file named fileName with the given bytes and the page's choices. Answers
// {result, account, name, bytes, files}: the result code, the account from the "Opening" line
// to the closing text, the output's file name and bytes (empty after a failure), and every
// file written as [{name, bytes}] (split notes write one for each part, a group read back one
// text for each document; the first is name and bytes).
emscripten::val convert(const std::string& fileName, const std::string& bytes,
                        const emscripten::val& choices) {
    enterWorkFolder();
    const fs::path inFile = fs::u8path(fileName).filename();
    // The engine reads the bytes where they are. The input's name stays taken in the folder,
    // as beside a file on a computer, so that an output that would take it is named otherwise
    // as pelmox-cli names it.
    writeFile(inFile, {});
    pelmox::MemorySource input(bytes);

    AccountText account;
    account.AppendText(pelmox::kOpeningPrefix + inFile.u8string() + pelmox::kOpeningSuffix);
    fs::path ofn;
    const int result = pelmox::doConv(pelmox::ConversionRequest(inFile, optionsFrom(choices)),
                                      input, account, ofn);
    account.AppendText(pelmox::closingText(result));
    account.AppendText("\n");
    emscripten::val answer = answerOf(result, account, {inFile}, ofn);
    leaveWorkFolder();
    return answer;
}

// The group's name as the page's text box gives it: a file name, never a path; "notes" when
// nothing is left.
fs::path groupNamed(const std::string& typed) {
    fs::path name = fs::u8path(typed).filename();
    const std::string spelled = name.u8string();
    if (spelled.find_first_not_of(" .") == std::string::npos) {
        return "notes";
    }
    return name;
}

// Converts several files, [{name, bytes}] in the order given, into one group file named from
// groupName with the model's group extension, as pelmox-cli --group=NAME does for files of
// those names. Two files of one name (from two folders) cannot lie side by side: each later one
// goes into a folder numbered by its place in the list. Answers as convert() does, the group
// file the one file written.
emscripten::val convertGroup(const emscripten::val& given, const std::string& groupName,
                             const emscripten::val& choices) {
    enterWorkFolder();
    std::vector<fs::path> inputs;
    std::error_code ec;
    const unsigned count = given["length"].as<unsigned>();
    for (unsigned i = 0; i < count; ++i) {
        fs::path input = fs::u8path(given[i]["name"].as<std::string>()).filename();
        if (std::find(inputs.begin(), inputs.end(), input) != inputs.end()) {
            fs::create_directory(std::to_string(i + 1), ec);
            input = fs::path(std::to_string(i + 1)) / input;
        }
        writeFile(input, given[i]["bytes"].as<std::string>());
        inputs.push_back(input);
    }

    AccountText account;
    fs::path ofn;
    const int result = pelmox::convertGroup(
        pelmox::GroupRequest(inputs, groupNamed(groupName), optionsFrom(choices)), account, ofn);
    account.AppendText(pelmox::closingText(result));
    account.AppendText("\n");
    emscripten::val answer = answerOf(result, account, inputs, ofn);
    leaveWorkFolder();
    return answer;
}

// One thing the account says is wrong (an error) or changed (a warning), with its place where
// the account gives one ("Line N, column M: ..." or "Line N: ..."); the text starts there.
struct Problem {
    bool warning = false;
    int line = 0;  // 0: no place
    int column = 0;
    std::string text;
};

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The number at the start of text, or 0; text moves past its digits.
int leadingNumber(std::string_view& text) {
    int number = 0;
    std::size_t at = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && number < 100000000; ++at) {
        number = number * 10 + (text[at] - '0');
    }
    text.remove_prefix(at);
    return number;
}

Problem placed(bool warning, std::string_view text) {
    Problem problem{warning, 0, 0, std::string(text)};
    if (startsWith(text, "Line ")) {
        text.remove_prefix(5);
        problem.line = leadingNumber(text);
        if (startsWith(text, ", column ")) {
            text.remove_prefix(9);
            problem.column = leadingNumber(text);
        }
    }
    return problem;
}

// The failures that are about the name line say so with its place.
bool aboutNameLine(int result) {
    return result == pelmox::kBlankNameLine || result == pelmox::kNameTooLong ||
           result == pelmox::kNoNameLine;
}

// The problems in an account (LF line ends): every line the engine starts with "Line " (the
// places of a failure) or with "Warning: ", and a "Reason: " line joined to the problem before
// it. The input's own lines are listed indented, or between two rules of colons: those are
// passed over. A failure that names no place is the failure's own text. "and N more." and
// the advice that names one of the page's choices go to `more`.
std::vector<Problem> problemsIn(const std::string& account, int result, std::string& more) {
    std::vector<Problem> problems;
    bool inHead = false;
    std::size_t from = 0;
    while (from < account.size()) {
        std::size_t end = account.find('\n', from);
        if (end == std::string::npos) {
            end = account.size();
        }
        const std::string_view line(account.data() + from, end - from);
        from = end + 1;
        if (startsWith(line, "::::::::")) {
            inHead = !inHead;
        } else if (inHead) {
            continue;
        } else if (startsWith(line, pelmox::kWarningPrefix)) {
            problems.push_back(placed(true, line.substr(sizeof pelmox::kWarningPrefix - 1)));
        } else if (result != pelmox::kConverted && startsWith(line, "Line ")) {
            problems.push_back(placed(false, line));
        } else if (startsWith(line, "Reason: ") && !problems.empty()) {
            problems.back().text.append(" ").append(line);
        } else if (result != pelmox::kConverted && startsWith(line, "and ") &&
                   line.find(" more") != std::string_view::npos) {
            more = line;
        } else if (startsWith(line, "The choice \"") || startsWith(line, "Choose ")) {
            // The account's advice names a choice of the page that mends the problems.
            more += (more.empty() ? "" : " ") + std::string(line);
        }
    }
    const bool placedError =
        std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return !p.warning; });
    if (result != pelmox::kConverted && !placedError) {
        std::string text = pelmox::resultTexts(result).account;
        std::size_t at;
        while ((at = text.find("\r\n")) != std::string::npos) {
            text.replace(at, 2, " ");
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        // Any "Reason: " the account adds to the failure follows its text.
        const std::size_t reason = account.find("\nReason: ");
        if (reason != std::string::npos) {
            const std::size_t reasonEnd = account.find('\n', reason + 1);
            text += " " + account.substr(reason + 1, reasonEnd - reason - 1);
        }
        Problem failure{false, aboutNameLine(result) ? 1 : 0, 0, text};
        if (failure.line != 0) {
            failure.text = "Line 1: " + failure.text;
        }
        problems.insert(problems.begin(), failure);
    }
    // Errors first: they are what stops the conversion.
    std::stable_partition(problems.begin(), problems.end(),
                          [](const Problem& p) { return !p.warning; });
    return problems;
}

// The cards as the calculator holds them, each card's lines joined by LF, every calculator
// byte shown as the Unicode character it stands for (» is the store arrow by then).
std::vector<std::string> cardsShown(std::string_view text) {
    std::vector<std::string> cards(1);
    for (const char c : text) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b == 0) {
            cards.emplace_back();
        } else if (b == '\r') {
            cards.back() += '\n';
        } else {
            pelmox::appendUtf8(cards.back(), pelmox::tiCharacter(b));
        }
    }
    for (std::string& card : cards) {
        if (!card.empty() && card.back() == '\n') {
            card.pop_back();
        }
    }
    return cards;
}

// Checks typed notes as the conversion of them reads them (as UTF-8, with the page's choices),
// building the file in memory and writing none. Answers {result, problems, more, cards,
// bytes, cardCount, documents}: problems as [{warning, line, column, text}], the cards as the
// calculator holds them, the room they take (bytes of card text and cards; -1 after a failure)
// and how many documents they become (more than 1 only for split notes; 0 after a failure).
emscripten::val check(const std::string& text, const emscripten::val& choices) {
    pelmox::ConversionOptions options = optionsFrom(choices);
    options.encoding = pelmox::EncodingChoice::kUtf8;
    options.inputKind = pelmox::InputKind::kLayout;
    pelmox::MemorySource input(text);
    pelmox::LineReader reader(input);
    AccountText account;
    const pelmox::TextFile built =
        pelmox::buildTextFile(pelmox::ConversionRequest("notes", options), reader, account,
                              [](const std::string&, const std::string&) {});

    std::string more;
    const std::vector<Problem> problems = problemsIn(account.text, built.result, more);
    emscripten::val listed = emscripten::val::array();
    for (const Problem& problem : problems) {
        emscripten::val one = emscripten::val::object();
        one.set("warning", problem.warning);
        one.set("line", problem.line);
        one.set("column", problem.column);
        one.set("text", problem.text);
        listed.call<void>("push", one);
    }
    emscripten::val cards = emscripten::val::array();
    if (built.result == pelmox::kConverted) {
        for (const std::string& card : cardsShown(built.cards.text())) {
            cards.call<void>("push", card);
        }
    }
    const bool converted = built.result == pelmox::kConverted;
    emscripten::val answer = emscripten::val::object();
    answer.set("result", built.result);
    answer.set("problems", listed);
    answer.set("more", more);
    answer.set("cards", cards);
    answer.set("bytes", converted ? static_cast<int>(built.cards.length) : -1);
    answer.set("cardCount", converted ? built.cards.count : -1);
    answer.set("documents", converted ? std::max<int>(1, static_cast<int>(built.parts.size())) : 0);
    return answer;
}

// The engine's table of model facts for the page: each model's --model value, name and
// extensions, and a document's limits, so that the page shows what the engine writes.
emscripten::val facts() {
    emscripten::val models = emscripten::val::array();
    for (const pelmox::Model model : pelmox::kModels) {
        const pelmox::ModelFacts& f = pelmox::modelFacts(model);
        emscripten::val one = emscripten::val::object();
        one.set("value", std::string(f.option));
        one.set("name", std::string(f.name));
        one.set("noteFolio", std::string(f.noteFolioExtension));
        one.set("text", std::string(f.textEditorExtension));
        one.set("group", std::string(f.groupExtension));
        models.call<void>("push", one);
    }
    emscripten::val answer = emscripten::val::object();
    answer.set("models", models);
    answer.set("maxCardText", static_cast<double>(pelmox::kMaxCardText));
    answer.set("maxCards", pelmox::kMaxCardsPerVariable);
    answer.set("maxTextLines", static_cast<double>(pelmox::kMaxTextLines));
    return answer;
}

}  // namespace

// The page's three calls, through web/engine_glue.js: each takes its arguments' handles over
// and hands back its answer's.
extern "C" {

EMSCRIPTEN_KEEPALIVE int pelmox_convert(int fileName, int bytes, int choices) {
    using emscripten::val;
    return convert(val::take(fileName).as<std::string>(), val::take(bytes).as<std::string>(),
                   val::take(choices))
        .release();
}

EMSCRIPTEN_KEEPALIVE int pelmox_convert_group(int given, int groupName, int choices) {
    using emscripten::val;
    return convertGroup(val::take(given), val::take(groupName).as<std::string>(),
                        val::take(choices))
        .release();
}

EMSCRIPTEN_KEEPALIVE int pelmox_check(int text, int choices) {
    using emscripten::val;
    return check(val::take(text).as<std::string>(), val::take(choices)).release();
}

EMSCRIPTEN_KEEPALIVE int pelmox_facts() {
    return facts().release();
}

}  // extern "C"

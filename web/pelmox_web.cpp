// The engine for the web page: one call converts (or reads back) one file that the page hands
// over as bytes, writing into files in the module's memory (web/memory_files.h), and answers with
// what pelmox-cli would print and write for it; another converts several files into one group file,
// as pelmox-cli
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
#include "engine/markdown_notes.h"
#include "engine/model_facts.h"
#include "engine/option_names.h"
#include "engine/text_road.h"
#include "engine/ti_charset.h"
#include "engine/warnings.h"
#include "web/choice_words.h"
#include "web/js_value.h"
#include "web/memory_files.h"

// 1 in the build with the Markdown parser (pelmox-markdown.js), 0 in the one without it.
extern "C" const int pelmox_markdown_here;

namespace {

namespace fs = std::filesystem;

// The answer of the build without the Markdown parser to a request that reads Markdown:
// {needsMarkdown: true}, on which the page asks pelmox-markdown.js instead.
bool lacksMarkdown(bool readsMarkdown) {
    return !pelmox_markdown_here && readsMarkdown;
}

emscripten::val markdownElsewhere() {
    emscripten::val answer = emscripten::val::object();
    answer.set("needsMarkdown", true);
    return answer;
}

// Each call gets this folder afresh, so no earlier output clashes with the new one's name.
const fs::path kWorkFolder = "/pelmox";
// The page's name for what is typed into it, which Markdown notes without a name line are named
// after.
const fs::path kTypedNotes = "your typed notes";

// The account as pelmox-cli prints it: CR LF becomes LF, a lone CR stays, and the names line
// comes in between where the converter sends it. Its advice names the page's own choices.
class AccountText : public pelmox::TextSink {
public:
    void AppendText(std::string_view utf8) override {
        pelmox::withLfLineEnds(utf8, [this](std::string_view piece) { text.append(piece); });
    }
    void AppendNames(std::string_view line) override { text.append(line); }
    std::string ChoiceWords(pelmox::Choice choice, std::string_view reading) const override {
        return pelmox::pageChoiceWords(choice, reading);
    }
    std::string text;
};

// The page's choices, {model, encoding, keepFolder, replaceMissing, split, kind, input}, spelled
// as pelmox-cli spells them (a choice left out is off, a kind left out a NoteFolio document, an
// input left out decided by the file's name).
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
    if (!choices["input"].isUndefined()) {
        options.inputKind = pelmox::inputKindNamed(choices["input"].as<std::string>())
                                .value_or(pelmox::InputKind::kAuto);
    }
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

// Each call starts in this folder afresh, made the current one, so that the engine writes
// beside its inputs as pelmox-cli writes beside the files it is given.
void enterWorkFolder() {
    std::error_code ec;
    pelmox::clearMemoryFiles();
    fs::create_directory(kWorkFolder, ec);
    fs::current_path(kWorkFolder, ec);
}

void leaveWorkFolder() {
    pelmox::clearMemoryFiles();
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

// The failures that are about the name line, which the page places on line 1.
bool aboutNameLine(int result) {
    return result == pelmox::kBlankNameLine || result == pelmox::kNameTooLong ||
           result == pelmox::kNoNameLine;
}

// The answer's problems as the page lists them: [{warning, line, column, text, source}], the
// errors first, since they are what stops the conversion; source is the name of the file the
// problem is about, where the answer names one. A failure about the name line is placed on
// line 1, and says so.
emscripten::val problemsOf(const pelmox::Outcome& outcome) {
    emscripten::val listed = emscripten::val::array();
    for (const bool warnings : {false, true}) {
        for (const pelmox::Problem& problem : outcome.problems) {
            if ((problem.severity == pelmox::Problem::kWarning) != warnings) {
                continue;
            }
            int line = problem.place.line;
            std::string text = problem.text;
            if (!warnings && problem.place.column == 0 && aboutNameLine(problem.cause)) {
                line = 1;
                text = "Line 1: " + text;
            }
            emscripten::val one = emscripten::val::object();
            one.set("warning", warnings);
            one.set("line", line);
            one.set("column", static_cast<int>(problem.place.column));
            one.set("text", text);
            one.set("source", problem.place.source.filename().u8string());
            listed.call<void>("push", one);
        }
    }
    return listed;
}

// What the page says beside the problems: how many more places the errors have than they list
// ("and N more."), and the page's words for the choice that would help, where one would.
std::string moreOf(const pelmox::Outcome& outcome, const pelmox::TextSink& words) {
    std::size_t morePlaces = 0;
    for (const pelmox::Problem& problem : outcome.problems) {
        morePlaces += problem.severity == pelmox::Problem::kError ? problem.more : 0;
    }
    std::string more =
        morePlaces == 0 ? std::string() : "and " + std::to_string(morePlaces) + " more.";
    std::vector<pelmox::Choice> advised;
    for (const pelmox::Problem& problem : outcome.problems) {
        // The encoding's advice is part of its warning's text.
        if (problem.advice == pelmox::Choice::kEncodingAuto ||
            std::find(advised.begin(), advised.end(), problem.advice) != advised.end()) {
            continue;
        }
        advised.push_back(problem.advice);
        const std::string sentence = words.ChoiceWords(problem.advice, {});
        if (!sentence.empty()) {
            more += (more.empty() ? "" : " ") + sentence;
        }
    }
    return more;
}

// The answer to a conversion, read from the work folder before it goes: {result, account, name,
// bytes, files, problems, readBack}, as convert() describes it.
emscripten::val answerOf(const pelmox::Outcome& outcome, const AccountText& account,
                         const fs::path& ofn) {
    std::string output;
    emscripten::val files = emscripten::val::array();
    bool readBack = false;
    if (outcome.succeeded()) {
        output = readWhole(ofn);
        for (const pelmox::WrittenFile& written : outcome.files) {
            if (!written.written) {
                continue;
            }
            // Whatever is no calculator file was read back from one.
            readBack = readBack || (written.kind != pelmox::WrittenFile::kNoteFolio &&
                                    written.kind != pelmox::WrittenFile::kTextEditor &&
                                    written.kind != pelmox::WrittenFile::kGroup);
            emscripten::val one = emscripten::val::object();
            one.set("name", written.path.filename().u8string());
            one.set("bytes", bytesOf(readWhole(written.path)));
            files.call<void>("push", one);
        }
    }
    emscripten::val answer = emscripten::val::object();
    answer.set("result", outcome.result);
    answer.set("account", account.text);
    answer.set("name", outcome.succeeded() ? ofn.filename().u8string() : std::string());
    answer.set("bytes", bytesOf(output));
    answer.set("files", files);
    answer.set("problems", problemsOf(outcome));
    answer.set("readBack", readBack);
    return answer;
}

// Converts the file named fileName with the given bytes and the page's choices. Answers
// {result, account, name, bytes, files, problems}: the result code, the account from the
// "Opening" line to the closing text (for people to read), the output's file name and bytes
// (empty after a failure), every file written as [{name, bytes}] (split notes write one for
// each part, a group read back one text for each document; the first is name and bytes), the
// problems as check() lists them, and whether the input was a calculator file read back. With
// choices.toMarkdown, a calculator file is read back into Markdown notes (NAME.md) instead of a
// text (NAME.txt).
emscripten::val convert(const std::string& fileName, const std::string& bytes,
                        const emscripten::val& choices) {
    const fs::path inFile = fs::u8path(fileName).filename();
    if (lacksMarkdown(
            pelmox::readsAsMarkdown(pelmox::ConversionRequest(inFile, optionsFrom(choices))))) {
        return markdownElsewhere();
    }
    enterWorkFolder();
    // The engine reads the bytes where they are. The input's name stays taken in the folder,
    // as beside a file on a computer, so that an output that would take it is named otherwise
    // as pelmox-cli names it.
    writeFile(inFile, {});
    pelmox::MemorySource input(bytes);

    AccountText account;
    account.AppendText(pelmox::kOpeningPrefix + inFile.u8string() + pelmox::kOpeningSuffix);
    fs::path ofn;
    pelmox::Outcome outcome;
    pelmox::ConversionRequest request(inFile, optionsFrom(choices));
    request.toMarkdown = !choices["toMarkdown"].isUndefined() && choices["toMarkdown"].as<bool>();
    pelmox::doConv(request, input, account, ofn, outcome);
    account.AppendText(pelmox::closingText(outcome.result));
    account.AppendText("\n");
    emscripten::val answer = answerOf(outcome, account, ofn);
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
    const unsigned count = given["length"].as<unsigned>();
    bool readsMarkdown = false;
    for (unsigned i = 0; i < count; ++i) {
        readsMarkdown =
            readsMarkdown ||
            pelmox::readsAsMarkdown(pelmox::ConversionRequest(
                fs::u8path(given[i]["name"].as<std::string>()).filename(), optionsFrom(choices)));
    }
    if (lacksMarkdown(readsMarkdown)) {
        return markdownElsewhere();
    }
    enterWorkFolder();
    std::vector<fs::path> inputs;
    std::error_code ec;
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
    pelmox::Outcome outcome;
    pelmox::convertGroup(pelmox::GroupRequest(inputs, groupNamed(groupName), optionsFrom(choices)),
                         account, ofn, outcome);
    account.AppendText(pelmox::closingText(outcome.result));
    account.AppendText("\n");
    emscripten::val answer = answerOf(outcome, account, ofn);
    leaveWorkFolder();
    return answer;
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

// Checks typed notes as the conversion of them reads them (as UTF-8, with the page's choices;
// as Markdown where the choices say so, else in the card layout),
// building the file in memory and writing none. Answers {result, problems, more, cards,
// bytes, cardCount, documents}: problems as [{warning, line, column, text}], the cards as the
// calculator holds them, the room they take (bytes of card text and cards; -1 after a failure)
// and how many documents they become (more than 1 only for split notes; 0 after a failure).
emscripten::val check(const std::string& text, const emscripten::val& choices) {
    pelmox::ConversionOptions options = optionsFrom(choices);
    options.encoding = pelmox::EncodingChoice::kUtf8;
    if (options.inputKind != pelmox::InputKind::kMarkdown) {
        options.inputKind = pelmox::InputKind::kLayout;
    }
    if (lacksMarkdown(options.inputKind == pelmox::InputKind::kMarkdown)) {
        return markdownElsewhere();
    }
    pelmox::MemorySource input(text);
    pelmox::LineReader reader(input);
    AccountText account;
    pelmox::Outcome outcome;
    pelmox::AnswerKeeper keeper(account, outcome);
    pelmox::TextFile built;
    const auto build = [&](const pelmox::ConversionRequest& request, pelmox::LineReader& layout,
                           const pelmox::Warnings& noted) {
        built = pelmox::buildTextFile(
            request, layout, keeper, [](const std::string&, const std::string&) {}, noted);
        return built.result;
    };
    const pelmox::ConversionRequest request(kTypedNotes, options);
    // Markdown notes are checked through the same road as their conversion: their places are
    // the Markdown's own lines and columns.
    outcome.result = options.inputKind == pelmox::InputKind::kMarkdown
                         ? pelmox::throughMarkdown(request, reader, input, keeper, build)
                         : build(request, reader, pelmox::Warnings());
    emscripten::val cards = emscripten::val::array();
    if (outcome.result == pelmox::kConverted) {
        for (const std::string& card : cardsShown(built.cards.text())) {
            cards.call<void>("push", card);
        }
    }
    const bool converted = outcome.result == pelmox::kConverted;
    emscripten::val answer = emscripten::val::object();
    answer.set("result", outcome.result);
    answer.set("problems", problemsOf(outcome));
    answer.set("more", moreOf(outcome, account));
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

#include "engine/group_road.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "engine/account_text.h"
#include "engine/failure_reason.h"
#include "engine/input_file.h"
#include "engine/markdown_notes.h"
#include "engine/not_text.h"
#include "engine/notefolio_data.h"
#include "engine/output_file.h"
#include "engine/output_name.h"
#include "engine/text_road.h"
#include "engine/variable_file.h"

namespace pelmox {

namespace fs = std::filesystem;

namespace {

constexpr char kCalculatorInputReason[] =
    "it is a calculator file, and a group is made of card texts";
constexpr char kNameClashText[] =
    "%s and %s both give the variable %s\\%s; a group holds each variable once.\r\n";
constexpr char kGroupingText[] = "Grouping %d variables => %s\r\n";

int refuseFor(TextSink& outBox, int code, const fs::path& path, const std::error_code& why) {
    return refuseWith(outBox, code, path.u8string(), reasonLine(why));
}

bool endsWithCaseless(const std::string& name, const std::string& ending) {
    if (name.size() < ending.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ending.size(); ++i) {
        const char c = name[name.size() - ending.size() + i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != ending[i]) {
            return false;
        }
    }
    return true;
}

// One variable of the group, and its names as the host spells them, for the account.
struct Grouped {
    Variable variable;
    std::string folder;
    std::string name;
};

// One input converted in memory: its variable (or, split, its parts' variables), or the result
// that refused it.
struct GroupMember {
    int result = kConverted;
    std::vector<Grouped> variables;
    std::tm time{};
};

GroupMember convertMember(const GroupRequest& group, const fs::path& input, const fs::path& target,
                          TextSink& outBox) {
    GroupMember member;
    outBox.AppendText(kOpeningPrefix + input.u8string() + kOpeningSuffix);
    std::error_code why;
    if (!isRegularFile(input, why)) {
        member.result = refuseFor(outBox, kOpenFailed, input, why);
        return member;
    }
    InputFile file(input);
    if (!file.is_open()) {
        member.result = refuseFor(outBox, kOpenFailed, input, file.error());
        return member;
    }
    LineReader reader(file);
    const std::uint8_t* head = nullptr;
    std::size_t headSize = 0;
    reader.head(head, headSize);
    if (isCalculatorFile(head, headSize)) {
        member.result = refuseWith(outBox, kNotText, kCalculatorInputReason, {}, input);
        return member;
    }
    const ConversionRequest request(input, group, group.clock);
    // A picture or a document is no text, as for a single conversion.
    const NotText notTextFile = notText(head, headSize, request);
    if (notTextFile.refused) {
        refuseNotText(outBox, notTextFile, input);
        member.result = kNotText;
        return member;
    }
    auto named = [&](const std::string&, const std::string&) {
        outBox.AppendText(fillIn("Converting %s => %s\r\n", {input.u8string(), target.u8string()}) +
                          kRule);
    };
    TextFile built;
    auto build = [&](const ConversionRequest& layoutRequest, LineReader& layout,
                     const Warnings& noted) {
        built = buildTextFile(layoutRequest, layout, outBox, named, noted);
        return built.result;
    };
    member.result = readsAsMarkdown(request) ? throughMarkdown(request, reader, file, outBox, build)
                                             : build(request, reader, Warnings());
    file.close();
    if (member.result != kConverted) {
        return member;
    }
    const std::string folder = group.keepFolder ? built.folder : kDefaultFolder;
    if (built.parts.empty()) {
        member.variables.push_back({built.document(), folder, built.name});
    }
    for (SplitPart& part : built.parts) {
        Variable variable = built.variable;
        variable.name = part.calculatorName;
        variable.type = part.type;
        variable.contents = std::move(part.contents);
        member.variables.push_back({std::move(variable), folder, part.name});
    }
    member.time = built.time;
    return member;
}

}  // namespace

fs::path groupFileName(const fs::path& name, Model model) {
    const std::string extension = std::string(".") + extensionOf(model, FileKind::kGroup);
    if (endsWithCaseless(name.u8string(), extension)) {
        return name;
    }
    fs::path file = name;
    file += fs::u8path(extension);
    return file;
}

namespace {

// Converts the inputs and writes the group file; the answer goes to outBox piece by piece.
int writeGroup(const GroupRequest& request, TextSink& outBox, fs::path& ofn) {
    const fs::path target = groupFileName(request.group, request.model);
    std::vector<GroupMember> members;
    for (const fs::path& input : request.inputs) {
        GroupMember member = convertMember(request, input, target, outBox);
        if (member.result != kConverted) {
            return member.result;
        }
        for (const Grouped& mine : member.variables) {
            const auto same = [&](const Grouped& other) {
                return other.variable.folder == mine.variable.folder &&
                       other.variable.name == mine.variable.name;
            };
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (std::none_of(members[i].variables.begin(), members[i].variables.end(), same)) {
                    continue;
                }
                const std::string clash = fillIn(
                    kNameClashText,
                    {request.inputs[i].u8string(), input.u8string(), mine.folder, mine.name});
                outBox.AppendText(clash);
                Problem failure = failureProblem(kCreateFailed, clash);
                failure.place.source = input;
                outBox.AddProblem(failure);
                return kCreateFailed;
            }
        }
        members.push_back(std::move(member));
    }
    if (members.empty()) {
        return kConverted;
    }

    // Each variable's data moves into the list: a megabyte of split notes is copied once,
    // into the group file, not twice.
    std::vector<Variable> variables;
    for (GroupMember& member : members) {
        for (Grouped& grouped : member.variables) {
            variables.push_back(std::move(grouped.variable));
        }
    }
    // The group's comment is the label of its first variable.
    const std::tm& time = members.front().time;
    const std::vector<std::uint8_t> group =
        writeVariableFile(fileHead(request.model, "pelmox:" + timeStamp(time)), variables);

    ofn = target;
    outBox.AppendText(fillIn(kGroupingText, {std::to_string(variables.size()), ofn.u8string()}));
    WrittenFile written;
    written.kind = WrittenFile::kGroup;
    written.model = request.model;
    auto answer = [&](int result) {
        written.path = ofn;
        written.written = result == kConverted;
        written.clashed = ofn != target;
        outBox.AddFile(written);
        return result;
    };
    OutputName name(ofn, time);
    OutputFile out(ofn);
    if (!out.create(temporaryFor(request.replace))) {
        ofn = name.avoidClash(outBox);
        return answer(refuseFor(outBox, kCreateFailed, ofn, out.error()));
    }
    if (!out.write(group.data(), group.size())) {
        ofn = name.avoidClash(outBox);
        return answer(refuseFor(outBox, kWriteFailed, ofn, out.error()));
    }
    const std::string settled =
        fillIn("Group file of %d bytes.\r\n", {std::to_string(group.size())});
    if (!commitNamed(name, out, ofn, outBox, settled, request.replace)) {
        return answer(refuseFor(outBox, kWriteFailed, ofn, out.error()));
    }
    written.replaced = out.replaced();
    return answer(kConverted);
}

}  // namespace

int convertGroup(const GroupRequest& request, TextSink& outBox, fs::path& ofn) {
    Outcome answer;
    return convertGroup(request, outBox, ofn, answer);
}

int convertGroup(const GroupRequest& request, TextSink& account, fs::path& ofn, Outcome& answer) {
    answer = Outcome();
    AnswerKeeper outBox(account, answer);
    answer.result = writeGroup(request, outBox, ofn);
    return answer.result;
}

}  // namespace pelmox

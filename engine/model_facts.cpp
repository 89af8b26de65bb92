#include "engine/model_facts.h"

#include <cctype>
#include <string>

namespace pelmox {

namespace {

constexpr ModelFacts kFacts[] = {
    {"v200", "Voyage 200", "Voyage 200", "**TI92P*", "v2y", "v2t", "v2g"},
    {"ti92plus", "TI-92 Plus", "TI-92 Plus", "**TI92P*", "9xy", "9xt", "9xg"},
    {"ti89", "TI-89", "TI-89 or TI-89 Titanium", "**TI89**", "89y", "89t", "89g"},
};
static_assert(sizeof kFacts / sizeof kFacts[0] == sizeof kModels / sizeof kModels[0]);

constexpr bool signaturesFillTheirField() {
    for (const ModelFacts& facts : kFacts) {
        if (std::char_traits<char>::length(facts.signature) != 8) {
            return false;
        }
    }
    return true;
}
static_assert(signaturesFillTheirField());

}  // namespace

const ModelFacts& modelFacts(Model model) {
    return kFacts[static_cast<int>(model)];
}

const char* extensionOf(Model model, FileKind kind) {
    const ModelFacts& facts = modelFacts(model);
    switch (kind) {
        case FileKind::kNoteFolio:
            return facts.noteFolioExtension;
        case FileKind::kTextEditor:
            return facts.textEditorExtension;
        case FileKind::kGroup:
            return facts.groupExtension;
    }
    return facts.noteFolioExtension;
}

bool modelOfExtension(std::string_view extension, Model& model, FileKind& kind) {
    if (!extension.empty() && extension.front() == '.') {
        extension.remove_prefix(1);
    }
    std::string lower(extension);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const Model m : kModels) {
        for (const FileKind k : {FileKind::kNoteFolio, FileKind::kTextEditor, FileKind::kGroup}) {
            if (lower == extensionOf(m, k)) {
                model = m;
                kind = k;
                return true;
            }
        }
    }
    return false;
}

}  // namespace pelmox

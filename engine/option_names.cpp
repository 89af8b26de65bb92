#include "engine/option_names.h"

namespace pelmox {

namespace {

template <typename T>
struct Spelling {
    std::string_view name;  // lower case, without separators
    T value;
};

// The canonical value of each model comes first, in the order of Model.
constexpr Spelling<Model> kModelSpellings[] = {
    {"v200", Model::kVoyage200},   {"ti92plus", Model::kTi92Plus},
    {"ti89", Model::kTi89},        {"voyage200", Model::kVoyage200},
    {"voyage", Model::kVoyage200}, {"tiv200", Model::kVoyage200},
    {"92plus", Model::kTi92Plus},  {"ti92+", Model::kTi92Plus},
    {"92+", Model::kTi92Plus},     {"ti92p", Model::kTi92Plus},
    {"89", Model::kTi89},          {"ti89t", Model::kTi89},
    {"89t", Model::kTi89},         {"ti89titanium", Model::kTi89},
    {"titanium", Model::kTi89},
};
constexpr std::size_t kCanonicalModels = 3;
static_assert(kModelSpellings[static_cast<int>(Model::kTi89)].value == Model::kTi89 &&
              kModelSpellings[static_cast<int>(Model::kTi92Plus)].value == Model::kTi92Plus);

// The canonical value of each choice comes first, in the order of EncodingChoice.
constexpr Spelling<EncodingChoice> kEncodingSpellings[] = {
    {"auto", EncodingChoice::kAuto},
    {"utf-8", EncodingChoice::kUtf8},
    {"windows-1252", EncodingChoice::kWindows1252},
    {"utf-16", EncodingChoice::kUtf16},
    {"utf8", EncodingChoice::kUtf8},
    {"utf16", EncodingChoice::kUtf16},
    {"cp1252", EncodingChoice::kWindows1252},
};
constexpr std::size_t kCanonicalEncodings = 4;
static_assert(kEncodingSpellings[static_cast<int>(EncodingChoice::kUtf16)].value ==
                  EncodingChoice::kUtf16 &&
              kEncodingSpellings[static_cast<int>(EncodingChoice::kWindows1252)].value ==
                  EncodingChoice::kWindows1252);

// The canonical value of each kind comes first, in the order of InputKind.
constexpr Spelling<InputKind> kInputKindSpellings[] = {
    {"auto", InputKind::kAuto},         {"text", InputKind::kLayout},
    {"markdown", InputKind::kMarkdown}, {"document", InputKind::kDocument},
    {"layout", InputKind::kLayout},     {"md", InputKind::kMarkdown},
};
constexpr std::size_t kCanonicalInputKinds = 4;
static_assert(
    kInputKindSpellings[static_cast<int>(InputKind::kLayout)].value == InputKind::kLayout &&
    kInputKindSpellings[static_cast<int>(InputKind::kMarkdown)].value == InputKind::kMarkdown &&
    kInputKindSpellings[static_cast<int>(InputKind::kDocument)].value == InputKind::kDocument);

// The canonical value of each kind comes first, in the order of VariableKind.
constexpr Spelling<VariableKind> kKindSpellings[] = {
    {"notefolio", VariableKind::kNoteFolio},
    {"text", VariableKind::kText},
    {"texteditor", VariableKind::kText},
};
constexpr std::size_t kCanonicalKinds = 2;
static_assert(kKindSpellings[static_cast<int>(VariableKind::kText)].value == VariableKind::kText);

// Lower case, and for models without the separators people put between "TI" and the number.
std::string folded(std::string_view spelled, bool dropSeparators) {
    std::string out;
    for (const char c : spelled) {
        if (dropSeparators && (c == '-' || c == '_' || c == '.' || c == ' ')) {
            continue;
        }
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

template <typename T, std::size_t N>
std::optional<T> lookUp(const Spelling<T> (&spellings)[N], const std::string& folded) {
    for (const Spelling<T>& spelling : spellings) {
        if (folded == spelling.name) {
            return spelling.value;
        }
    }
    return std::nullopt;
}

// Takes the first entries by pointer: two instantiations on arrays of different lengths compile
// to the same code, and GCC's optimiser, once it folds them into one, warns that the longer
// array's bound is past the shorter one's (-Warray-bounds, an error with our warnings).
template <typename T>
std::string listed(const Spelling<T>* spellings, std::size_t count) {
    std::string list;
    for (std::size_t i = 0; i < count; ++i) {
        list += (i == 0 ? "" : ", ") + std::string(spellings[i].name);
    }
    return list;
}

}  // namespace

std::optional<Model> modelNamed(std::string_view spelled) {
    return lookUp(kModelSpellings, folded(spelled, true));
}

const char* modelOption(Model model) {
    return kModelSpellings[static_cast<int>(model)].name.data();
}

std::string validModels() {
    return listed(kModelSpellings, kCanonicalModels);
}

std::optional<EncodingChoice> encodingNamed(std::string_view spelled) {
    return lookUp(kEncodingSpellings, folded(spelled, false));
}

const char* encodingOption(EncodingChoice encoding) {
    return kEncodingSpellings[static_cast<int>(encoding)].name.data();
}

std::string validEncodings() {
    return listed(kEncodingSpellings, kCanonicalEncodings);
}

std::optional<InputKind> inputKindNamed(std::string_view spelled) {
    return lookUp(kInputKindSpellings, folded(spelled, false));
}

const char* inputKindOption(InputKind kind) {
    return kInputKindSpellings[static_cast<int>(kind)].name.data();
}

std::string validInputKinds() {
    return listed(kInputKindSpellings, kCanonicalInputKinds);
}

std::optional<VariableKind> kindNamed(std::string_view spelled) {
    return lookUp(kKindSpellings, folded(spelled, true));
}

const char* kindOption(VariableKind kind) {
    return kKindSpellings[static_cast<int>(kind)].name.data();
}

std::string validKinds() {
    return listed(kKindSpellings, kCanonicalKinds);
}

}  // namespace pelmox

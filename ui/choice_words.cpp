#include "ui/choice_words.h"

#include "engine/account_text.h"

namespace pelmox {

std::string windowChoiceWords(Choice choice, std::string_view reading) {
    switch (choice) {
        case Choice::kNone:
        case Choice::kLayoutInput:  // the window reads Markdown by the file's extension only
            break;
        case Choice::kReplaceMissing:
            return "The choice \"Replace characters the calculator lacks\" puts a stand-in in "
                   "each of these places.";
        case Choice::kSplit:
            return "The choice \"Split big notes into several documents\" makes several "
                   "documents of them.";
        case Choice::kWindows1252:
            return "Choose Windows-1252 as the \"Text encoding\" to read the file as "
                   "Windows-1252.";
        case Choice::kUtf16:
            return "Choose UTF-16 as the \"Text encoding\" to read the file as UTF-16.";
        case Choice::kEncodingAuto:
            return fillIn("\"Decide from the file\" as the \"Text encoding\" reads it as %s.",
                          {reading});
    }
    return {};
}

}  // namespace pelmox

#include "cli/choice_words.h"

#include "engine/account_text.h"

namespace pelmox {

std::string cliChoiceWords(Choice choice, std::string_view reading) {
    switch (choice) {
        case Choice::kNone:
            break;
        case Choice::kReplaceMissing:
            return "pelmox-cli --replace-missing puts a stand-in in each of these places.";
        case Choice::kSplit:
            return "pelmox-cli --split makes several documents of them.";
        case Choice::kWindows1252:
            return "pelmox-cli --encoding=windows-1252 reads the file as Windows-1252.";
        case Choice::kUtf16:
            return "pelmox-cli --encoding=utf-16 reads the file as UTF-16.";
        case Choice::kEncodingAuto:
            return fillIn("pelmox-cli --encoding=auto reads it as %s.", {reading});
        case Choice::kLayoutInput:
            return "pelmox-cli --input=text reads the file as cards that start at lines "
                   "beginning with =.";
    }
    return {};
}

}  // namespace pelmox

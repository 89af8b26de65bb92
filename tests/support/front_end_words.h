// Each front end's words for the choices the account advises, for the engine tests that show
// the account each front end gives.
#pragma once

#include "cli/choice_words.h"
#include "helpers.h"
#include "ui/choice_words.h"
#include "web/choice_words.h"

namespace pelmox::test {

enum class FrontEnd { kCli, kWindow, kPage };

inline StringSink::Words wordsOf(FrontEnd frontEnd) {
    switch (frontEnd) {
        case FrontEnd::kCli:
            break;
        case FrontEnd::kWindow:
            return windowChoiceWords;
        case FrontEnd::kPage:
            return pageChoiceWords;
    }
    return cliChoiceWords;
}

}  // namespace pelmox::test

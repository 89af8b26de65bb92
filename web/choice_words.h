// The page's words for the choices the account advises: the box to tick or the choice in a
// list that makes each, labelled as the window labels them.
#pragma once

#include <string>
#include <string_view>

#include "engine/outcome.h"

namespace pelmox {

std::string pageChoiceWords(Choice choice, std::string_view reading);

}  // namespace pelmox

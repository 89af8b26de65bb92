// The window's words for the choices the account advises: the box to tick or the choice in a
// list that makes each.
#pragma once

#include <string>
#include <string_view>

#include "engine/outcome.h"

namespace pelmox {

std::string windowChoiceWords(Choice choice, std::string_view reading);

}  // namespace pelmox

// pelmox-cli's words for the choices the account advises: the option that makes each.
#pragma once

#include <string>
#include <string_view>

#include "engine/outcome.h"

namespace pelmox {

std::string cliChoiceWords(Choice choice, std::string_view reading);

}  // namespace pelmox

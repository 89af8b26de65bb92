// Formulas as calculator text: Word's OMML (m:oMath) and the MathML of an OpenDocument formula
// object, each read from its pugixml node. Whatever has no calculator text is named in
// `lacking`, for the reader's warning.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace pelmox {

std::string ommlText(const pugi::xml_node& oMath, std::vector<std::string>& lacking);
std::string mathmlText(const pugi::xml_node& math, std::vector<std::string>& lacking);

}  // namespace pelmox

/*
 * Flattens a formula's XML into the text of its text and CDATA nodes, depth first, dropping its
 * structure; OMML and MathML take the same walk, and neither adds anything to `lacking`.
 */
#include "engine/office/formula_text.h"

namespace pelmox {

namespace {

// The formula's characters in document order, without its structure.
void appendText(const pugi::xml_node& node, std::string& text) {
    for (const pugi::xml_node child : node.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            text += child.value();
        } else {
            appendText(child, text);
        }
    }
}

}  // namespace

std::string ommlText(const pugi::xml_node& oMath, std::vector<std::string>& lacking) {
    // `lacking` is left unchanged, so a caller's loop over it adds no warning.
    static_cast<void>(lacking);
    std::string text;
    appendText(oMath, text);
    return text;
}

std::string mathmlText(const pugi::xml_node& math, std::vector<std::string>& lacking) {
    static_cast<void>(lacking);
    std::string text;
    appendText(math, text);
    return text;
}

}  // namespace pelmox

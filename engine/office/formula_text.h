// Formulas of Word (OMML) and LibreOffice (MathML) documents as the text a calculator shows.
//
// Both readers end in the same writer, so one formula gives one text whichever program wrote
// it: fractions a/b with parentheses only around an operand of more than one token, powers x²,
// x³ and x^(n+1), roots √(x) (a root of degree n is x^(1/n), as the calculator has no n-th root
// of its own), subscripts x_0, accents on the letter where the calculator has the letter (ê),
// sums, products, integrals and limits in the calculator's input form (Σ(j²,j,1,n),
// ∫(x²,x,a,b), limit(f,x,0)), matrices [a,b;c,d], rows of an equation array joined by "; ".
// Operators that Unicode has twice become the calculator's own (⋅ ∙ → ·, − → -, ∑ → Σ);
// other characters pass through as written, for the conversion to check as any text.
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

namespace pelmox {

// The text of a Word formula, m:oMath (or m:oMathPara, its formulas joined by "; "). Elements
// are matched by their local names, whatever prefix the document gives the namespace. Each part
// with no sensible calculator text (a vector arrow, a dot accent, an underline) is left out or
// kept bare, and a short name for it is appended to lacking.
std::string ommlText(const pugi::xml_node& oMath, std::vector<std::string>& lacking);

// The same for a MathML formula, the math element LibreOffice writes for a formula object; the
// StarMath annotation is skipped.
std::string mathmlText(const pugi::xml_node& math, std::vector<std::string>& lacking);

}  // namespace pelmox

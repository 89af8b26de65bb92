#include "engine/office/formula_text.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/text_encoding.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace {

// ---------------------------------------------------------------------------------------------
// The writer both readers end in.

// How a piece of formula text binds: it decides where parentheses go when the piece becomes an
// operand.
enum class Shape {
    kEmpty,
    kAtom,   // one token: a number, a name, a bracketed group, a call such as √(x) or Σ(…)
    kSub,    // a token with a subscript, x_0: a power takes it as its base as it is
    kPower,  // x², x^n: binds tighter than / and ·
    kOther,  // more than one token
};

struct Piece {
    std::string text;
    Shape shape = Shape::kEmpty;
    bool matrix = false;  // [a,b;c,d], which brackets around it only repeat
};

using Lacking = std::vector<std::string>;

std::u32string decoded(std::string_view s) {
    std::u32string out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t c = 0;
        std::size_t n = decodeUtf8(bytes + i, s.size() - i, c);
        if (n == 0) {
            c = U'\uFFFD';
            n = 1;
        }
        out += c;
        i += n;
    }
    return out;
}

std::string encoded(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        appendUtf8(out, c);
    }
    return out;
}

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool isDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U'.';
}

bool isLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF) ||
           c == U'ℯ' || c == U'𝑖' || c == U'µ';
}

std::u32string_view trimmed(std::u32string_view t) {
    while (!t.empty() && isSpace(t.front())) {
        t.remove_prefix(1);
    }
    while (!t.empty() && isSpace(t.back())) {
        t.remove_suffix(1);
    }
    return t;
}

std::string trimmed(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool isOpener(char32_t c) {
    return c == U'(' || c == U'[' || c == U'{';
}

bool isCloser(char32_t c) {
    return c == U')' || c == U']' || c == U'}';
}

// Whether the bracket at open closes at the very end of t, and not before.
bool closesAtEnd(std::u32string_view t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        depth += isOpener(t[i]) ? 1 : isCloser(t[i]) ? -1 : 0;
        if (depth == 0) {
            return i + 1 == t.size();
        }
    }
    return false;
}

bool isCallName(char32_t c) {
    return isLetter(c) || c == U'√' || c == U'∫' || c == U'²' || c == U'³' || c == U'\'';
}

bool allOf(std::u32string_view t, bool (*test)(char32_t)) {
    for (char32_t c : t) {
        if (!test(c)) {
            return false;
        }
    }
    return true;
}

// Whether text is one token: a number, a name, a bracketed group or a call, a pair of bars.
bool isOneToken(std::u32string_view t) {
    if (t.empty()) {
        return false;
    }
    if (t.size() == 1 || allOf(t, isDigit) || allOf(t, isLetter)) {
        return true;
    }
    const std::size_t open = t.find_first_of(U"([{");
    if (open != std::u32string_view::npos && closesAtEnd(t, open) &&
        allOf(t.substr(0, open), isCallName)) {
        return true;
    }
    return t.front() == U'|' && t.back() == U'|' && t.find(U'|', 1) == t.size() - 1;
}

// The shape of text as written, for runs of text and for pieces put side by side.
Shape shapeOf(std::u32string_view t) {
    t = trimmed(t);
    if (t.empty()) {
        return Shape::kEmpty;
    }
    if (isOneToken(t)) {
        return Shape::kAtom;
    }
    const std::size_t underscore = t.find(U'_');
    const auto isSub = [&](std::u32string_view s) {
        return underscore != std::u32string_view::npos && underscore > 0 && underscore < s.size() &&
               isOneToken(s.substr(0, underscore)) && isOneToken(s.substr(underscore + 1));
    };
    if (t.back() == U'²' || t.back() == U'³') {
        const std::u32string_view base = t.substr(0, t.size() - 1);
        if (isOneToken(base) || isSub(base)) {
            return Shape::kPower;
        }
    }
    return isSub(t) ? Shape::kSub : Shape::kOther;
}

Shape shapeOf(const std::string& text) {
    return shapeOf(decoded(text));
}

// The characters formulas spell otherwise than the calculator: operators that Unicode has
// twice, the spaces of typesetting, and the invisible operators MathML puts between tokens.
void appendMapped(std::string& out, char32_t c) {
    switch (c) {
        case U'\u22C5':  // ⋅ dot operator
        case U'\u2219':  // ∙ bullet operator
            appendUtf8(out, U'·');
            return;
        case U'\u2212':  // − minus sign
            out += '-';
            return;
        case U'\u2211':  // ∑ n-ary sum
            appendUtf8(out, U'Σ');
            return;
        case U'\u220F':  // ∏ n-ary product
            appendUtf8(out, U'Π');
            return;
        case U'\u2217':  // ∗ asterisk operator
            out += '*';
            return;
        case U'\u2223':  // ∣ divides, Word's vertical bar
            out += '|';
            return;
        case U'\u2236':  // ∶ ratio
            out += ':';
            return;
        case U'\u2032':  // ′ prime
            out += '\'';
            return;
        case U'\u2033':  // ″ double prime
            out += "''";
            return;
        case U'\u27F6':  // ⟶ long arrow
            appendUtf8(out, U'→');
            return;
        case U'\u2146':  // ⅆ differential d
            out += 'd';
            return;
        case U'\u2147':  // ⅇ exponential e: the calculator's own
            appendUtf8(out, U'ℯ');
            return;
        case U'\u2148':  // ⅈ imaginary i: the calculator's own
            appendUtf8(out, U'𝑖');
            return;
        case U'\u210E':  // ℎ Planck constant, an italic h
            out += 'h';
            return;
        case U'\u200B':  // zero width space
        case U'\u2061':  // function application
        case U'\u2062':  // invisible times
        case U'\u2063':  // invisible separator
        case U'\u2064':  // invisible plus
            return;
        default:
            break;
    }
    if ((c >= U'\u2000' && c <= U'\u200A') || c == U'\u202F' || c == U'\u205F') {
        out += ' ';  // the spaces of typesetting
        return;
    }
    appendUtf8(out, c);
}

Piece leaf(std::string_view written) {
    std::string text;
    for (char32_t c : decoded(written)) {
        appendMapped(text, c);
    }
    const Shape shape = shapeOf(text);
    return {std::move(text), shape};
}

Piece joined(const std::vector<Piece>& parts) {
    Piece out;
    int counted = 0;
    for (const Piece& p : parts) {
        out.text += p.text;
        if (p.shape != Shape::kEmpty) {
            ++counted;
            out.shape = p.shape;
            out.matrix = p.matrix;
        }
    }
    out.text = trimmed(out.text);
    if (counted > 1) {
        out.shape = shapeOf(out.text);
        out.matrix = false;
    }
    return out;
}

// An operand in parentheses unless it is one token; scripts binds tighter than the operator
// it meets, so a script needs none either where scriptsBind.
std::string operand(const Piece& p, bool scriptsBind) {
    if (p.shape == Shape::kEmpty || p.shape == Shape::kAtom ||
        (scriptsBind && (p.shape == Shape::kSub || p.shape == Shape::kPower))) {
        return p.text;
    }
    return "(" + p.text + ")";
}

Piece fraction(const Piece& num, const Piece& den) {
    return {operand(num, true) + "/" + operand(den, true), Shape::kOther};
}

// A stack without a bar, Word's and LibreOffice's binomial coefficient among others.
Piece stack(const Piece& top, const Piece& bottom, Lacking& lacking) {
    lacking.push_back("stack without fraction bar");
    return {top.text + ";" + bottom.text, Shape::kOther};
}

// A base takes its power bare when it is one token or a token with a subscript (v_0²).
std::string base(const Piece& p) {
    return p.shape == Shape::kSub ? p.text : operand(p, false);
}

Piece power(const Piece& b, const Piece& exponent) {
    const std::string& e = exponent.text;
    // The calculator's own ² and ³, and the marks written as superscripts: prime and degree.
    if (e == "2") {
        return {base(b) + "²", Shape::kPower};
    }
    if (e == "3") {
        return {base(b) + "³", Shape::kPower};
    }
    if (e == "'" || e == "''" || e == "°" || e == "∘") {
        return {base(b) + (e == "∘" ? std::string("°") : e), Shape::kAtom};
    }
    if (exponent.shape == Shape::kEmpty) {
        return b;
    }
    return {base(b) + "^" + operand(exponent, false), Shape::kPower};
}

Piece subscript(const Piece& b, const Piece& sub) {
    if (sub.shape == Shape::kEmpty) {
        return b;
    }
    return {operand(b, false) + "_" + operand(sub, false), Shape::kSub};
}

// √(x) for a square root; x^(1/n) for a root of degree n, which the calculator has no sign for.
Piece root(const Piece& radicand, const Piece& degree) {
    if (degree.shape == Shape::kEmpty || degree.text == "2") {
        return {"√(" + radicand.text + ")", Shape::kAtom};
    }
    return {base(radicand) + "^(1/" + operand(degree, false) + ")", Shape::kPower};
}

// The combining mark an accent character stands for, spacing forms included.
char32_t combiningMark(char32_t accent) {
    switch (accent) {
        case U'^':
        case U'\u02C6':
            return U'\u0302';
        case U'~':
        case U'\u02DC':
            return U'\u0303';
        case U'\u00AF':
        case U'\u02C9':
            return U'\u0304';
        case U'\u203E':
            return U'\u0305';
        case U'\u00A8':
            return U'\u0308';
        case U'\u00B4':
            return U'\u0301';
        case U'`':
            return U'\u0300';
        case U'\u02D9':
            return U'\u0307';
        case U'\u02DA':
            return U'\u030A';
        case U'\u02C7':
            return U'\u030C';
        case U'\u02D8':
            return U'\u0306';
        case U'\u2192':
            return U'\u20D7';
        default:
            return accent;
    }
}

std::string accentName(char32_t mark) {
    switch (mark) {
        case U'\u0300':
            return "grave accent";
        case U'\u0301':
            return "acute accent";
        case U'\u0302':
            return "hat";
        case U'\u0303':
            return "tilde";
        case U'\u0304':
        case U'\u0305':
            return "bar";
        case U'\u0306':
            return "breve";
        case U'\u0307':
            return "dot";
        case U'\u0308':
            return "double dot";
        case U'\u030A':
            return "ring";
        case U'\u030C':
            return "check accent";
        case U'\u20D6':
        case U'\u20D7':
        case U'\u20E1':
            return "vector arrow";
        default:
            return "accent " + encoded(std::u32string(1, mark));
    }
}

// The letter with its accent where the calculator has that letter (ê, x̄); otherwise the bare
// base, and the accent named.
Piece accent(const Piece& b, std::string_view accentCharacter, Lacking& lacking) {
    const std::u32string marks = decoded(accentCharacter);
    if (marks.size() != 1) {
        lacking.push_back("accent " + std::string(accentCharacter) + " over " + b.text);
        return b;
    }
    const char32_t mark = combiningMark(marks[0]);
    const std::u32string letters = decoded(b.text);
    if (letters.size() == 1) {
        const int byte = tiByteForPair(letters[0], mark);
        if (byte >= 0) {
            std::string text;
            appendUtf8(text, tiCharacter(static_cast<std::uint8_t>(byte)));
            return {std::move(text), Shape::kAtom};
        }
    }
    lacking.push_back(accentName(mark) + " over " + b.text);
    return b;
}

// Splits text at the first sep into two trimmed, non-empty sides.
bool splitAt(const std::string& text, std::string_view sep, std::string& left, std::string& right) {
    const std::size_t at = text.find(sep);
    if (at == std::string::npos) {
        return false;
    }
    left = trimmed(text.substr(0, at));
    right = trimmed(text.substr(at + sep.size()));
    return !left.empty() && !right.empty();
}

// Splits the differential off an integrand: a d and a one-letter variable at its very end
// (x² dx, f(x)dx, and dx alone, whose integrand is 1).
bool splitDifferential(const std::string& body, std::string& integrand, std::string& variable) {
    const std::u32string whole = decoded(body);
    std::u32string_view t = trimmed(std::u32string_view(whole));
    if (t.empty() || !isLetter(t.back())) {
        return false;
    }
    const char32_t var = t.back();
    t.remove_suffix(1);
    t = trimmed(t);
    if (t.empty() || t.back() != U'd') {
        return false;
    }
    t.remove_suffix(1);
    t = trimmed(t);
    // A product sign before the differential goes with it.
    if (!t.empty() && (t.back() == U'·' || t.back() == U'*')) {
        t.remove_suffix(1);
        t = trimmed(t);
    }
    integrand = t.empty() ? std::string("1") : encoded(t);
    variable = encoded(std::u32string(1, var));
    return true;
}

// ∑, ∏ and ∫ with their limits and operand, in the calculator's input form: Σ(j²,j,1,n),
// Π(k,k,1,n), ∫(x²,x,a,b), ∫(f,x). A sum without limits keeps the sign before its operand (ΣF).
Piece nary(std::string_view sign, const Piece& lower, const Piece& upper, const Piece& body,
           Lacking& lacking) {
    const std::u32string s = decoded(sign);
    const char32_t op = s.size() == 1 ? s[0] : U'\0';
    const bool hasLimits = lower.shape != Shape::kEmpty || upper.shape != Shape::kEmpty;
    std::string var;
    std::string low;
    const bool lowerNamesVariable = splitAt(lower.text, "=", var, low);

    if (op == U'∑' || op == U'Σ' || op == U'∏' || op == U'Π') {
        const std::string name = op == U'∑' || op == U'Σ' ? "Σ" : "Π";
        if (!hasLimits) {
            return {name + operand(body, true), Shape::kOther};
        }
        if (lowerNamesVariable && upper.shape != Shape::kEmpty) {
            return {name + "(" + body.text + "," + var + "," + low + "," + upper.text + ")",
                    Shape::kAtom};
        }
        lacking.push_back("limits of " + name + " (" + lower.text +
                          (upper.text.empty() ? "" : ", " + upper.text) + ")");
        return {name + "(" + body.text + ")", Shape::kAtom};
    }

    if (op == U'∫' || op == U'∬' || op == U'∭' || op == U'∮' || op == U'∯' || op == U'∰') {
        if (op != U'∫') {
            lacking.push_back(std::string(op == U'∬'   ? "double integral"
                                          : op == U'∭' ? "triple integral"
                                                       : "closed integral") +
                              " " + std::string(sign));
        }
        std::string integrand = body.text;
        std::string differential;
        if (!splitDifferential(body.text, integrand, differential)) {
            differential = var;
        }
        if (!lowerNamesVariable) {
            low = lower.text;
        }
        if (differential.empty()) {
            lacking.push_back("integral without its variable (d…)");
            return {"∫(" + integrand + ")", Shape::kAtom};
        }
        if (!low.empty() && upper.shape != Shape::kEmpty) {
            return {"∫(" + integrand + "," + differential + "," + low + "," + upper.text + ")",
                    Shape::kAtom};
        }
        if (hasLimits) {
            lacking.push_back("limits of ∫ (" + lower.text +
                              (upper.text.empty() ? "" : ", " + upper.text) + ")");
        }
        return {"∫(" + integrand + "," + differential + ")", Shape::kAtom};
    }

    // ⋃, ⋂, ∐ and the like: the sign before its operand, the limits named.
    if (hasLimits) {
        lacking.push_back("limits of " + std::string(sign));
    }
    return {std::string(sign) + operand(body, true), Shape::kOther};
}

// lim under x→0 and its operand as the calculator's limit(f,x,0).
Piece limit(const Piece& under, const Piece& body, Lacking& lacking) {
    std::string var;
    std::string value;
    if (splitAt(under.text, "→", var, value) || splitAt(under.text, "->", var, value)) {
        return {"limit(" + body.text + "," + var + "," + value + ")", Shape::kAtom};
    }
    lacking.push_back("limit under lim (" + under.text + ")");
    return {"lim(" + body.text + ")", Shape::kAtom};
}

// A function and its argument, sin(x); an argument already in parentheses takes no second pair.
Piece call(const Piece& name, const Piece& argument) {
    if (name.shape == Shape::kEmpty) {
        return argument;
    }
    const std::u32string arg = decoded(argument.text);
    if (!arg.empty() && arg.front() == U'(' && closesAtEnd(arg, 0)) {
        return {name.text + argument.text, Shape::kAtom};
    }
    return {name.text + "(" + argument.text + ")", Shape::kAtom};
}

// Delimiters around items. Brackets around a matrix only repeat its own; bars around one make
// its determinant.
Piece fenced(const std::string& open, const std::string& close, const std::vector<Piece>& items,
             const std::string& separator) {
    if (items.size() == 1 && items[0].matrix) {
        if (open == "|" && close == "|") {
            return {"det(" + items[0].text + ")", Shape::kAtom};
        }
        if (open == "(" || open == "[") {
            return items[0];
        }
    }
    std::string text = open;
    for (std::size_t i = 0; i < items.size(); ++i) {
        text += (i > 0 ? separator : std::string()) + items[i].text;
    }
    text += close;
    if (open.empty() && close.empty()) {
        return {text, shapeOf(text)};
    }
    return {text, !open.empty() && !close.empty() ? Shape::kAtom : Shape::kOther};
}

// The calculator's matrix entry form, [a,b;c,d].
Piece matrix(const std::vector<std::vector<Piece>>& rows) {
    std::string text = "[";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        text += r > 0 ? ";" : "";
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            text += (c > 0 ? "," : "") + rows[r][c].text;
        }
    }
    return {text + "]", Shape::kAtom, true};
}

// The rows of an equation array, or the formulas of a display, on one line.
Piece lines(const std::vector<Piece>& rows) {
    std::string text;
    for (const Piece& row : rows) {
        if (row.shape == Shape::kEmpty) {
            continue;
        }
        text += (text.empty() ? "" : "; ") + row.text;
    }
    return {text, rows.size() == 1 ? rows[0].shape : Shape::kOther};
}

// ---------------------------------------------------------------------------------------------
// Both readers: XML matched by local names, as a document may give the namespace any prefix.

std::string_view localName(const pugi::xml_node& n) {
    const char* name = n.name();
    const char* colon = std::strrchr(name, ':');
    return colon != nullptr ? colon + 1 : name;
}

pugi::xml_node childNamed(const pugi::xml_node& n, std::string_view local) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == local) {
            return c;
        }
    }
    return {};
}

std::vector<pugi::xml_node> elementChildren(const pugi::xml_node& n) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            out.push_back(c);
        }
    }
    return out;
}

// The text an element holds itself (a token's, a run's).
std::string allText(const pugi::xml_node& n) {
    std::string out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
            out += c.value();
        }
    }
    return out;
}

// The text of the runs directly in an element: a function's name as Word writes lim, without
// reading what else the element holds.
std::string runText(const pugi::xml_node& n) {
    std::string out;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && localName(c) == "r") {
            out += allText(childNamed(c, "t"));
        }
    }
    return out;
}

// Formulas nest as deep as their XML does; past this depth the rest is left out rather than
// risk the stack.
constexpr int kMaxDepth = 200;

// Counts the depth a reader is at, and says once that a formula went past kMaxDepth.
class Depth {
public:
    explicit Depth(std::vector<std::string>& lacking) : lacking_(lacking) {}

    bool enter() {
        if (depth_ >= kMaxDepth) {
            if (!reported_) {
                lacking_.push_back("formula nested too deeply");
                reported_ = true;
            }
            return false;
        }
        ++depth_;
        return true;
    }
    void leave() { --depth_; }

private:
    std::vector<std::string>& lacking_;
    int depth_ = 0;
    bool reported_ = false;
};

// ---------------------------------------------------------------------------------------------
// Word's OMML.

class OmmlReader {
public:
    explicit OmmlReader(Lacking& lacking) : lacking_(lacking), depth_(lacking) {}

    Piece element(const pugi::xml_node& n) {
        if (!depth_.enter()) {
            return {};
        }
        Piece p = build(n);
        depth_.leave();
        return p;
    }

private:
    // A property of a property element (m:fPr, m:naryPr, ...): its m:val, whether it is there.
    static bool property(const pugi::xml_node& n, std::string_view props, std::string_view name,
                         std::string& value) {
        const pugi::xml_node p = childNamed(childNamed(n, props), name);
        if (!p) {
            return false;
        }
        value.clear();
        for (pugi::xml_attribute a = p.first_attribute(); a; a = a.next_attribute()) {
            const char* an = a.name();
            const char* colon = std::strrchr(an, ':');
            if (std::string_view(colon != nullptr ? colon + 1 : an) == "val") {
                value = a.value();
            }
        }
        return true;
    }
    static std::string propertyOr(const pugi::xml_node& n, std::string_view props,
                                  std::string_view name, const char* fallback) {
        std::string value;
        return property(n, props, name, value) ? value : std::string(fallback);
    }
    // An on-off property: on when it is there without a value, or with 1, on, true.
    static bool flag(const pugi::xml_node& n, std::string_view props, std::string_view name) {
        std::string value;
        return property(n, props, name, value) &&
               (value.empty() || value == "1" || value == "on" || value == "true");
    }

    Piece row(const pugi::xml_node& n) {
        std::vector<Piece> parts;
        for (const pugi::xml_node& c : elementChildren(n)) {
            parts.push_back(element(c));
        }
        return joined(parts);
    }
    Piece part(const pugi::xml_node& n, std::string_view name) { return row(childNamed(n, name)); }

    Piece build(const pugi::xml_node& n);

    Lacking& lacking_;
    Depth depth_;
};

Piece OmmlReader::build(const pugi::xml_node& n) {
    const std::string_view name = localName(n);
    if (name.size() > 2 && name.substr(name.size() - 2) == "Pr") {
        return {};  // properties: m:rPr, m:fPr, w:rPr, m:ctrlPr, ...
    }
    if (name == "t") {
        return leaf(n.child_value());
    }
    if (name == "del" || name == "moveFrom" || name == "delText") {
        return {};  // tracked deletions
    }
    if (name == "f") {
        if (propertyOr(n, "fPr", "type", "bar") == "noBar") {
            return stack(part(n, "num"), part(n, "den"), lacking_);
        }
        return fraction(part(n, "num"), part(n, "den"));
    }
    if (name == "sSup") {
        return power(part(n, "e"), part(n, "sup"));
    }
    if (name == "sSub") {
        return subscript(part(n, "e"), part(n, "sub"));
    }
    if (name == "sSubSup") {
        return power(subscript(part(n, "e"), part(n, "sub")), part(n, "sup"));
    }
    if (name == "sPre") {
        const Piece b = part(n, "e");
        lacking_.push_back("scripts before " + b.text);
        return b;
    }
    if (name == "rad") {
        return root(part(n, "e"), flag(n, "radPr", "degHide") ? Piece{} : part(n, "deg"));
    }
    if (name == "acc") {
        return accent(part(n, "e"), propertyOr(n, "accPr", "chr", "\u0302"), lacking_);
    }
    if (name == "bar") {
        const Piece b = part(n, "e");
        if (propertyOr(n, "barPr", "pos", "bot") == "top") {
            return accent(b, "\u0305", lacking_);
        }
        lacking_.push_back("underline under " + b.text);
        return b;
    }
    if (name == "groupChr") {
        const Piece b = part(n, "e");
        const std::string chr = propertyOr(n, "groupChrPr", "chr", "\u23DF");
        lacking_.push_back(
            (chr == "\u23DF" || chr == "\u23DE" ? std::string("brace") : "character " + chr) +
            (propertyOr(n, "groupChrPr", "pos", "bot") == "top" ? " over " : " under ") + b.text);
        return b;
    }
    if (name == "nary") {
        const Piece lower = flag(n, "naryPr", "subHide") ? Piece{} : part(n, "sub");
        const Piece upper = flag(n, "naryPr", "supHide") ? Piece{} : part(n, "sup");
        return nary(propertyOr(n, "naryPr", "chr", "\u222B"), lower, upper, part(n, "e"), lacking_);
    }
    if (name == "d") {
        std::vector<Piece> items;
        for (const pugi::xml_node& c : elementChildren(n)) {
            if (localName(c) == "e") {
                items.push_back(row(c));
            }
        }
        return fenced(propertyOr(n, "dPr", "begChr", "("), propertyOr(n, "dPr", "endChr", ")"),
                      items, propertyOr(n, "dPr", "sepChr", "|"));
    }
    if (name == "func") {
        // lim with its limit below, as Word writes it: a function whose name is m:limLow.
        const pugi::xml_node fName = childNamed(n, "fName");
        const pugi::xml_node limLow = childNamed(fName, "limLow");
        if (limLow && trimmed(runText(childNamed(limLow, "e"))) == "lim") {
            return limit(part(limLow, "lim"), part(n, "e"), lacking_);
        }
        return call(row(fName), part(n, "e"));
    }
    if (name == "limLow") {
        return subscript(part(n, "e"), part(n, "lim"));
    }
    if (name == "limUpp") {
        const Piece b = part(n, "e");
        lacking_.push_back("text above " + b.text + " (" + part(n, "lim").text + ")");
        return b;
    }
    if (name == "phant") {
        std::string show;
        if (property(n, "phantPr", "show", show) && (show == "0" || show == "off")) {
            return {};
        }
        return part(n, "e");
    }
    if (name == "eqArr") {
        std::vector<Piece> rows;
        for (const pugi::xml_node& c : elementChildren(n)) {
            if (localName(c) == "e") {
                Piece r = row(c);
                // & marks where the rows align.
                std::string text;
                for (char ch : r.text) {
                    if (ch != '&') {
                        text += ch;
                    }
                }
                rows.push_back({text, shapeOf(text)});
            }
        }
        return lines(rows);
    }
    if (name == "m") {
        std::vector<std::vector<Piece>> rows;
        for (const pugi::xml_node& mr : elementChildren(n)) {
            if (localName(mr) != "mr") {
                continue;
            }
            rows.emplace_back();
            for (const pugi::xml_node& e : elementChildren(mr)) {
                if (localName(e) == "e") {
                    rows.back().push_back(row(e));
                }
            }
        }
        return matrix(rows);
    }
    if (name == "oMathPara") {
        std::vector<Piece> formulas;
        for (const pugi::xml_node& c : elementChildren(n)) {
            if (localName(c) == "oMath") {
                formulas.push_back(row(c));
            }
        }
        return lines(formulas);
    }
    // m:oMath, m:r, m:e, m:box, m:borderBox, w:r, w:ins and whatever else holds the above.
    return row(n);
}

// ---------------------------------------------------------------------------------------------
// LibreOffice's MathML.

bool isFunctionName(std::string_view t) {
    static constexpr std::string_view kNames[] = {
        "sin",    "cos",    "tan",  "cot",  "sec",  "csc",  "arcsin", "arccos",
        "arctan", "arccot", "sinh", "cosh", "tanh", "coth", "arsinh", "arcosh",
        "artanh", "arcoth", "ln",   "log",  "lg",   "exp",
    };
    for (std::string_view name : kNames) {
        if (t == name) {
            return true;
        }
    }
    return false;
}

bool isNarySign(const std::string& t) {
    for (std::string_view sign :
         {"∑", "Σ", "∏", "Π", "∫", "∬", "∭", "∮", "∯", "∰", "⋃", "⋂", "∐"}) {
        if (t == sign) {
            return true;
        }
    }
    return false;
}

// Where the operand of a sum or an integral written before it ends: at a relation.
bool isRelation(const std::string& t) {
    for (std::string_view r : {"=", "<", ">", "≤", "≥", "≠", "≈", "≡", "→", "⇒", "⇔", ",", ";"}) {
        if (t == r) {
            return true;
        }
    }
    return false;
}

bool isToken(const pugi::xml_node& n) {
    const std::string_view name = localName(n);
    return name == "mi" || name == "mo" || name == "mn" || name == "mtext";
}

std::string tokenText(const pugi::xml_node& n) {
    return isToken(n) ? trimmed(allText(n)) : std::string();
}

class MathmlReader {
public:
    explicit MathmlReader(Lacking& lacking) : lacking_(lacking), depth_(lacking) {}

    Piece element(const pugi::xml_node& n) {
        if (!depth_.enter()) {
            return {};
        }
        Piece p = build(n);
        depth_.leave();
        return p;
    }

private:
    Piece row(const pugi::xml_node& n);
    Piece rowOf(const std::vector<pugi::xml_node>& kids);
    Piece child(const std::vector<pugi::xml_node>& kids, std::size_t i) {
        return i < kids.size() ? element(kids[i]) : Piece{};
    }
    // The token a script element is built on (∑ of munderover, sin of msup), when it is one.
    static std::string scriptBase(const pugi::xml_node& n) {
        const std::string_view name = localName(n);
        if (name != "msub" && name != "msup" && name != "msubsup" && name != "munder" &&
            name != "mover" && name != "munderover") {
            return {};
        }
        const std::vector<pugi::xml_node> kids = elementChildren(n);
        return kids.empty() ? std::string() : tokenText(kids[0]);
    }

    Piece build(const pugi::xml_node& n);

    Lacking& lacking_;
    Depth depth_;
};

Piece MathmlReader::row(const pugi::xml_node& n) {
    std::vector<pugi::xml_node> kids;
    for (const pugi::xml_node& c : elementChildren(n)) {
        const std::string_view name = localName(c);
        if (name != "annotation" && name != "annotation-xml") {
            kids.push_back(c);
        }
    }
    // A row between fences, as LibreOffice writes brackets: fenced as Word's are, so that
    // brackets around a matrix go as they do there.
    if (kids.size() >= 3) {
        const std::string open = tokenText(kids.front());
        const std::string close = tokenText(kids.back());
        if ((open == "(" || open == "[" || open == "|") &&
            (close == ")" || close == "]" || close == "|")) {
            const Piece inside = rowOf({kids.begin() + 1, kids.end() - 1});
            Piece whole = fenced(open, close, {inside}, ",");
            // (a+b)(c+d) and |x|+|y| open and close with fences too, but are no one group.
            if (!inside.matrix) {
                whole.shape = shapeOf(whole.text);
            }
            return whole;
        }
    }
    return rowOf(kids);
}

Piece MathmlReader::rowOf(const std::vector<pugi::xml_node>& kids) {
    std::vector<Piece> parts;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        const pugi::xml_node& c = kids[i];
        const std::string_view name = localName(c);
        const std::string token = tokenText(c);
        const std::string scripted = scriptBase(c);

        // A sum, integral or limit takes what follows it in the row, up to a relation.
        const bool bareSign = name == "mo" && isNarySign(token);
        if (bareSign || isNarySign(scripted) || scripted == "lim") {
            std::vector<Piece> bodyParts;
            std::size_t end = i + 1;
            while (end < kids.size() && !isRelation(tokenText(kids[end]))) {
                bodyParts.push_back(element(kids[end]));
                ++end;
            }
            const Piece body = joined(bodyParts);
            const std::vector<pugi::xml_node> scripts = elementChildren(c);
            Piece lower;
            Piece upper;
            if (!bareSign) {
                if (name == "msup" || name == "mover") {
                    upper = child(scripts, 1);
                } else {
                    lower = child(scripts, 1);
                    upper = child(scripts, 2);
                }
            }
            parts.push_back(scripted == "lim"
                                ? limit(lower, body, lacking_)
                                : nary(bareSign ? token : scripted, lower, upper, body, lacking_));
            i = end - 1;
            continue;
        }

        // A function and its argument: sin x, sin(x), sin²x, or any name with U+2061 after it.
        std::size_t next = i + 1;
        const bool applied = next < kids.size() && tokenText(kids[next]) == "\u2061";
        if (applied) {
            ++next;
        }
        const bool named =
            (name == "mi" && isFunctionName(token)) || (name == "msup" && isFunctionName(scripted));
        const std::string argument = next < kids.size() ? tokenText(kids[next]) : std::string();
        const bool opens = argument.size() == 1 && isOpener(static_cast<char32_t>(argument[0]));
        if ((applied || named) && next < kids.size() && !isRelation(argument) && !opens) {
            parts.push_back(call(element(c), element(kids[next])));
            i = next;
            continue;
        }
        parts.push_back(element(c));
    }
    return joined(parts);
}

Piece MathmlReader::build(const pugi::xml_node& n) {
    const std::string_view name = localName(n);
    const std::vector<pugi::xml_node> kids = elementChildren(n);
    if (isToken(n)) {
        return leaf(trimmed(allText(n)));
    }
    if (name == "ms") {
        return leaf("\"" + allText(n) + "\"");
    }
    if (name == "annotation" || name == "annotation-xml" || name == "mphantom" ||
        name == "mspace" || name == "none" || name == "mprescripts" || name == "malignmark" ||
        name == "maligngroup") {
        return {};
    }
    if (name == "mfrac") {
        const std::string thickness = n.attribute("linethickness").value();
        if (thickness == "0" || thickness == "0pt" || thickness == "0em") {
            return stack(child(kids, 0), child(kids, 1), lacking_);
        }
        return fraction(child(kids, 0), child(kids, 1));
    }
    if (name == "msup") {
        return power(child(kids, 0), child(kids, 1));
    }
    if (name == "msub") {
        return subscript(child(kids, 0), child(kids, 1));
    }
    if (name == "msubsup") {
        return power(subscript(child(kids, 0), child(kids, 1)), child(kids, 2));
    }
    if (name == "msqrt") {
        return root(row(n), {});
    }
    if (name == "mroot") {
        return root(child(kids, 0), child(kids, 1));
    }
    if (name == "mover" || name == "munder" || name == "munderover") {
        const Piece b = child(kids, 0);
        const std::string mark = kids.size() > 1 ? tokenText(kids.back()) : std::string();
        if (name == "mover" &&
            (n.attribute("accent").value() == std::string("true") || decoded(mark).size() == 1)) {
            return accent(b, mark, lacking_);
        }
        if (name == "munder" &&
            (mark == "_" || mark == "\u0332" || mark == "\u203E" || mark == "\u00AF")) {
            lacking_.push_back("underline under " + b.text);
            return b;
        }
        if (name == "mover") {
            lacking_.push_back("text above " + b.text + " (" + child(kids, 1).text + ")");
            return b;
        }
        const Piece under = subscript(b, child(kids, 1));
        if (name == "munderover") {
            lacking_.push_back("text above " + b.text + " (" + child(kids, 2).text + ")");
        }
        return under;
    }
    if (name == "mfenced") {
        std::vector<Piece> items;
        for (const pugi::xml_node& c : kids) {
            items.push_back(element(c));
        }
        const pugi::xml_attribute open = n.attribute("open");
        const pugi::xml_attribute close = n.attribute("close");
        const pugi::xml_attribute separators = n.attribute("separators");
        std::string separator = separators ? trimmed(separators.value()) : ",";
        // One separator between each pair of items: the first, as items rarely differ.
        if (!separator.empty()) {
            const std::u32string s = decoded(separator);
            separator = encoded(s.substr(0, 1));
        }
        return fenced(open ? open.value() : "(", close ? close.value() : ")", items, separator);
    }
    if (name == "mtable") {
        std::vector<std::vector<Piece>> rows;
        for (const pugi::xml_node& tr : kids) {
            const std::string_view rowName = localName(tr);
            if (rowName != "mtr" && rowName != "mlabeledtr") {
                continue;
            }
            rows.emplace_back();
            bool label = rowName == "mlabeledtr";
            for (const pugi::xml_node& td : elementChildren(tr)) {
                if (label) {
                    label = false;  // the equation's number
                    continue;
                }
                rows.back().push_back(row(td));
            }
        }
        return matrix(rows);
    }
    if (name == "mmultiscripts") {
        const Piece b = child(kids, 0);
        lacking_.push_back("scripts before " + b.text);
        return b;
    }
    if (name == "menclose" && std::string(n.attribute("notation").value()) == "radical") {
        return root(row(n), {});
    }
    // math, semantics, mrow, mstyle, mpadded, merror, menclose, mtd, ...
    return row(n);
}

}  // namespace

std::string ommlText(const pugi::xml_node& oMath, std::vector<std::string>& lacking) {
    OmmlReader reader(lacking);
    return reader.element(oMath).text;
}

std::string mathmlText(const pugi::xml_node& math, std::vector<std::string>& lacking) {
    MathmlReader reader(lacking);
    return reader.element(math).text;
}

}  // namespace pelmox

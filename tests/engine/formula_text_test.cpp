// Formulas as Word (OMML) and LibreOffice (MathML) write them, and the calculator text each
// becomes: one table, each formula in both forms where both can write it, the text and the
// parts named as lacking spelled out by hand.
#include "engine/office/formula_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

namespace pelmox {
namespace {

// OMML pieces, to keep the table readable: the XML they make is Word's.
std::string r(const std::string& text) {
    // A run holding text in an m:t. The text goes in unescaped, so a caller wanting '&' must write
    // "&amp;", as the equation array row does.
    return "<m:r><m:t>" + text + "</m:t></m:r>";
}
// A fraction as m:f with numerator and denominator and no m:fPr; the test of other spellings adds
// a type of lin.
std::string frac(const std::string& num, const std::string& den) {
    return "<m:f><m:num>" + num + "</m:num><m:den>" + den + "</m:den></m:f>";
}
// sup and sub share one shape: the base in m:e, then the exponent or the index, with no properties
// element.
std::string sup(const std::string& base, const std::string& exponent) {
    return "<m:sSup><m:e>" + base + "</m:e><m:sup>" + exponent + "</m:sup></m:sSup>";
}
std::string sub(const std::string& base, const std::string& index) {
    return "<m:sSub><m:e>" + base + "</m:e><m:sub>" + index + "</m:sub></m:sSub>";
}
// The name may be any OMML, not only a run: the limit row puts an m:limLow there, and its lower
// text gives the variable and the point of limit(…).
std::string func(const std::string& name, const std::string& argument) {
    return "<m:func><m:fName>" + name + "</m:fName><m:e>" + argument + "</m:e></m:func>";
}

// The root is m:oMath with the m prefix bound to Word's math namespace, and this element is what
// ommlText is handed.
std::string ommlDocument(const std::string& inner) {
    return "<m:oMath xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\">" +
           inner + "</m:oMath>";
}

// A formula object's content as LibreOffice writes it, its StarMath source beside the MathML.
std::string mathmlDocument(const std::string& inner) {
    // The annotation is the same for every row and matches none of them, so each expected text can
    // only come from the MathML inside the mrow.
    return "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"block\"><semantics>"
           "<mrow>" +
           inner +
           "</mrow><annotation encoding=\"StarMath 5.0\">source left out</annotation>"
           "</semantics></math>";
}

// One formula of the table, written once for each program that has it.
struct Case {
    const char* what;
    std::string omml;    // inside m:oMath; empty where Word has no such formula
    std::string mathml;  // inside math's mrow; empty where LibreOffice has none
    // The calculator text expected from every non-empty form, compared byte for byte as UTF-8.
    std::string text;
    // What the converter reports it could not write, in the order it reports it; empty for a
    // formula that converts whole.
    std::vector<std::string> lacking;
};

// The rows fix how the text is built. A fraction's operand of more than one token is bracketed, so
// a+b over 2c gives "(a+b)/(2c)", and the two bracketed groups of one denominator get one more
// pair around them. An exponent of 2 or 3 becomes ² or ³, and any exponent of several tokens
// follows ^ in brackets, as in "x^(n+1)". A square root gives √ with brackets even around one
// token, and a cube root gives the power 1/3.
std::vector<Case> cases() {
    // Sums and integrals become calls: the body, then the variable, then the lower and upper
    // limits where they exist. An integral's variable comes from the trailing d or ⅆ, which leaves
    // the body, so x²dx from a to b gives "∫(x²,x,a,b)"; with no d the body stands alone and the
    // variable is reported lacking. A sum's lower limit j=1 splits into the variable j and the
    // start 1, while a limit such as i∈S is reported lacking. Accents with no calculator letter
    // are dropped and reported with their base.
    return {
        {"fraction of single tokens",
         frac(r("a"), r("b")),
         "<mfrac><mi>a</mi><mi>b</mi></mfrac>",
         "a/b",
         {}},
        {"fraction of longer operands",
         frac(r("a+b"), r("2c")),
         "<mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mrow><mn>2</mn><mi>c</mi></mrow>"
         "</mfrac>",
         "(a+b)/(2c)",
         {}},
        {"nested fraction",
         frac(frac(r("1"), r("x")), r("y")),
         "<mfrac><mfrac><mn>1</mn><mi>x</mi></mfrac><mi>y</mi></mfrac>",
         "(1/x)/y",
         {}},
        {"power with the calculator's square, in a fraction, dot operator",
         r("F=m\u22C5") + frac(sup(r("v"), r("2")), r("r")),
         "<mi>F</mi><mo>=</mo><mi>m</mi><mo>\u22C5</mo>"
         "<mfrac><msup><mi>v</mi><mn>2</mn></msup><mi>r</mi></mfrac>",
         "F=m·v²/r",
         {}},
        {"denominator of two bracketed groups: one operand, not one group",
         frac(r("1"),
              "<m:d><m:e>" + r("a+b") + "</m:e></m:d><m:d><m:e>" + r("c+d") + "</m:e></m:d>"),
         "<mfrac><mn>1</mn><mrow><mo>(</mo><mi>a</mi><mo>+</mo><mi>b</mi><mo>)</mo><mo>(</mo>"
         "<mi>c</mi><mo>+</mo><mi>d</mi><mo>)</mo></mrow></mfrac>",
         "1/((a+b)(c+d))",
         {}},
        {"cube", sup(r("x"), r("3")), "<msup><mi>x</mi><mn>3</mn></msup>", "x³", {}},
        {"power of a sum",
         sup(r("x"), r("n+1")),
         "<msup><mi>x</mi><mrow><mi>n</mi><mo>+</mo><mn>1</mn></mrow></msup>",
         "x^(n+1)",
         {}},
        {"power with a minus sign",
         sup(r("e"), r("\u2212x")),
         "<msup><mi>e</mi><mrow><mo>\u2212</mo><mi>x</mi></mrow></msup>",
         "e^(-x)",
         {}},
        {"power of a bracketed sum",
         sup("<m:d><m:e>" + r("a+b") + "</m:e></m:d>", r("2")),
         "<msup><mrow><mo>(</mo><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mo>)</mo></mrow>"
         "<mn>2</mn></msup>",
         "(a+b)²",
         {}},
        {"square root of a sum",
         "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>" + sup(r("a"), r("2")) +
             r("+") + sup(r("b"), r("2")) + "</m:e></m:rad>",
         "<msqrt><msup><mi>a</mi><mn>2</mn></msup><mo>+</mo><msup><mi>b</mi><mn>2</mn></msup>"
         "</msqrt>",
         "√(a²+b²)",
         {}},
        {"square root of one token",
         "<m:rad><m:deg/><m:e>" + r("2") + "</m:e></m:rad>",
         "<msqrt><mn>2</mn></msqrt>",
         "√(2)",
         {}},
        {"cube root",
         "<m:rad><m:deg>" + r("3") + "</m:deg><m:e>" + r("x+1") + "</m:e></m:rad>",
         "<mroot><mrow><mi>x</mi><mo>+</mo><mn>1</mn></mrow><mn>3</mn></mroot>",
         "(x+1)^(1/3)",
         {}},
        {"subscripts",
         sub(r("v"), r("0")) + r("\u22C5t+") + sub(r("x"), r("i+1")),
         "<msub><mi>v</mi><mn>0</mn></msub><mo>\u22C5</mo><mi>t</mi><mo>+</mo>"
         "<msub><mi>x</mi><mrow><mi>i</mi><mo>+</mo><mn>1</mn></mrow></msub>",
         "v_0·t+x_(i+1)",
         {}},
        {"subscript and power",
         "<m:sSubSup><m:e>" + r("v") + "</m:e><m:sub>" + r("0") + "</m:sub><m:sup>" + r("2") +
             "</m:sup></m:sSubSup>",
         "<msubsup><mi>v</mi><mn>0</mn><mn>2</mn></msubsup>",
         "v_0²",
         {}},
        {"hat on e, Word's default accent",
         "<m:acc><m:e>" + r("e") + "</m:e></m:acc>",
         "<mover accent=\"true\"><mi>e</mi><mo>^</mo></mover>",
         "ê",
         {}},
        {"bar over x, the calculator's mean",
         "<m:acc><m:accPr><m:chr m:val=\"\u00AF\"/></m:accPr><m:e>" + r("x") + "</m:e></m:acc>",
         "<mover accent=\"true\"><mi>x</mi><mo>\u00AF</mo></mover>",
         "\uE09A",
         {}},
        {"vector arrow: no such letter",
         "<m:acc><m:accPr><m:chr m:val=\"\u20D7\"/></m:accPr><m:e>" + r("F") + "</m:e></m:acc>" +
             r("=m") + sub(r("a"), r("1")),
         "<mover accent=\"true\"><mi>F</mi><mo>\u2192</mo></mover><mo>=</mo><mi>m</mi>"
         "<msub><mi>a</mi><mn>1</mn></msub>",
         "F=ma_1",
         {"vector arrow over F"}},
        {"dot accent and underline: no calculator text",
         "<m:acc><m:accPr><m:chr m:val=\"\u0307\"/></m:accPr><m:e>" + r("x") + "</m:e></m:acc>" +
             r("+") + "<m:bar><m:e>" + r("y") + "</m:e></m:bar>",
         "<mover accent=\"true\"><mi>x</mi><mo>\u02D9</mo></mover><mo>+</mo>"
         "<munder><mi>y</mi><mo>_</mo></munder>",
         "x+y",
         {"dot over x", "underline under y"}},
        {"sum with limits",
         "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/></m:naryPr><m:sub>" + r("j=1") +
             "</m:sub><m:sup>" + r("n") + "</m:sup><m:e>" + sup(r("j"), r("2")) + "</m:e></m:nary>",
         "<munderover><mo>\u2211</mo><mrow><mi>j</mi><mo>=</mo><mn>1</mn></mrow><mi>n</mi>"
         "</munderover><msup><mi>j</mi><mn>2</mn></msup>",
         "Σ(j²,j,1,n)",
         {}},
        {"sum without limits, then a relation",
         "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:subHide m:val=\"1\"/>"
         "<m:supHide m:val=\"1\"/></m:naryPr><m:sub/><m:sup/><m:e>" +
             r("F") + "</m:e></m:nary>" + r("=m\u22C5a"),
         "<mo>\u2211</mo><mi>F</mi><mo>=</mo><mi>m</mi><mo>\u22C5</mo><mi>a</mi>",
         "ΣF=m·a",
         {}},
        {"sum over a set: limits the input form has no place for",
         "<m:nary><m:naryPr><m:chr m:val=\"\u2211\"/><m:supHide m:val=\"1\"/></m:naryPr><m:sub>" +
             r("i\u2208S") + "</m:sub><m:sup/><m:e>" + sub(r("x"), r("i")) + "</m:e></m:nary>",
         "<munder><mo>\u2211</mo><mrow><mi>i</mi><mo>\u2208</mo><mi>S</mi></mrow></munder>"
         "<msub><mi>x</mi><mi>i</mi></msub>",
         "Σ(x_i)",
         {"limits of Σ (i∈S)"}},
        {"integral with limits and dx, Word's default n-ary sign",
         "<m:nary><m:sub>" + r("a") + "</m:sub><m:sup>" + r("b") + "</m:sup><m:e>" +
             sup(r("x"), r("2")) + r("dx") + "</m:e></m:nary>",
         "<msubsup><mo>\u222B</mo><mi>a</mi><mi>b</mi></msubsup>"
         "<mrow><msup><mi>x</mi><mn>2</mn></msup><mi>d</mi><mi>x</mi></mrow>",
         "∫(x²,x,a,b)",
         {}},
        {"indefinite integral, the differential d and a product sign",
         "<m:nary><m:naryPr><m:subHide m:val=\"1\"/><m:supHide m:val=\"1\"/></m:naryPr><m:sub/>"
         "<m:sup/><m:e>" +
             r("cos(\u03C9t)\u22C5\u2146t") + "</m:e></m:nary>",
         "<mo>\u222B</mo><mrow><mi>cos</mi><mo>(</mo><mi>\u03C9</mi><mi>t</mi><mo>)</mo>"
         "<mo>\u22C5</mo><mi>\u2146</mi><mi>t</mi></mrow>",
         "∫(cos(ωt),t)",
         {}},
        {"integral without a differential",
         "<m:nary><m:sub>" + r("0") + "</m:sub><m:sup>" + r("1") + "</m:sup><m:e>" + r("f") +
             "</m:e></m:nary>",
         "<munderover><mo>\u222B</mo><mn>0</mn><mn>1</mn></munderover><mi>f</mi>",
         "∫(f)",
         {"integral without its variable (d…)"}},
        {"functions, with and without their own brackets",
         func(r("sin"), r("x")) + r("+") +
             func(r("cos"), "<m:d><m:e>" + r("\u03C9t") + "</m:e></m:d>"),
         "<mi>sin</mi><mo>\u2061</mo><mi>x</mi><mo>+</mo><mi>cos</mi>"
         "<mrow><mo>(</mo><mrow><mi>\u03C9</mi><mi>t</mi></mrow><mo>)</mo></mrow>",
         "sin(x)+cos(ωt)",
         {}},
        {"limit",
         func(
             "<m:limLow><m:e>" + r("lim") + "</m:e><m:lim>" + r("x\u21920") + "</m:lim></m:limLow>",
             frac(func(r("sin"), r("x")), r("x"))),
         "<munder><mo>lim</mo><mrow><mi>x</mi><mo>\u2192</mo><mn>0</mn></mrow></munder>"
         "<mfrac><mrow><mi>sin</mi><mi>x</mi></mrow><mi>x</mi></mfrac>",
         "limit(sin(x)/x,x,0)",
         {}},
        {"operators become the calculator's own, its own stay",
         r("a\u22C5b\u2219c\u2212d\u00D7e\u2264f\u2265g\u2260h\u2192\u03C0\u03B8"),
         "<mi>a</mi><mo>\u22C5</mo><mi>b</mi><mo>\u2219</mo><mi>c</mi><mo>\u2212</mo><mi>d</mi>"
         "<mo>\u00D7</mo><mi>e</mi><mo>\u2264</mo><mi>f</mi><mo>\u2265</mo><mi>g</mi>"
         "<mo>\u2260</mo><mi>h</mi><mo>\u2192</mo><mi>\u03C0</mi><mi>\u03B8</mi>",
         "a·b·c-d×e≤f≥g≠h→πθ",
         {}},
        {"matrix in brackets",
         "<m:d><m:e><m:m><m:mr><m:e>" + r("1") + "</m:e><m:e>" + r("2") +
             "</m:e></m:mr><m:mr><m:e>" + r("3") + "</m:e><m:e>" + r("4") +
             "</m:e></m:mr></m:m></m:e></m:d>",
         "<mrow><mo>(</mo><mtable><mtr><mtd><mn>1</mn></mtd><mtd><mn>2</mn></mtd></mtr>"
         "<mtr><mtd><mn>3</mn></mtd><mtd><mn>4</mn></mtd></mtr></mtable><mo>)</mo></mrow>",
         "[1,2;3,4]",
         {}},
        {"absolute value",
         "<m:d><m:dPr><m:begChr m:val=\"|\"/><m:endChr m:val=\"|\"/></m:dPr><m:e>" + r("x") +
             "</m:e></m:d>" + r("/2"),
         "<mfenced open=\"|\" close=\"|\"><mi>x</mi></mfenced><mo>/</mo><mn>2</mn>",
         "|x|/2",
         {}},
        {"equation array",
         "<m:eqArr><m:e>" + r("x+y&amp;=1") + "</m:e><m:e>" + r("x\u2212y&amp;=3") +
             "</m:e></m:eqArr>",
         "",
         "x+y=1; x-y=3",
         {}},
    };
}

// Every row runs twice, OMML first and then MathML, each form parsed into its own document. A row
// whose form is empty, such as the equation array's MathML, is skipped for that form.
TEST(FormulaText, WordAndLibreOfficeFormulas) {
    for (const Case& c : cases()) {
        for (const bool word : {true, false}) {
            const std::string& inner = word ? c.omml : c.mathml;
            if (inner.empty()) {
                continue;
            }
            const std::string xml = word ? ommlDocument(inner) : mathmlDocument(inner);
            pugi::xml_document doc;
            // Parsing is asserted first and prints the XML, so a malformed row in the table stops
            // the test instead of showing up as a wrong text.
            ASSERT_TRUE(doc.load_string(xml.c_str())) << c.what << ": " << xml;
            // A fresh list for each form, so what one form reports never counts toward the other
            // form's comparison.
            std::vector<std::string> lacking;
            // Both converters take the root element, m:oMath or math, and report into lacking.
            const std::string text = word ? ommlText(doc.document_element(), lacking)
                                          : mathmlText(doc.document_element(), lacking);
            // Failure messages name the row and the form, since each row is checked twice.
            EXPECT_EQ(text, c.text) << c.what << (word ? " (OMML)" : " (MathML)");
            EXPECT_EQ(lacking, c.lacking) << c.what << (word ? " (OMML)" : " (MathML)");
        }
    }
}

// Word's namespace under another prefix, a display of two formulas, and a tracked deletion.
TEST(FormulaText, WordDocumentsSpelledOtherwise) {
    pugi::xml_document doc;
    // The prefix here is o, not m, so the converter cannot rely on the m prefix. The two oMath of
    // one oMathPara are joined by "; ". The fraction typed lin still gives "s/t", and the run's
    // sty property adds nothing. The 9 inside w:del is left out, which gives "v=3".
    ASSERT_TRUE(doc.load_string(
        "<o:oMathPara xmlns:o=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<o:oMath><o:f><o:fPr><o:type o:val=\"lin\"/></o:fPr><o:num><o:r><o:t>s</o:t></o:r>"
        "</o:num><o:den><o:r><o:t>t</o:t></o:r></o:den></o:f></o:oMath>"
        "<o:oMath><o:r><o:rPr><o:sty o:val=\"p\"/></o:rPr><o:t>v=</o:t></o:r>"
        "<w:del><o:r><o:t>9</o:t></o:r></w:del><o:r><o:t>3</o:t></o:r></o:oMath>"
        "</o:oMathPara>"));
    std::vector<std::string> lacking;
    EXPECT_EQ(ommlText(doc.document_element(), lacking), "s/t; v=3");
    // Neither the deletion nor the properties count as something lacking.
    EXPECT_TRUE(lacking.empty());
}

// A formula nested past any sane depth is left out, and said so once, rather than overflow the
// stack.
TEST(FormulaText, NestingTooDeep) {
    // Twenty thousand boxes, or rows, around one x, closed as often as they are opened so the XML
    // stays well formed.
    std::string omml;
    std::string mathml;
    for (int i = 0; i < 20000; ++i) {
        omml += "<m:box><m:e>";
        mathml += "<mrow>";
    }
    omml += r("x");
    mathml += "<mi>x</mi>";
    for (int i = 0; i < 20000; ++i) {
        omml += "</m:e></m:box>";
        mathml += "</mrow>";
    }
    for (const bool word : {true, false}) {
        pugi::xml_document doc;
        // The parser must accept this depth, so a failure here belongs to the parser, and what
        // follows tests only the converter.
        ASSERT_TRUE(doc.load_string((word ? ommlDocument(omml) : mathmlDocument(mathml)).c_str()));
        std::vector<std::string> lacking;
        const std::string text = word ? ommlText(doc.document_element(), lacking)
                                      : mathmlText(doc.document_element(), lacking);
        // The whole formula is dropped, the x with it, not just the levels past the limit.
        EXPECT_EQ(text, "");
        // Exactly one entry, however many levels lie past the limit.
        EXPECT_EQ(lacking, std::vector<std::string>{"formula nested too deeply"});
    }
}

// A formula object as LibreOffice saves it: indented, fences marked, the integral's operand in a
// row of its own after the sign.
TEST(FormulaText, LibreOfficeFormulaObject) {
    pugi::xml_document doc;
    // The whitespace between elements is indentation and adds nothing to the text. The trailing d
    // and u leave the integral's body and become its variable, and −∞ and ∞ under and over the
    // sign become its limits. The minus sign becomes -, the exponent of four tokens is bracketed,
    // and the italic ux stays two letters.
    ASSERT_TRUE(doc.load_string(R"(<math xmlns="http://www.w3.org/1998/Math/MathML" display="block">
 <semantics>
  <mrow>
   <mi>f</mi>
   <mrow>
    <mrow>
     <mo fence="true" stretchy="false">(</mo>
     <mrow>
      <mi>x</mi>
     </mrow>
     <mo fence="true" stretchy="false">)</mo>
    </mrow>
    <mo stretchy="false">=</mo>
    <mrow>
     <munderover>
      <mo stretchy="false">∫</mo>
      <mrow>
       <mo stretchy="false">−</mo>
       <mi mathvariant="normal">∞</mi>
      </mrow>
      <mi mathvariant="normal">∞</mi>
     </munderover>
     <mrow>
      <mi>F</mi>
      <mrow>
       <mo fence="true" stretchy="false">(</mo>
       <mrow>
        <mi>u</mi>
       </mrow>
       <mo fence="true" stretchy="false">)</mo>
      </mrow>
      <msup>
       <mi>e</mi>
       <mrow>
        <mi>j</mi>
        <mn>2</mn>
        <mi>π</mi>
        <mi mathvariant="italic">ux</mi>
       </mrow>
      </msup>
      <mi>d</mi>
      <mi>u</mi>
     </mrow>
    </mrow>
   </mrow>
  </mrow>
  <annotation encoding="StarMath 5.0">f(x) = int from -infinity to infinity F(u) e^{j 2 %pi ux} d u</annotation>
 </semantics>
</math>)"));
    std::vector<std::string> lacking;
    EXPECT_EQ(mathmlText(doc.document_element(), lacking), "f(x)=∫(F(u)e^(j2πux),u,-∞,∞)");
    // The fence and stretchy attributes are not reported as lacking.
    EXPECT_TRUE(lacking.empty());
}

}  // namespace
}  // namespace pelmox

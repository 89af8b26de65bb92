#include "inputs.h"

#include <cstdio>

#include "helpers.h"

namespace pelmox::bench {

// Removed with everything in it when the run ends.
const fs::path& scratch() {
    static const pelmox::test::ScratchDir dir("pelmox-bench-");
    [[maybe_unused]] static const bool made = [] {
        fs::create_directories(dir.path() / "small");
        fs::create_directories(dir.path() / "copies");
        return true;
    }();
    return dir.path();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    pelmox::test::writeBytes(path, bytes);
}

namespace {

// A comment preamble, then cards of ten 58-character lines, with the last card filled so that
// the card text is exactly the most a document holds.
std::string largestLegalInput() {
    std::string text =
        "notes\\big\r\nThe largest document Pelmox converts:\r\nmany cards,\r\n"
        "every byte that fits.\r\n";
    const std::string line(58, 'x');
    std::size_t kept = 0;
    for (int card = 0;; ++card) {
        const std::string title = "Card " + std::to_string(card + 1);
        const std::size_t cardBytes =
            (card > 0 ? 1 : 0) + title.size() + 1 + 10 * (line.size() + 1);
        if (kept + cardBytes + 100 > kMaxCardText) {
            break;
        }
        text += "=\r\n" + title + "\r\n";
        for (int i = 0; i < 10; ++i) {
            text += line + "\r\n";
        }
        kept += cardBytes;
    }
    const std::size_t rest = kMaxCardText - kept - 1;  // after the last zero byte
    return text + "=\r\n" + std::string(rest - 1, 'y') + "\r\n";
}

// 10 MB of comment lines after the name line.
std::string tenMegabytesOfComments() {
    std::string text = "notes\\comments\r\n";
    char line[80];
    for (int i = 0; text.size() < 10'000'000; ++i) {
        const int n = std::snprintf(line, sizeof line,
                                    "Comment line %07d of a long preamble, never a card.\r\n", i);
        text.append(line, static_cast<std::size_t>(n));
    }
    return text;
}

// Lines as a student's physics notes hold them, cycled with the card's number in the title so
// that no two cards are the same; the characters beyond ASCII are all ones the calculator has.
std::string megabyteOfNotes() {
    static const char* const kLines[] = {
        "Kraft F = m·a, gemessen in Newton (kg·m/s²)",
        "Winkelgeschwindigkeit ω = 2π/T, Bahnradius r",
        "Zentripetalkraft: F = m·ω²·r → zeigt zum Mittelpunkt",
        "Temperatur in °C: T = θ + 273,15 K",
        "Dichte ρ = m/V; Wasser ~ 1000 kg/m³ bei 4 °C",
        "Wellenlänge λ = c/f, Frequenz in Hz",
        "Energieerhaltung: Ekin + Epot = const (ohne Reibung)",
        "Widerstand R = ρ·l/A, Einheit Ω",
        "Hinweis: Übungsblatt 3, Aufgabe 2: Lösung prüfen!",
        "Mittelwert m = Σx/n, Streuung σ = √(Σ(x−m)²/n)",
        "Drehmoment M = r × F, Winkel α zwischen r und F",
        "Impuls p = m·v; Stoß: Σp vorher = Σp nachher",
        "Arbeit W = ∫F ds, Leistung P = W/t",
        "Größen mit µ: 1 µm = 10^-6 m (Mikrometer)",
    };
    constexpr std::size_t kLineCount = sizeof kLines / sizeof kLines[0];
    std::string text =
        "physik\\kurs\r\nMitschrift Physik, erstes Semester: alle Stunden, "
        "eine Karte je Thema.\r\n";
    for (std::size_t card = 0; text.size() < (std::size_t{1} << 20); ++card) {
        text += "=\r\nThema " + std::to_string(card + 1) + ": Mechanik und Wärme\r\n";
        for (std::size_t i = 0; i < 12; ++i) {
            text += kLines[(card + i) % kLineCount];
            text += "\r\n";
        }
    }
    return text;
}

// The 1,000 small texts, in `dir`; their paths.
std::vector<std::string> writeSmallInputs(const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "n%04d", i);
        const fs::path p = dir / (std::string(name) + ".txt");
        writeFile(p, std::string("notes\\") + name +
                         "\r\nA small note\r\n=\r\nTitle\r\nOne line\r\n=\r\nSecond card\r\n");
        names.push_back(p.string());
    }
    return names;
}

}  // namespace

const fs::path& largestInput() {
    static const fs::path path = [] {
        fs::path p = scratch() / "big.txt";
        writeFile(p, largestLegalInput());
        return p;
    }();
    return path;
}

const fs::path& tenMegabyteComments() {
    static const fs::path path = [] {
        fs::path p = scratch() / "comments.txt";
        writeFile(p, tenMegabytesOfComments());
        return p;
    }();
    return path;
}

const fs::path& megabyteNotes() {
    static const fs::path path = [] {
        fs::path p = scratch() / "kurs.txt";
        writeFile(p, megabyteOfNotes());
        return p;
    }();
    return path;
}

const std::vector<std::string>& smallInputs() {
    static const std::vector<std::string> files = writeSmallInputs(scratch() / "small");
    return files;
}

void writeInputs(const fs::path& dir) {
    fs::create_directories(dir);
    writeFile(dir / "big.txt", largestLegalInput());
    writeFile(dir / "comments.txt", tenMegabytesOfComments());
    writeFile(dir / "kurs.txt", megabyteOfNotes());
    writeSmallInputs(dir / "small");
}

void removeMatching(const fs::path& dir, const std::string& extension) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == extension) {
            fs::remove(entry.path());
        }
    }
}

bool wanted(const std::vector<std::string>& only, const std::string& name) {
    if (only.empty()) {
        return true;
    }
    // A group ("window") or a figure of it ("window-start-bus") was asked for.
    for (const std::string& prefix : only) {
        if (name.rfind(prefix, 0) == 0 || prefix.rfind(name, 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace pelmox::bench

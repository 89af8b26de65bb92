#include "engine/card_text.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/account_text.h"
#include "engine/notefolio_data.h"
#include "engine/spare_buffer.h"
#include "engine/ti_charset.h"

namespace pelmox {

namespace {

constexpr char kCommentsHeading[] = "File Comments:\n";
constexpr char kCommentIndent[] = "    ";

constexpr bool isSeparator(std::uint8_t firstByte) {
    return firstByte == '=';
}

std::string_view bytesOf(const std::uint8_t* p, std::size_t n) {
    return {reinterpret_cast<const char*>(p), n};
}

}  // namespace

void mapBytes(std::uint8_t* bytes, std::size_t count) {
    for (std::size_t pair = 0; pair + 1 < sizeof cmap && cmap[pair] != 0; pair += 2) {
        // The mapped bytes are rare in text, so look for them rather than at every byte.
        std::uint8_t* const end = bytes + count;
        for (std::uint8_t* at = bytes;
             (at = static_cast<std::uint8_t*>(std::memchr(at, cmap[pair], end - at))) != nullptr;
             ++at) {
            *at = cmap[pair + 1];
        }
    }
}

namespace {

// The card text's buffer kept for the next conversion on this thread.
thread_local std::vector<std::uint8_t> spareFile;

}  // namespace

NameLine parseNameLine(LineReader& in) {
    std::array<std::uint8_t, kNameLineCapacity + 1> buffer{};
    const std::size_t read = in.read(buffer.data(), kNameLineCapacity);
    NameLine result;
    if (read == 0) {
        result.kind = NameLine::kEmptyFile;
        return result;
    }
    std::string_view line = upToZero(bytesOf(buffer.data(), read));
    if (line.size() < read) {
        result.zeroAt = line.size();
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
        line.remove_suffix(1);
    }
    const auto backslash = line.find('\\');
    if (backslash != std::string_view::npos) {
        result.kind = NameLine::kNamed;
        result.folderGiven = true;
        result.folder = line.substr(0, backslash);
        result.name = line.substr(backslash + 1);
    } else if (!line.empty()) {
        result.kind = NameLine::kNamed;
        result.folder = "main";
        result.name = line;
    } else {
        result.kind = NameLine::kBlank;
    }
    return result;
}

namespace {

// UTF-8 text in calculator bytes; a fault is placed on the given line, its column counted from
// firstColumn. With standIns, a character the calculator lacks gets its stand-in, listed there.
std::string calculatorText(std::string_view utf8, std::size_t firstColumn, int line,
                           InputFault& fault, std::vector<StandInPlace>* standIns = nullptr) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    std::string out(utf8.size() + utf8.size() / 2, '\0');
    auto* outBytes = reinterpret_cast<std::uint8_t*>(out.data());
    const CalculatorText text =
        standIns == nullptr ? utf8ToCalculator(bytes, utf8.size(), outBytes, firstColumn)
                            : utf8ToCalculatorWithStandIns(
                                  bytes, utf8.size(), outBytes, firstColumn,
                                  [standIns](std::size_t column, char32_t c, std::string_view) {
                                      standIns->push_back({column, c});
                                  });
    out.resize(text.size);
    // The file is valid UTF-8 as a whole (doConv refuses it otherwise), so text that is not is
    // a sequence cut by the name line's read capacity: a name that long is refused anyway.
    if (text.fault.kind == CharacterFault::kNoCalculatorCharacter &&
        fault.fault.kind == CharacterFault::kNone) {
        fault = {line, text.fault};
    }
    return out;
}

// How many characters a UTF-8 text holds (it is known to be valid).
std::size_t characterCount(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Windows-1252 text in calculator bytes by the rules of UTF-8 text with stand-ins: a character
// the calculator has becomes its byte, one it lacks its stand-in, listed in standIns with its
// column, counted from firstColumn (one a byte).
std::string cp1252WithStandIns(std::string_view bytes, std::size_t firstColumn,
                               std::vector<StandInPlace>& standIns) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto b = static_cast<std::uint8_t>(bytes[at]);
        if (!shownOtherwise(b)) {
            out += static_cast<char>(b);
            continue;
        }
        const char32_t c = cp1252Character(b);
        const int kept = tiByteForInput(c);
        if (kept >= 0) {
            out += static_cast<char>(kept);
            continue;
        }
        out += tiStandIn(c);
        standIns.push_back({firstColumn + at, c});
    }
    return out;
}

}  // namespace

CalculatorNames calculatorNames(const NameLine& nameLine, Encoding encoding, bool withStandIns) {
    CalculatorNames names;
    if (encoding == Encoding::kWindows1252 && !withStandIns) {
        names.folder = nameLine.folder;
        names.name = nameLine.name;
        return names;
    }
    if (encoding == Encoding::kWindows1252) {
        names.folder = nameLine.folderGiven ? cp1252WithStandIns(nameLine.folder, 1, names.standIns)
                                            : nameLine.folder;
        const std::size_t nameColumn = nameLine.folderGiven ? nameLine.folder.size() + 2 : 1;
        names.name = cp1252WithStandIns(nameLine.name, nameColumn, names.standIns);
        return names;
    }
    constexpr int kNameLineNumber = 1;
    std::vector<StandInPlace>* const standIns = withStandIns ? &names.standIns : nullptr;
    std::size_t nameColumn = 1;
    if (nameLine.folderGiven) {
        names.folder = calculatorText(nameLine.folder, 1, kNameLineNumber, names.fault, standIns);
        nameColumn += characterCount(nameLine.folder) + 1;  // and the backslash
    } else {
        names.folder = nameLine.folder;  // "main", not from the file
    }
    names.name = calculatorText(nameLine.name, nameColumn, kNameLineNumber, names.fault, standIns);
    return names;
}

void noteNameLine(Warnings& warnings, const NameLine& nameLine, const CalculatorNames& names,
                  Encoding encoding, const std::string& hostFolder, const std::string& hostName) {
    constexpr int kNameLineNumber = 1;
    // Columns count characters: bytes in a Windows-1252 file.
    auto columns = [encoding](std::string_view bytes) {
        return encoding == Encoding::kUtf8 ? characterCount(bytes) : bytes.size();
    };
    const std::size_t nameColumn =
        nameLine.folderGiven ? columns(nameLine.folder) + 2 : 1;  // past the backslash
    if (nameLine.zeroAt != std::string::npos) {
        // Before the zero: the folder and the backslash, the name, and the spaces and line-end
        // bytes that the names leave off, one column each.
        const std::size_t namesBytes =
            (nameLine.folderGiven ? nameLine.folder.size() + 1 : 0) + nameLine.name.size();
        noteZeroByte(warnings, kNameLineNumber,
                     nameColumn + columns(nameLine.name) + nameLine.zeroAt - namesBytes);
    }
    if (encoding == Encoding::kWindows1252) {
        // With stand-ins, each character reaches the calculator as UTF-8 text's would.
        if (names.standIns.empty() && names.name == nameLine.name &&
            (!nameLine.folderGiven || names.folder == nameLine.folder)) {
            if (nameLine.folderGiven) {
                noteShownOtherwise(warnings, nameLine.folder, kNameLineNumber);
            }
            noteShownOtherwise(warnings, nameLine.name, kNameLineNumber, nameColumn);
        }
    } else {
        if (nameLine.folderGiven) {
            noteStandIns(warnings, nameLine.folder, kNameLineNumber);
        }
        noteStandIns(warnings, nameLine.name, kNameLineNumber, nameColumn);
    }
    for (const StandInPlace& place : names.standIns) {
        warnings.noteReplaced(place.character, kNameLineNumber, place.column);
    }
    noteNames(warnings, names.folder, hostFolder, nameLine.folderGiven, names.name, hostName,
              nameColumn);
}

namespace {

// The card text is collected in place: every line after the name line is read straight into
// the text at the write position, and what is kept of it stays there. The buffer also has
// room for the header and trailer, so that the finished file is built in it.
class CardCollector {
public:
    CardCollector(LineReader& in, TextSink& outBox, CardText& cards, Encoding encoding,
                  Warnings* warnings, bool withStandIns, bool split)
        : in_(in),
          outBox_(outBox),
          cards_(cards),
          text_(cards.file),
          encoding_(encoding),
          warnings_(warnings),
          withStandIns_(withStandIns),
          split_(split) {
        text_ = takeSpare(spareFile, kTextStart + kCardTextBufferSize + LineReader::kSlack);
        if (encoding_ == Encoding::kUtf8) {
            utf8Line_.assign(kCardLineCapacity + 1, 0);
        }
    }

    // Reads the first line after the name line whole; 0 when there is none.
    std::size_t readFirstLine() { return readWhole(); }

    bool atSeparator() { return isSeparator(*line()); }

    // The comment preamble, from the current line up to the first separator line: each line
    // is listed and then read over by the next. False when the input ends first, or when the
    // separator line that ends the preamble is the last line and has no line end. A last
    // preamble line without a line end is not listed.
    bool listPreamble(std::size_t read) {
        outBox_.AppendText(kCommentsHeading);
        while (!in_.eof()) {
            listed_ = kCommentIndent;
            appendShown(listed_, lineUpToZero(read), encoding_);
            outBox_.AppendText(listed_);
            read = readWhole();  // nothing read leaves the line as it was
            if (atSeparator()) {
                return !in_.eof();
            }
        }
        return false;
    }

    // A separator line: its first byte becomes the zero that ends the card before it (the
    // first separator has no card before it, so its zero is read over); the rest of the line
    // is read over by the next read.
    void startCard() {
        text_[kTextStart + pos_] = 0;
        if (cards_.count != 0) {
            ++pos_;
        } else {
            outBox_.AppendText(kRule + std::string(kTitlesHeading));
        }
        if (split_) {
            cards_.cardStarts.push_back(pos_);
        }
        if (++cards_.count == kFirstUncountedCard) {
            uncountedLine_ = in_.line();
        }
        titlePending_ = true;
    }

    // A card line of `read` bytes, of which at most room_ were stored: cut at its first zero
    // byte, mapped, listed when it is a card's first line, its line end made one CR, and kept.
    // kTooLong when it cannot fit under the limit; kCharacterFault when a character of a
    // UTF-8 line has no calculator byte.
    CardText::Outcome keepCardLine(std::size_t read) {
        std::uint8_t* const cardLine = line();
        std::size_t len = lineUpToZero(std::min(read, room_)).size();
        if (len >= room_) {
            return CardText::kTooLong;  // runs on without a zero byte past what was stored
        }
        if (warnings_ != nullptr && !in_.plainText()) {
            noteCardLine(bytesOf(cardLine, len), len < std::min(read, room_));
        }
        const bool cp1252StandIns =
            encoding_ == Encoding::kWindows1252 && withStandIns_ && !in_.plainText();
        if (encoding_ == Encoding::kWindows1252 && !in_.plainText()) {
            mapBytes(cardLine, len);
        }
        if (titlePending_) {
            // A Windows-1252 title shows the mapped bytes, a UTF-8 one the characters as
            // written.
            listTitle(bytesOf(cardLine, len), len < std::min(read, room_));
            titlePending_ = false;
        }
        if (split_) {
            cards_.lines.push_back(
                {pos_, in_.line(), encoding_ == Encoding::kUtf8 ? in_.column() : 1});
        }
        if (encoding_ == Encoding::kUtf8) {
            const CalculatorText text = toCalculator(len);
            if (text.fault.kind != CharacterFault::kNone) {
                cards_.fault = {in_.line(), text.fault};
                return CardText::kCharacterFault;
            }
            len = text.size;
        } else if (cp1252StandIns) {
            len = withCp1252StandIns(len);
        }
        len = endWithCr(&text_[kTextStart + pos_], len);
        pos_ += len;
        return CardText::kCollected;
    }

    // The kept text is within the limit; notes that may be split have none.
    bool fits() const { return split_ || pos_ <= kMaxCardText; }

    // Reads the next line at the write position, storing only as much as could still fit.
    // A card line of len bytes keeps len - 1 when it ends in CR LF, so a line of up to
    // kMaxCardText - pos + 1 bytes can still fit; one more stored byte tells a line that runs
    // past that from one that ends there. A UTF-8 line is read whole: what must fit is its
    // calculator bytes, which are fewer than its own.
    std::size_t readNextLine() {
        if (encoding_ == Encoding::kUtf8) {
            return readWhole();
        }
        if (split_) {
            // The text goes on past the buffer: room for a whole line at the write position.
            reserveText(kCardLineCapacity + LineReader::kSlack);
            room_ = SIZE_MAX;
            return readCopy(kCardLineCapacity, room_);
        }
        room_ = kMaxCardText + 2 - pos_;
        return readCopy(kCardLineCapacity, room_);
    }

    // The collected text stays in the buffer.
    void finish() {
        cards_.length = pos_;
        if (warnings_ != nullptr && uncountedLine_ != 0 && !split_) {
            noteCardCount(*warnings_, cards_.count, uncountedLine_);
        }
    }

private:
    // The first card that the card-count byte cannot count.
    static constexpr int kFirstUncountedCard = 256;

    // Notes what the calculator gets otherwise than the card line says: bytes shown as other
    // characters, » and ®, and the text after a zero byte.
    void noteCardLine(std::string_view kept, bool cutAtZero) {
        const int line = in_.line();
        if (encoding_ == Encoding::kWindows1252) {
            if (!withStandIns_) {
                noteShownOtherwise(*warnings_, kept, line, in_.column());
            }
        } else {
            noteStandIns(*warnings_, kept, line, in_.column());
        }
        if (cutAtZero) {
            const std::size_t before =
                encoding_ == Encoding::kUtf8 ? characterCount(kept) : kept.size();
            noteZeroByte(*warnings_, line, in_.column() + before);
        }
    }

    // Where the current line was read: in place at the write position; for a UTF-8 file into
    // a line buffer of its own, from which its calculator bytes are written in place.
    std::uint8_t* line() {
        return encoding_ == Encoding::kUtf8 ? utf8Line_.data() : &text_[kTextStart + pos_];
    }

    // The current line of `read` bytes up to its first zero byte.
    std::string_view lineUpToZero(std::size_t read) { return in_.text(line(), read); }

    // The title prefix and the title as it is shown. A title that a zero byte cut has no line
    // end of its own: the next title starts a new line.
    void listTitle(std::string_view title, bool cutAtZero) {
        listed_.clear();
        if (titleCutAtZero_) {
            listed_ = "\r\n";
        }
        titleCutAtZero_ = cutAtZero;
        appendTitlePrefix(listed_, cards_.count);
        appendShown(listed_, title, encoding_);
        outBox_.AppendText(listed_);
        cards_.listingOpen = title.empty() || (title.back() != '\n' && title.back() != '\r');
        cards_.listingEndsInCr = !title.empty() && title.back() == '\r';
    }

    // Reads a line into place, storing only its first `keep` bytes.
    std::size_t readCopy(std::size_t capacity, std::size_t keep) {
        return in_.read(line(), capacity, keep);
    }

    // Reads a line whole, up to the read capacity. Where the capacity cuts a UTF-8 line inside
    // a character, the line source carries that character to the next read.
    std::size_t readWhole() {
        room_ = kCardLineCapacity;
        if (encoding_ == Encoding::kWindows1252) {
            return readCopy(kCardLineCapacity, SIZE_MAX);
        }
        return in_.readCharacters(utf8Line_.data(), kCardLineCapacity);
    }

    // Writes the calculator bytes of the current UTF-8 line's first len bytes at the write
    // position; with stand-ins, those of the characters the calculator lacks too, each noted.
    CalculatorText toCalculator(std::size_t len) {
        if (!withStandIns_) {
            std::uint8_t* const at = reserveText(len + 1);
            const CalculatorText text = utf8ToCalculator(line(), len, at, in_.column());
            at[text.size] = 0;
            return text;
        }
        std::uint8_t* const at = reserveText(len + len / 2 + 1);
        const int lineNumber = in_.line();
        const CalculatorText text = utf8ToCalculatorWithStandIns(
            line(), len, at, in_.column(),
            [this, lineNumber](std::size_t column, char32_t c, std::string_view) {
                if (warnings_ != nullptr) {
                    warnings_->noteReplaced(c, lineNumber, column);
                }
            });
        at[text.size] = 0;
        return text;
    }

    // The current Windows-1252 line's first len bytes, in place, by the rules of UTF-8 text with
    // stand-ins, each noted; returns the new length.
    std::size_t withCp1252StandIns(std::size_t len) {
        std::vector<StandInPlace> standIns;
        const std::string converted =
            cp1252WithStandIns(bytesOf(line(), len), in_.column(), standIns);
        if (warnings_ != nullptr) {
            for (const StandInPlace& place : standIns) {
                warnings_->noteReplaced(place.character, in_.line(), place.column);
            }
        }
        std::uint8_t* const at = reserveText(converted.size() + 1);
        std::copy(converted.begin(), converted.end(), at);
        at[converted.size()] = 0;
        return converted.size();
    }

    // A line that ends in LF ends in one CR instead: CR LF loses its LF, a bare LF becomes
    // CR. Any other line stays as it is. Returns the new length.
    static std::size_t endWithCr(std::uint8_t* cardLine, std::size_t len) {
        if (len > 0 && cardLine[len - 1] == '\n') {
            if (len >= 2 && cardLine[len - 2] == '\r') {
                cardLine[--len] = 0;
            } else {
                cardLine[len - 1] = '\r';
            }
        }
        return len;
    }

    LineReader& in_;
    TextSink& outBox_;
    CardText& cards_;
    std::vector<std::uint8_t>& text_;
    // Room for `size` bytes at the write position; only a line past the limit needs more than
    // the buffer holds. Split notes grow it line by line: twice the size at a time, so that it
    // is not lengthened (and the new bytes cleared) for every line.
    std::uint8_t* reserveText(std::size_t size) {
        if (text_.size() < kTextStart + pos_ + size) {
            text_.resize(std::max(kTextStart + pos_ + size, 2 * text_.size()));
        }
        return &text_[kTextStart + pos_];
    }

    // The card text starts where the finished file has it, after the header.
    static constexpr std::size_t kTextStart = kHeaderSize;

    const Encoding encoding_;
    Warnings* const warnings_;
    const bool withStandIns_;  // a character the calculator lacks gets its stand-in
    const bool split_;
    int uncountedLine_ = 0;  // where the first card past the count byte starts
    std::string listed_;     // a listed line, built here
    std::size_t pos_ = 0;    // the write position: the end of the text kept so far
    // How many bytes of the current line were stored; set by readNextLine, so it matters for
    // card lines only (the collection starts on a separator line).
    std::size_t room_ = 0;
    bool titlePending_ = false;
    bool titleCutAtZero_ = false;  // the last listed title was cut by a zero byte

    // A UTF-8 file's current line, read apart from the card text.
    std::vector<std::uint8_t> utf8Line_;
};

CardText failed(CardText& cards, CardText::Outcome outcome) {
    cards.outcome = outcome;
    cards.length = 0;
    return std::move(cards);
}

}  // namespace

CardText collectCards(LineReader& in, TextSink& outBox, Encoding encoding, Warnings* warnings,
                      bool withStandIns, bool split) {
    CardText cards;
    CardCollector collector(in, outBox, cards, encoding, warnings, withStandIns, split);

    std::size_t read = collector.readFirstLine();
    if (read == 0) {  // only the name line: no cards, which is no failure
        return cards;
    }
    if (!collector.atSeparator() && !collector.listPreamble(read)) {
        return failed(cards, CardText::kNoCards);
    }
    // From the first separator line on, each line starts a card or is card text.
    do {
        if (collector.atSeparator()) {
            collector.startCard();
        } else if (const CardText::Outcome kept = collector.keepCardLine(read);
                   kept != CardText::kCollected) {
            return failed(cards, kept);
        }
        if (!collector.fits()) {
            return failed(cards, CardText::kTooLong);
        }
        read = collector.readNextLine();
    } while (read != 0);

    collector.finish();
    return cards;
}

std::string_view CardText::text() const {
    return {reinterpret_cast<const char*>(file.data()) + kHeaderSize, length};
}

CardText::~CardText() {
    // The buffer of split notes may have grown far past one variable: it is not kept.
    if (file.capacity() <= kHeaderSize + kCardTextBufferSize + LineReader::kSlack) {
        keepSpare(spareFile, file);
    }
}

}  // namespace pelmox

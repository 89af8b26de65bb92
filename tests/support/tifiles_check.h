// Reads a calculator file back with libtifiles, Debian's library for TI calculator files, as a
// check that is independent of the code that wrote it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#ifdef PELMOX_ORACLES
// The header spells C's restrict, which C++ knows only as an extension.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

#include "engine/notefolio_data.h"

namespace pelmox::test {

// What libtifiles makes of a file.
struct TifilesReading {
    bool read = false;
    CalcModel fileModel = CALC_NONE;     // from the file name's extension
    CalcModel contentModel = CALC_NONE;  // from the signature
    unsigned entries = 0;
    std::string name;  // of the first variable, as its bytes
    int type = -1;
    std::string data;       // the variable as libtifiles holds it: from the size's low two bytes
    unsigned checksum = 0;  // as libtifiles computes it
    unsigned storedChecksum = 0;  // as the file holds it
};

inline TifilesReading readWithTifiles(const std::filesystem::path& file) {
    static const bool initialised = tifiles_library_init() == 0;
    (void)initialised;
    TifilesReading reading;
    const std::string path = file.string();
    reading.fileModel = tifiles_file_get_model(path.c_str());
    FileContent* content = tifiles_content_create_regular(reading.fileModel);
    if (content == nullptr) {
        return reading;
    }
    reading.read = tifiles_file_read_regular(path.c_str(), content) == 0;
    if (!reading.read) {
        // A failed read has freed the content already (a missing file, a damaged one): using
        // or deleting it again would turn a failed check into a crash.
        return reading;
    }
    reading.contentModel = content->model;
    reading.entries = content->num_entries;
    if (reading.read && content->num_entries > 0) {
        const VarEntry* entry = content->entries[0];
        reading.name = entry->name;
        reading.type = entry->type;
        reading.data.assign(reinterpret_cast<const char*>(entry->data), entry->size);
    }
    reading.checksum = content->checksum;
    reading.storedChecksum = content->stored_checksum;
    tifiles_content_delete_regular(content);
    return reading;
}

// The models libtifiles names for a file of each of ours: by extension, and by signature.
inline CalcModel tifilesFileModel(Model model) {
    switch (model) {
        case Model::kVoyage200:
            return CALC_V200;
        case Model::kTi92Plus:
            return CALC_TI92P;
        case Model::kTi89:
            return CALC_TI89;
    }
    return CALC_NONE;
}

inline CalcModel tifilesContentModel(Model model) {
    return model == Model::kTi89 ? CALC_TI89 : CALC_TI92P;
}

// libtifiles reads the file as one NoteFolio variable (type 0x1C) of the given name for the
// given model, holding the card count and card text, and its checksum agrees with the stored
// one.
inline ::testing::AssertionResult ReadsBackAs(const std::filesystem::path& file, Model model,
                                              std::string_view name, int cardCount,
                                              std::string_view cardText) {
    const TifilesReading reading = readWithTifiles(file);
    // The contents after the size: three zero bytes, the card count, the text, the trailer;
    // libtifiles starts them with the size's low two bytes, most significant first.
    const std::size_t size = cardText.size() + 12;
    std::string data;
    data += static_cast<char>(size >> 8);
    data += static_cast<char>(size & 0xFF);
    data += std::string("\0\0\0", 3);
    data += static_cast<char>(cardCount & 0xFF);
    data += cardText;
    data += std::string("\0\0FLIO\0\xF8", 8);
    auto failure = [&](const std::string& what) {
        return ::testing::AssertionFailure() << file.filename().u8string() << ": " << what;
    };
    if (!reading.read) {
        return failure("libtifiles cannot read it");
    }
    if (reading.fileModel != tifilesFileModel(model) ||
        reading.contentModel != tifilesContentModel(model)) {
        return failure("models " + std::to_string(reading.fileModel) + " and " +
                       std::to_string(reading.contentModel));
    }
    if (reading.entries != 1 || reading.type != 0x1C) {
        return failure(std::to_string(reading.entries) + " variables, type " +
                       std::to_string(reading.type));
    }
    if (reading.name != name) {
        return failure("variable name \"" + reading.name + "\"");
    }
    if (reading.data != data) {
        return failure("data of " + std::to_string(reading.data.size()) + " bytes differs from " +
                       std::to_string(data.size()) + " expected");
    }
    if (reading.checksum != reading.storedChecksum) {
        return failure("checksum " + std::to_string(reading.checksum) + ", stored " +
                       std::to_string(reading.storedChecksum));
    }
    return ::testing::AssertionSuccess();
}

// A file of ours whatever its contents: libtifiles reads one variable of type 0x1C for the
// model, its data is the file's own bytes from the size's low half to the checksum, and the
// checksum agrees.
inline ::testing::AssertionResult ReadsBackWithTifiles(const std::filesystem::path& file,
                                                       Model model) {
    const TifilesReading reading = readWithTifiles(file);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr std::size_t kDataStart = 0x56;
    if (bytes.size() < kDataStart + 2) {
        return ::testing::AssertionFailure() << "too short";
    }
    const std::string name = bytes.substr(0x40, 8).c_str();
    const int count = static_cast<unsigned char>(bytes[0x5B]);
    return ReadsBackAs(file, model, name, count, bytes.substr(0x5C, bytes.size() - 0x5C - 10));
}

}  // namespace pelmox::test

#else  // no libtifiles for this host: the checks pass here and hold in the Linux suite

namespace pelmox::test {

inline ::testing::AssertionResult ReadsBackAs(const std::filesystem::path&, Model, std::string_view,
                                              int, std::string_view) {
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult ReadsBackWithTifiles(const std::filesystem::path&, Model) {
    return ::testing::AssertionSuccess();
}

}  // namespace pelmox::test

#endif

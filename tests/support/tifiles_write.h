// Writes a calculator file with libtifiles, Debian's library for TI calculator files, as link
// software writes the files it receives from a calculator.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

// The header spells C's restrict, which C++ knows only as an extension.
#define restrict __restrict
#include <tifiles.h>
#undef restrict

namespace pelmox::test {

// One variable of the given type (0x1C: the "other" type, NoteFolio's) in folder, named name,
// holding data as libtifiles holds a variable: from the contents' size (two bytes, most
// significant first) to its end (for type 0x1C, the end of the type tag).
inline bool writeWithTifiles(const std::filesystem::path& path, CalcModel model,
                             const std::string& folder, const std::string& name,
                             const std::string& data, std::uint8_t type = 0x1C) {
    static const bool initialised = tifiles_library_init() == 0;
    (void)initialised;
    FileContent* content = tifiles_content_create_regular(model);
    if (content == nullptr) {
        return false;
    }
    std::strncpy(content->comment, "Single file received by TiLP", sizeof content->comment - 1);
    VarEntry* entry = tifiles_ve_create();
    std::strncpy(entry->folder, folder.c_str(), sizeof entry->folder - 1);
    std::strncpy(entry->name, name.c_str(), sizeof entry->name - 1);
    entry->type = type;
    entry->size = static_cast<uint32_t>(data.size());
    entry->data = static_cast<uint8_t*>(tifiles_ve_alloc_data(data.size()));
    std::memcpy(entry->data, data.data(), data.size());
    tifiles_content_add_entry(content, entry);
    const bool ok = tifiles_file_write_regular(path.string().c_str(), content, nullptr) == 0;
    tifiles_content_delete_regular(content);
    return ok;
}

}  // namespace pelmox::test

/*
 * Builds zip files through minizip, overwrites the stated sizes in a finished file, and decodes
 * the central directory by hand. The last two load the whole file and work at fixed offsets from
 * the "PK" signatures, with little-endian fields of 16 and 32 bits. They expect a complete archive
 * such as write_zip makes, without Zip64 records.
 */
#pragma once
// Archives made in the tests (any names, modes and methods, like a hostile
// one could be) and a reader of the raw central directory.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace rk::test {

struct RawEntry {
    std::string name;
    std::string content;
    bool deflate = false;
    unsigned mode = 0100644;
};

// A failed ASSERT leaves only this function; the calling test runs on unless it checks for the
// failure itself.
inline void write_zip(const std::filesystem::path& path, const std::vector<RawEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        // The Unix mode sits in the upper 16 bits: 0100644 is 0x81A4, giving 0x81A40000.
        info.external_fa = static_cast<uLong>(entry.mode) << 16;
        // The 3 in the high byte of "version made by" names Unix as the host, which tells readers
        // to take the upper attribute bits as a mode; 20 means version 2.0 of the format.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          entry.deflate ? Z_DEFLATED : 0, entry.deflate ? 1 : 0, 0, -MAX_WBITS,
                                          DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

inline std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes the entry `name` state `size` as its content's size, in its local
// header and in the central directory, whatever its content is.
inline void forge_stated_size(const std::filesystem::path& path, const std::string& name, std::uint32_t size) {
    // Only the uncompressed size changes. The compressed size and the checksum stay, so the
    // entry's data can still be found but disagrees with its stated length.
    std::string bytes = file_bytes(path);
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const auto put32 = [&](std::size_t at) {
        // Lowest byte first: 300 (0x12C) is stored as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(size >> (8 * i));
    };
    // Signature, offset of the size field, offset of the name length, offset of the name.
    for (const auto& [signature, size_at, length_at, name_at] :
         {std::tuple{std::string("PK\x03\x04", 4), 22, 26, 30}, std::tuple{std::string("PK\x01\x02", 4), 24, 28, 46}})
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4))
            if (bytes.compare(at + name_at, u16(at + length_at), name) == 0 && u16(at + length_at) == name.size())
                put32(at + size_at);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// One record of the central directory, as stored.
struct CentralEntry {
    std::string name;
    unsigned made_by;
    unsigned method;
    unsigned dos_time;
    unsigned dos_date;
    // For entries from write_zip, the mode is this value shifted right by 16.
    std::uint32_t external;
};

struct CentralDirectory {
    std::vector<CentralEntry> entries;
    unsigned comment_length;
};

inline CentralDirectory read_central_directory(const std::filesystem::path& path) {
    const std::string bytes = file_bytes(path);
    const auto u16 = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                                 << 8);
    };
    const auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at) | u16(at + 2) << 16); };
    // The end record closes the archive, so the search runs from the back. From its start, the
    // entry count is at 10, the directory's offset at 16 and the comment length at 20.
    const std::size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    CentralDirectory directory{{}, u16(end + 20)};
    std::size_t at = u32(end + 16);
    for (unsigned i = 0; i < u16(end + 10); ++i) {
        const unsigned name_length = u16(at + 28);
        directory.entries.push_back(
            {bytes.substr(at + 46, name_length), u16(at + 4), u16(at + 10), u16(at + 12), u16(at + 14), u32(at + 38)});
        // A record is 46 fixed bytes, then name, extra field and comment: "a.txt" with neither of
        // the last two takes 51.
        at += 46 + name_length + u16(at + 30) + u16(at + 32);
    }
    return directory;
}

}  // namespace rk::test

// Written by hand: the library decoders at hand (GLib's among them) skip
// what they cannot read, while the commands must refuse it and name the
// first faulty byte and its offset in exact words.
#include "core/base64.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace rk {

namespace {

constexpr char kPad = '=';
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_table() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}
constexpr auto kTable = make_table();

std::uint8_t value_of(char c) { return kTable[static_cast<unsigned char>(c)]; }

std::unexpected<std::string> invalid_symbol(std::size_t offset, char c) {
    return std::unexpected(fmt::format("Invalid symbol {}, offset {}.", static_cast<unsigned char>(c), offset));
}

// Appends the bytes of up to four symbol values, high bits first.
void append_group(std::string& out, const std::uint8_t* values, std::size_t count) {
    const std::uint32_t bits = (std::uint32_t{values[0]} << 18) | (std::uint32_t{values[1]} << 12) |
                               (std::uint32_t{values[2]} << 6) | std::uint32_t{values[3]};
    for (std::size_t i = 0; i < count * 6 / 8; ++i) out.push_back(static_cast<char>(bits >> (16 - 8 * i)));
}

}  // namespace

std::expected<std::string, std::string> decode_base64(std::string_view text) {
    const std::size_t rest = text.size() % 4;
    // A lone stray byte at the end (a line break, say) is named before anything else.
    if (rest == 1 && text.back() != kPad && value_of(text.back()) == kInvalid)
        return invalid_symbol(text.size() - 1, text.back());

    // Every group but the last, which may carry padding, holds four symbols.
    const std::size_t body = text.size() - (rest != 0 ? rest : std::min<std::size_t>(4, text.size()));
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint8_t values[4];
    for (std::size_t start = 0; start < body; start += 4) {
        for (std::size_t i = 0; i < 4; ++i) {
            values[i] = value_of(text[start + i]);
            if (values[i] == kInvalid) return invalid_symbol(start + i, text[start + i]);
        }
        append_group(out, values, 4);
    }

    // The last group: symbols, then padding only from its third place on.
    std::size_t symbols = 0;
    std::size_t padding = 0;
    std::size_t first_pad = 0;
    char last_symbol = 0;
    for (std::size_t i = body; i < text.size(); ++i) {
        const char c = text[i];
        if (c == kPad) {
            if (i - body < 2) return invalid_symbol(i, c);
            if (padding++ == 0) first_pad = i;
            continue;
        }
        if (padding > 0) return invalid_symbol(first_pad, kPad);
        values[symbols] = value_of(c);
        if (values[symbols] == kInvalid) return invalid_symbol(i, c);
        last_symbol = c;
        ++symbols;
    }
    if (!text.empty() && symbols < 2) return std::unexpected(fmt::format("Invalid input length: {}", body + symbols));
    if ((symbols + padding) % 4 != 0) return std::unexpected(std::string("Invalid padding"));
    // Two symbols carry one byte and four spare bits, three carry two bytes
    // and two spare bits; spare bits must be zero.
    const std::uint8_t spare_mask = symbols == 2 ? 0x0F : symbols == 3 ? 0x03 : 0x00;
    if (symbols > 0 && (values[symbols - 1] & spare_mask) != 0)
        return std::unexpected(fmt::format("Invalid last symbol {}, offset {}.",
                                           static_cast<unsigned char>(last_symbol), body + symbols - 1));
    for (std::size_t i = symbols; i < 4; ++i) values[i] = 0;
    if (symbols > 0) append_group(out, values, symbols);
    return out;
}

}  // namespace rk

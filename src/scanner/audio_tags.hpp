#pragma once
// Artist and album of an audio file, read from its own tags, with the repair
// of Japanese text that reached the tags as Latin-1.
#include <optional>
#include <string>
#include <string_view>

namespace rk {

struct AudioTags {
    std::optional<std::string> artist;
    std::optional<std::string> album;
};

enum class TextEncoding { shift_jis, utf8 };

// The tag of the file's own kind (ID3v2 for MP3/AAC/AIFF/WAV, APE for
// Monkey's Audio/Musepack/WavPack, Vorbis comments for FLAC/Ogg, the MP4
// list for MP4), else its first tag; both absent on any failure, for WMA and
// for empty values. Prints nothing.
AudioTags read_audio_tags(const std::string& path);

// Text whose Shift_JIS or UTF-8 bytes were read one byte per character (C1
// controls betray it) comes back as the Japanese text it was; anything else
// stays as it is.
std::string repair_tag_text(std::string_view text);

// Re-reads Latin-1 text as `encoding` (a byte-order mark overrides it);
// none unless every character is Latin-1, the bytes decode without error and
// the result holds a Japanese character.
std::optional<std::string> redecode_latin1(std::string_view text, TextEncoding encoding);

}  // namespace rk

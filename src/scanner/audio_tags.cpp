/*
 * Reads artist and album from one tag of an audio file and undoes Japanese text stored one byte
 * per character. read_audio_tags opens the file through TagLib, has tags_of gather the tags
 * present, picks one and takes both fields from its property map. Each value passes through
 * repair_tag_text, which tries redecode_latin1 as Shift_JIS and then as UTF-8. The tag pointers
 * belong to the open TagLib file, so everything read from them is copied out before that file
 * closes.
 */
#include "scanner/audio_tags.hpp"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <vector>

#include "scanner/text_encoding.hpp"

namespace rk {

namespace {

// The code points of valid UTF-8 text (what TagLib and the decoders give).
std::u32string code_points(std::string_view text) {
    // Needs valid UTF-8, since continuation bytes are not checked. The lead byte gives the length
    // and the top bits, and each further byte adds six: E3 81 82 goes 0x3, 0xC1, 0x3042.
    std::u32string points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        // The bound on the text size keeps a sequence cut off at the end from reading past it; the
        // outer loop then ends.
        for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        points.push_back(c);
        i += length;
    }
    return points;
}

bool is_japanese(char32_t c) {
    // Kana, the common CJK ideographs, and the half-width and full-width forms. The ideographs are
    // shared with Chinese, so this tells plausible text from mojibake, not one language from
    // another.
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// TagLib's diagnostics on damaged files are not ours to print.
class SilentListener final : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

void silence_taglib() {
    // TagLib keeps the bare pointer for the whole process, hence a static listener. Initialising
    // the second static makes the call exactly once, even when several threads arrive together.
    static SilentListener listener;
    static const bool set = (TagLib::setDebugListener(&listener), true);
    (void)set;
}

// Borrowed pointers, valid only while the TagLib file they came from is open. The primary tag is
// also in the list.
struct FileTags {
    TagLib::Tag* primary = nullptr;
    std::vector<TagLib::Tag*> all;  // in reading order
};

void add(FileTags& tags, bool present, TagLib::Tag* tag, bool primary = false) {
    // TagLib may hand out a tag object for a kind the file does not hold, so a non-null pointer
    // proves nothing; without the presence flag an empty tag could be chosen over a filled one.
    if (!present || tag == nullptr) return;
    tags.all.push_back(tag);
    if (primary) tags.primary = tag;
}

// The tags of the formats whose tag kinds are read; other formats (WMA
// among them) give none.
FileTags tags_of(TagLib::File* file) {
    FileTags tags;
    // The order of the calls in each branch matters: when the primary tag is absent, the first one
    // added is used. An MP3 with only ID3v1 and APE tags is read from ID3v1.
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        add(tags, mpeg->hasID3v2Tag(), mpeg->ID3v2Tag(), true);
        add(tags, mpeg->hasID3v1Tag(), mpeg->ID3v1Tag());
        add(tags, mpeg->hasAPETag(), mpeg->APETag());
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        add(tags, aiff->hasID3v2Tag(), aiff->tag(), true);
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        add(tags, wav->hasID3v2Tag(), wav->ID3v2Tag(), true);
        add(tags, wav->hasInfoTag(), wav->InfoTag());
    } else if (auto* ape = dynamic_cast<TagLib::APE::File*>(file)) {
        add(tags, ape->hasAPETag(), ape->APETag(), true);
        add(tags, ape->hasID3v1Tag(), ape->ID3v1Tag());
    } else if (auto* mpc = dynamic_cast<TagLib::MPC::File*>(file)) {
        add(tags, mpc->hasAPETag(), mpc->APETag(), true);
        add(tags, mpc->hasID3v1Tag(), mpc->ID3v1Tag());
    } else if (auto* wavpack = dynamic_cast<TagLib::WavPack::File*>(file)) {
        add(tags, wavpack->hasAPETag(), wavpack->APETag(), true);
        add(tags, wavpack->hasID3v1Tag(), wavpack->ID3v1Tag());
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        add(tags, flac->hasXiphComment(), flac->xiphComment(), true);
        add(tags, flac->hasID3v2Tag(), flac->ID3v2Tag());
        add(tags, flac->hasID3v1Tag(), flac->ID3v1Tag());
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        add(tags, mp4->hasMP4Tag(), mp4->tag(), true);
    } else if (dynamic_cast<TagLib::Ogg::File*>(file) != nullptr) {
        add(tags, true, file->tag(), true);  // Vorbis comments of Vorbis, Opus, Speex, FLAC
    }
    return tags;
}

// The tag's own property map, each value of a field kept apart. This
// TagLib's Tag::properties() is not virtual: through the base class it
// builds the map from artist() and album(), which join a field's values
// with spaces.
TagLib::PropertyMap properties_of(const TagLib::Tag* tag) {
    if (const auto* id3v2 = dynamic_cast<const TagLib::ID3v2::Tag*>(tag)) return id3v2->properties();
    if (const auto* xiph = dynamic_cast<const TagLib::Ogg::XiphComment*>(tag)) return xiph->properties();
    if (const auto* ape = dynamic_cast<const TagLib::APE::Tag*>(tag)) return ape->properties();
    if (const auto* mp4 = dynamic_cast<const TagLib::MP4::Tag*>(tag)) return mp4->properties();
    return tag->properties();  // ID3v1 and RIFF INFO hold one value a field
}

// The first text value under `key`, repaired; none when missing or empty.
std::optional<std::string> first_value(const TagLib::PropertyMap& properties, const char* key) {
    const auto found = properties.find(key);
    if (found == properties.end() || found->second.isEmpty()) return std::nullopt;
    // The argument asks TagLib for UTF-8, which the repair relies on to split the text into code
    // points. Only the first value counts: if it is empty, later ones are not tried.
    std::string text = repair_tag_text(found->second.front().to8Bit(true));
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

AudioTags read_audio_tags(const std::string& path) {
    silence_taglib();
    // The false skips the audio properties (length, bitrate), which nobody here needs.
    TagLib::FileRef ref(path.c_str(), false);
    if (ref.isNull() || !ref.file()->isValid()) return {};
    const FileTags tags = tags_of(ref.file());
    // One tag supplies both fields. If it has an artist but no album, the album stays absent even
    // when another tag holds one.
    TagLib::Tag* chosen = tags.primary != nullptr ? tags.primary : tags.all.empty() ? nullptr : tags.all.front();
    if (chosen == nullptr) return {};
    const TagLib::PropertyMap properties = properties_of(chosen);
    return {first_value(properties, "ARTIST"), first_value(properties, "ALBUM")};
}

std::string repair_tag_text(std::string_view text) {
    const auto points = code_points(text);
    // Ordinary accented text such as U+00E9 has no C1 control and leaves here unchanged. The
    // Shift_JIS bytes 82 A0 read as Latin-1 give U+0082 U+00A0, so they go on and come back as
    // U+3042.
    if (std::ranges::none_of(points, [](char32_t c) { return c >= 0x80 && c <= 0x9F; })) return std::string(text);
    // UTF-8 gets its turn only when Shift_JIS yields nothing. The UTF-8 bytes E3 81 82 leave 82 as
    // a Shift_JIS lead byte without a trail, so they fall through to the second attempt.
    if (auto repaired = redecode_latin1(text, TextEncoding::shift_jis)) return *repaired;
    if (auto repaired = redecode_latin1(text, TextEncoding::utf8)) return *repaired;
    return std::string(text);
}

std::optional<std::string> redecode_latin1(std::string_view text, TextEncoding encoding) {
    std::string bytes;
    for (const char32_t c : code_points(text)) {
        // A character above U+00FF cannot have come from a single byte, so the text was not
        // misread this way as a whole.
        if (c > 0xFF) return std::nullopt;
        bytes += static_cast<char>(c);
    }
    const std::string_view view(bytes);
    Decoded decoded;
    // The mark is cut off before decoding so that it does not end up in the result.
    if (view.starts_with("\xEF\xBB\xBF")) decoded = decode_utf8(view.substr(3));
    else if (view.starts_with("\xFF\xFE")) decoded = decode_utf16le(view.substr(2));
    else if (view.starts_with("\xFE\xFF")) decoded = decode_utf16be(view.substr(2));
    else decoded = encoding == TextEncoding::shift_jis ? decode_shift_jis(view) : decode_utf8(view);
    // A clean decode alone is not enough, as many byte runs decode to something. Empty text also
    // ends here, having no Japanese character.
    if (decoded.malformed || std::ranges::none_of(code_points(decoded.text), is_japanese)) return std::nullopt;
    // The text is a member, which a plain return would copy; the move avoids that.
    return std::move(decoded.text);
}

}  // namespace rk

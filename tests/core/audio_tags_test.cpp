// Audio tags read through TagLib from files the test writes, the repair of
// Japanese text read as Latin-1, and the decoders it rests on.
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/xiphcomment.h>

#include <gtest/gtest.h>

#include <fstream>

#include "media_fixtures.hpp"
#include "scanner/audio_tags.hpp"
#include "scanner/text_encoding.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

// Each byte as the character of that code point, in UTF-8: what a tag
// reader gives for bytes stored in a Latin-1 frame.
std::string as_latin1(std::string_view bytes) {
    std::string text;
    for (const unsigned char b : bytes) {
        if (b < 0x80) {
            text += static_cast<char>(b);
        } else {
            // Two UTF-8 bytes cover 0x80 to 0xFF: 0xFA becomes C3 BA, from 0xC0 | 3 and 0x80 |
            // 0x3A.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

TEST(Decoders, ShiftJisFollowsTheEncodingStandard) {
    // Malformed input still gives text, with U+FFFD (EF BF BD) in place of what can't be read. For
    // the user-defined row F9 FC, the standard's pointer is (0xF9 - 0xC1) * 188 + (0xFC - 0x41) =
    // 10715; less 8836 that is 0x757, hence U+E757.
    const struct {
        std::string bytes;
        std::string text;
        bool malformed;
    } cases[] = {
        {"\x5c\x7e", "\\~", false},                       // ASCII, not yen sign and overline
        {"\x80", "\xC2\x80", false},                      // U+0080
        {"\xA1\xDF", "\xEF\xBD\xA1\xEF\xBE\x9F", false},  // half-width katakana
        {"\x82\xA0\x93\xFA", "あ日", false},
        {"\x81\x60\x81\x61\x81\x7C", "～∥－", false},  // not 〜 ‖ − as in JIS-based tables
        {"\x81\x5F\x81\x91\x81\xCA", "＼￠￢", false},
        {"\x87\x40\xED\x40\xFA\x40", "①纊ⅰ", false},              // NEC, NEC-selected IBM, IBM extensions
        {"\xF0\x40\xF9\xFC", "\xEE\x80\x80\xEE\x9D\x97", false},  // user-defined: U+E000, U+E757
        {"\xA0", "\xEF\xBF\xBD", true},
        {"\xFD\xFE\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", true},
        {"\x85\x80", "\xEF\xBF\xBD", true},   // a pointer the index lacks
        {"\x85\x40", "\xEF\xBF\xBD@", true},  // ... with an ASCII trail byte, read again
        {"\x81\x39",
         "\xEF\xBF\xBD"
         "9",
         true},  // an ASCII trail byte is read again
        {"\x81\x7F", "\xEF\xBF\xBD\x7F", true},
        {"\x81\xFD", "\xEF\xBF\xBD", true},
        {"\x82", "\xEF\xBF\xBD", true},  // a lead byte at the end
    };
    for (const auto& c : cases) {
        const Decoded decoded = decode_shift_jis(c.bytes);
        // PrintToString escapes the bytes, so a failure message stays readable even for input that
        // is no valid text.
        EXPECT_EQ(decoded.text, c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.malformed, c.malformed) << testing::PrintToString(c.bytes);
    }
}

TEST(Decoders, Utf8AndUtf16ReportMalformedInput) {
    const std::string bad = "\xEF\xBF\xBD";
    // The number of U+FFFD marks matters. ED can't be followed by A0, so the three bytes of the
    // surrogate fail one by one, while F0 9F 98 is a correct beginning and fails once as a whole.
    // In the UTF-16 rows, D83D DE00 joins to U+1F600, and a lead surrogate followed by "A" loses
    // only itself. Strings holding a zero byte need their length given, or they would end there.
    const struct {
        Decoded (*decode)(std::string_view);
        std::string bytes;
        std::string text;
        bool malformed;
    } cases[] = {
        {decode_utf8, "caf\xC3\xA9", "café", false},
        {decode_utf8, "\xED\xA0\x80", bad + bad + bad, true},  // a surrogate
        {decode_utf8, "\xF0\x9F\x98", bad, true},              // a cut sequence is one error
        {decode_utf8,
         "\xC0\xAF"
         "a",
         bad + bad + "a", true},  // overlong
        {decode_utf16le, std::string("A\0\x3D\xD8\x00\xDE", 6), "A😀", false},
        {decode_utf16be, std::string("\0A\x65\xE5", 4), "A日", false},
        {decode_utf16le, std::string("\x00\xDC", 2), bad, true},  // a lone trail surrogate
        {decode_utf16le,
         std::string("\x3D\xD8"
                     "A\0",
                     4),
         bad + "A", true},
        {decode_utf16be, std::string("\0A\0", 3), "A" + bad, true},  // an odd byte
    };
    for (const auto& c : cases) {
        const Decoded decoded = c.decode(c.bytes);
        EXPECT_EQ(decoded.text, c.text) << testing::PrintToString(c.bytes);
        EXPECT_EQ(decoded.malformed, c.malformed) << testing::PrintToString(c.bytes);
    }
}

TEST(TagRepair, ReadsMisdecodedJapaneseAgain) {
    const std::string sjis = as_latin1("\x93\xFA\x96\x7B\x8C\xEA");  // 日本語 in Shift_JIS
    const std::string utf8 = as_latin1("テスト");
    // Text that can't be improved must come back unchanged. The last character of "café" is the
    // byte E9 in Latin-1, which starts a sequence in both Shift_JIS and UTF-8 that nothing
    // completes, so neither reading works.
    const struct {
        std::string text;
        std::string repaired;
    } cases[] = {
        {sjis, "日本語"},
        {utf8, "テスト"},  // not Shift_JIS (odd length): read as UTF-8
        {"café", "café"},
        {as_latin1("\xB1\xB2"), as_latin1("\xB1\xB2")},  // half-width katakana bytes only: no C1 control
        {sjis + "€", sjis + "€"},                        // beyond Latin-1
        {as_latin1("a\x80"), as_latin1("a\x80")},        // no Japanese either way
        {as_latin1("\x81\x40"), as_latin1("\x81\x40")},  // an ideographic space is no Japanese mark
    };
    for (const auto& c : cases) EXPECT_EQ(repair_tag_text(c.text), c.repaired) << c.text;

    // A byte-order mark chooses the decoder, whatever was asked for.
    EXPECT_EQ(redecode_latin1(as_latin1("\xEF\xBB\xBF"
                                        "テスト"),
                              TextEncoding::shift_jis),
              "テスト");
    // FF FE marks little-endian UTF-16 and overrules the UTF-8 asked for: E5 65 is U+65E5 and 2C
    // 67 is U+672C.
    EXPECT_EQ(redecode_latin1(as_latin1(std::string("\xFF\xFE\xE5\x65\x2C\x67", 6)), TextEncoding::utf8), "日本");
    // Without a mark the requested encoding holds. The first byte, 0x93, can't begin a UTF-8
    // sequence, and the result is no value rather than text with replacement marks.
    EXPECT_EQ(redecode_latin1(sjis, TextEncoding::utf8), std::nullopt);
}

class AudioTagFiles : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so files of the same name in two tests don't
    // meet.
    test::TempDir dir;
};

// An MP3 carrying both kinds of tag is read by its ID3v2 tag, and by ID3v1 once the other is gone.
// The blank ID3v2 album must win over "Album B": a value of spaces counts as present.
TEST_F(AudioTagFiles, ChooseTheTagOfTheFormat) {
    const auto mp3 = test::make_audio(dir.path() / "song.mp3", 1);
    {
        // The inner scope closes TagLib's file before read_audio_tags opens the same path. Passing
        // true to the tag getters creates a tag the file lacks.
        TagLib::MPEG::File file(mp3.c_str());
        file.ID3v2Tag(true)->setArtist("Artist A");
        file.ID3v2Tag(true)->setAlbum("  ");
        file.ID3v1Tag(true)->setArtist("Artist B");
        file.ID3v1Tag(true)->setAlbum("Album B");
        ASSERT_TRUE(file.save());
    }
    auto tags = read_audio_tags(mp3);
    EXPECT_EQ(tags.artist, "Artist A");
    EXPECT_EQ(tags.album, "  ");  // values are not trimmed

    {
        TagLib::MPEG::File file(mp3.c_str());
        // strip writes the file itself, so no save follows.
        ASSERT_TRUE(file.strip(TagLib::MPEG::File::ID3v2));
    }
    tags = read_audio_tags(mp3);
    EXPECT_EQ(tags.artist, "Artist B");
    EXPECT_EQ(tags.album, "Album B");

    const auto flac = test::make_audio(dir.path() / "song.flac", 1);
    {
        TagLib::FLAC::File file(flac.c_str());
        file.xiphComment(true)->setAlbum("Only an album");
        ASSERT_TRUE(file.save());
    }
    tags = read_audio_tags(flac);
    // A field that was never set is nullopt, not an empty string.
    EXPECT_EQ(tags.artist, std::nullopt);
    EXPECT_EQ(tags.album, "Only an album");
}

TEST_F(AudioTagFiles, AFieldWithSeveralValuesGivesItsFirst) {
    const auto flac = test::make_audio(dir.path() / "two.flac", 1);
    {
        TagLib::FLAC::File file(flac.c_str());
        // The false keeps the values already there; replacing, which is the default, would leave
        // only "Beta".
        for (const char* artist : {"Alpha", "Beta"}) file.xiphComment(true)->addField("ARTIST", artist, false);
        for (const char* album : {"Al1", "Al2"}) file.xiphComment(true)->addField("ALBUM", album, false);
        ASSERT_TRUE(file.save());
    }
    const auto mp3 = test::make_audio(dir.path() / "two.mp3", 1);
    {
        TagLib::MPEG::File file(mp3.c_str());
        // addFrame passes ownership to the tag, which deletes the frame with itself.
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::UTF8);
        frame->setText(TagLib::StringList().append("First").append("Second"));
        file.ID3v2Tag(true)->addFrame(frame);
        // ID3v2.4 defines both several values in one text frame and UTF-8 text. StripOthers
        // removes the other kinds of tag, so the artist can come only from this frame.
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4));
    }
    // Only TPE1 is written to the MP3, so its album must be missing while its artist is found.
    const struct {
        std::string path;
        std::optional<std::string> artist, album;
    } cases[] = {{flac, "Alpha", "Al1"}, {mp3, "First", std::nullopt}};
    for (const auto& c : cases) {
        const auto tags = read_audio_tags(c.path);
        EXPECT_EQ(tags.artist, c.artist) << c.path;
        EXPECT_EQ(tags.album, c.album) << c.path;
    }
}

TEST_F(AudioTagFiles, RepairShiftJisInALatin1Frame) {
    const auto mp3 = test::make_audio(dir.path() / "jp.mp3", 1);
    {
        TagLib::MPEG::File file(mp3.c_str());
        auto* frame = new TagLib::ID3v2::TextIdentificationFrame("TPE1", TagLib::String::Latin1);
        // Reading the bytes as Latin-1 makes each one a character, and the Latin-1 frame writes
        // the same six bytes back. The file then holds raw Shift_JIS under a Latin-1 label.
        frame->setText(TagLib::String(TagLib::ByteVector("\x93\xFA\x96\x7B\x8C\xEA", 6), TagLib::String::Latin1));
        // addFrame adds beside what is there, so an earlier TPE1 frame would otherwise remain and
        // could be the one read.
        file.ID3v2Tag(true)->removeFrames("TPE1");
        file.ID3v2Tag(true)->addFrame(frame);
        ASSERT_TRUE(file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers));
    }
    EXPECT_EQ(read_audio_tags(mp3).artist, "日本語");
}

// Three ways to have no tags: a format that isn't read, a file that isn't audio despite its name,
// and a path that doesn't exist. Each must give empty fields, not an exception.
TEST_F(AudioTagFiles, OtherFilesGiveNoTags) {
    const auto wma = (dir.path() / "song.wma").string();
    // The WMA file is given an artist and an album, so finding neither shows that the format is
    // passed over, not that the tags were absent.
    test::run_real_ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "wmav2", "-metadata", "artist=Someone",
                           "-metadata", "album=Something", wma});
    const auto garbage = (dir.path() / "garbage.mp3").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loop reads it.
    std::ofstream(garbage) << "not audio at all";
    for (const auto& path : {wma, garbage, (dir.path() / "missing.flac").string()}) {
        const auto tags = read_audio_tags(path);
        EXPECT_EQ(tags.artist, std::nullopt) << path;
        EXPECT_EQ(tags.album, std::nullopt) << path;
    }
}

}  // namespace
}  // namespace rk

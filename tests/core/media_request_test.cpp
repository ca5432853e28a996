/*
 * Builds requests in memory and checks the answers of the media handler: its status, its headers
 * and the byte range of the file it would send. `get` makes a well-formed request for the shared
 * gate and passes it on with `fake_size` as the file system, so no socket or real file takes part;
 * `summary` then flattens the answer into one comparable line. Tests of the gate itself build
 * their requests by hand, since `get` sends the right host from a loopback peer.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "media/media_request.hpp"

namespace rk::media {
namespace {

const MediaGate kGate{"0123456789abcdef0123456789abcdef", "127.0.0.1:4242"};
const std::string kBase = "/" + kGate.token + "/";

// The file system the handler sees in these tests.
const std::map<std::string, std::uint64_t> kFiles = {
    {"/media/big.mp4", 10'000'000}, {"/media/small.MP4", 1000}, {"/media/a+b%zz.jpg", 10},
    {"/media/empty.webm", 0},       {"/media/notes", 5},        {"/media/.mp4", 5},
    {"/media/clip.mp4.bak", 5},     {"/media/ünï code.mkv", 7},
};

// A missing file gives no size while `/media/empty.webm` gives 0, so the handler can be tried with
// both.
std::optional<std::uint64_t> fake_size(const std::string& path) {
    const auto found = kFiles.find(path);
    if (found == kFiles.end()) return std::nullopt;
    return found->second;
}

// The defaults pass the gate as long as the target holds its token, which leaves target, range and
// method as the things that vary.
MediaResponse get(const std::string& target, std::optional<std::string> range = std::nullopt,
                  std::string method = "GET") {
    MediaRequest request{method, target, {{"Host", kGate.host}}, true};
    // The lower-case name shows that request header names are matched without regard to case;
    // `Host` above is capitalised.
    if (range) request.headers.emplace_back("range", *range);
    return respond_to_media_request(request, kGate, fake_size);
}

std::string header(const MediaResponse& response, std::string_view name) {
    for (const auto& [key, value] : response.headers)
        if (key == name) return value;
    return "(none)";
}

// status, Content-Range, Content-Length, body offset and length in one line.
std::string summary(const MediaResponse& response) {
    // A dash stands for an answer without a body and `(none)` for a header not sent; `206 bytes
    // 0-1/1000 2 0+2` is a part of two bytes starting at offset 0.
    return fmt::format("{} {} {} {}", response.status, header(response, "Content-Range"),
                       header(response, "Content-Length"),
                       response.body ? fmt::format("{}+{}", response.body->offset, response.body->length) : "-");
}

TEST(MediaRequest, RangesOfAWholeFileAreNeverCapped) {
    struct Case {
        std::string path;
        std::optional<std::string> range;
        std::string expected;
    };
    const Case cases[] = {
        {"/media/big.mp4", std::nullopt, "200 (none) 10000000 0+10000000"},
        {"/media/big.mp4", "bytes=0-", "206 bytes 0-9999999/10000000 10000000 0+10000000"},
        {"/media/big.mp4", "bytes=5242880-", "206 bytes 5242880-9999999/10000000 4757120 5242880+4757120"},
        {"/media/small.MP4", "bytes=0-1", "206 bytes 0-1/1000 2 0+2"},
        {"/media/small.MP4", "bytes=100-199", "206 bytes 100-199/1000 100 100+100"},
        {"/media/small.MP4", "bytes=999-999", "206 bytes 999-999/1000 1 999+1"},
        // an end past the last byte is limited to it
        {"/media/small.MP4", "bytes=900-5000", "206 bytes 900-999/1000 100 900+100"},
        // a suffix asks for the last bytes
        {"/media/small.MP4", "bytes=-100", "206 bytes 900-999/1000 100 900+100"},
        {"/media/small.MP4", "bytes=-5000", "206 bytes 0-999/1000 1000 0+1000"},
        // lenient reading: a second piece that is no number ends at the file's end
        {"/media/small.MP4", "bytes=0-99,200-299", "206 bytes 0-999/1000 1000 0+1000"},
        {"/media/small.MP4", "bytes=abc-", "206 bytes 0-999/1000 1000 0+1000"},
        {"/media/small.MP4", "items=0-", "206 bytes 0-999/1000 1000 0+1000"},
        {"/media/small.MP4", "bytes=+100-", "206 bytes 100-999/1000 900 100+900"},
        {"/media/small.MP4", "bytes= 100-", "206 bytes 0-999/1000 1000 0+1000"},
        // a value outside printable ASCII counts as no Range at all
        {"/media/small.MP4", "bytes=\x80-", "200 (none) 1000 0+1000"},
        // ranges that hold no byte of the file
        {"/media/small.MP4", "bytes=1000-", "416 bytes */1000 0 -"},
        {"/media/small.MP4", "bytes=500-100", "416 bytes */1000 0 -"},
        {"/media/small.MP4", "bytes=-0", "416 bytes */1000 0 -"},
        {"/media/small.MP4", "bytes=18446744073709551616-", "416 bytes */1000 0 -"},  // 2^64
        {"/media/small.MP4", "bytes=99999999999999999999999-5", "416 bytes */1000 0 -"},
        {"/media/empty.webm", "bytes=0-", "416 bytes */0 0 -"},
        {"/media/missing.mp4", "bytes=0-", "416 bytes */0 0 -"},
        // no Range on an empty or missing file: an empty answer
        {"/media/empty.webm", std::nullopt, "200 (none) 0 -"},
        {"/media/missing.mp4", std::nullopt, "200 (none) 0 -"},
    };
    for (const auto& c : cases) {
        // Only the leading slash is escaped, and `substr(1)` drops the plain one it replaces; the
        // remaining slashes go as they are.
        const auto target = kBase + "%2F" + c.path.substr(1);
        EXPECT_EQ(summary(get(target, c.range)), c.expected) << c.path << " " << c.range.value_or("(no range)");
    }
}

TEST(MediaRequest, HeadersComeInAFixedOrder) {
    const auto partial = get(kBase + "%2Fmedia%2Fsmall.MP4", "bytes=0-1");
    const Headers expected = {{"Access-Control-Allow-Origin", "*"},
                              {"Accept-Ranges", "bytes"},
                              {"Content-Type", "video/mp4"},
                              {"Content-Length", "2"},
                              {"Content-Range", "bytes 0-1/1000"}};
    // The whole list is compared, so order and spelling count as well as values.
    EXPECT_EQ(partial.headers, expected);
    std::vector<std::string> names;
    for (const auto& [name, value] : get(kBase + "%2Fmedia%2Fsmall.MP4").headers) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"Access-Control-Allow-Origin", "Accept-Ranges", "Content-Type",
                                               "Content-Length"}));
}

TEST(MediaRequest, PathsAreDecodedAsSent) {
    struct Case {
        std::string encoded;
        std::string path;
        std::string type;
    };
    // The type follows the extension of the decoded path, so a name that starts with its only dot,
    // or ends in `.bak`, gets the general binary type.
    const Case cases[] = {
        {"%2fmedia%2fsmall.MP4", "/media/small.MP4", "video/mp4"},     // lower-case escapes, upper-case extension
        {"%2Fmedia%2Fa+b%zz.jpg", "/media/a+b%zz.jpg", "image/jpeg"},  // "+" and a bad escape stay as they are
        {"%2Fmedia%2F%C3%BCn%C3%AF%20code.mkv?t=17", "/media/ünï code.mkv", "video/x-matroska"},  // query ignored
        {"/media/small.MP4", "/media/small.MP4", "video/mp4"},  // unencoded slashes name the same file
        {"%2Fmedia%2Fnotes", "/media/notes", "application/octet-stream"},
        {"%2Fmedia%2F.mp4", "/media/.mp4", "application/octet-stream"},
        {"%2Fmedia%2Fclip.mp4.bak", "/media/clip.mp4.bak", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        const auto response = get(kBase + c.encoded);
        // The body is checked first because the next line reads through it; a path decoded wrongly
        // is not in `kFiles` and would have no body.
        ASSERT_TRUE(response.body) << c.encoded;
        EXPECT_EQ(response.body->path, c.path);
        EXPECT_EQ(header(response, "Content-Type"), c.type) << c.encoded;
    }
}

TEST(MediaRequest, PathsThatNameNoFileAreNeverLookedUp) {
    int lookups = 0;
    // Reports 10 bytes for any path, so a lookup would show twice: in the count and in an answer
    // that is no longer empty.
    const FileSizeOf counting = [&](const std::string&) {
        ++lookups;
        return std::optional<std::uint64_t>(10);
    };
    // In turn: a path that is not absolute once decoded, one holding a NUL, and an empty one.
    for (const std::string encoded : {"media%2Fsmall.MP4", "%2Fmedia%00.mp4", ""}) {
        MediaRequest request{"GET", kBase + encoded, {{"Host", kGate.host}}, true};
        EXPECT_EQ(summary(respond_to_media_request(request, kGate, counting)), "200 (none) 0 -") << encoded;
    }
    EXPECT_EQ(lookups, 0);
}

// Token, Host and peer must each be right by themselves, so most rows break just one of them. The
// token has to be a full segment followed by a slash: one cut to 31 digits, or one that ends the
// target, is refused. A doubled Host is a 400 even when both copies agree.
TEST(MediaRequest, OnlyTheGateTokenHostAndLoopbackPeersAreServed) {
    const std::string file = "%2Fmedia%2Fsmall.MP4";
    struct Case {
        std::string target;
        Headers headers;
        bool loopback;
        int status;
    };
    const Case cases[] = {
        {kBase + file, {{"host", kGate.host}}, true, 200},
        {"/" + file, {{"Host", kGate.host}}, true, 403},
        {"/ffffffffffffffffffffffffffffffff/" + file, {{"Host", kGate.host}}, true, 403},
        {"/" + kGate.token.substr(1) + "/" + file, {{"Host", kGate.host}}, true, 403},
        {"/" + kGate.token, {{"Host", kGate.host}}, true, 403},
        {kBase + file, {{"Host", "localhost:4242"}}, true, 403},
        {kBase + file, {{"Host", "evil.example:4242"}}, true, 403},
        {kBase + file, {}, true, 403},
        {kBase + file, {{"Host", kGate.host}}, false, 403},
        // two Host headers are refused whatever they hold
        {kBase + file, {{"Host", kGate.host}, {"host", kGate.host}}, true, 400},
        {kBase + file, {{"Host", kGate.host}, {"Host", "evil.example:4242"}}, true, 400},
    };
    for (const auto& c : cases) {
        const MediaRequest request{"GET", c.target, c.headers, c.loopback};
        const auto response = respond_to_media_request(request, kGate, fake_size);
        EXPECT_EQ(response.status, c.status) << c.target;
        // The head alone must lead to the same verdict as the full handler, so a caller can refuse
        // without looking at a file; no refusal is written as 200.
        const auto refused = refusal_from_head(request, kGate);
        EXPECT_EQ(refused ? refused->status : 200, c.status) << "from the head alone: " << c.target;
        if (c.status != 200) {
            EXPECT_FALSE(response.body);
            // Without this header a browser keeps the refusal from scripts of other origins.
            EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "(none)");
        }
    }
}

TEST(MediaRequest, HeadAnswersHeadersOnlyAndOtherMethodsAreRefused) {
    const auto head = get(kBase + "%2Fmedia%2Fsmall.MP4", "bytes=0-9", "HEAD");
    // HEAD gives the length that GET would send, 10 bytes, but no body.
    EXPECT_EQ(summary(head), "206 bytes 0-9/1000 10 -");
    const auto post = get(kBase + "%2Fmedia%2Fsmall.MP4", std::nullopt, "POST");
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(header(post, "Allow"), "GET, HEAD");
    EXPECT_FALSE(post.body);
    const auto target = kBase + "%2Fmedia%2Fsmall.MP4";
    EXPECT_FALSE(refusal_from_head({"HEAD", target, {{"Host", kGate.host}}, true}, kGate));
    EXPECT_EQ(refusal_from_head({"POST", target, {{"Host", kGate.host}}, true}, kGate)->status, 405);
}

// Browsers run module scripts only with a JavaScript type, and compile WebAssembly while it
// streams only as `application/wasm`. `enc.WASM` shows that case is ignored, and an unknown
// extension falls back to the general binary type.
TEST(MediaTypes, PageFilesGetTheTypesModuleScriptsAndWebAssemblyNeed) {
    const std::pair<std::string, std::string> cases[] = {
        {"/index.html", "text/html; charset=utf-8"}, {"/assets/index-a1.js", "text/javascript"},
        {"/assets/enc.WASM", "application/wasm"},    {"/assets/index.css", "text/css"},
        {"/reelkeep.svg", "image/svg+xml"},          {"/assets/font.woff2", "font/woff2"},
        {"/assets/data.json", "application/json"},   {"/assets/unknown.xyz", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(page_file_media_type(path), type) << path;
}

TEST(MediaToken, IsFreshRandomHexOf128Bits) {
    const auto first = new_media_token();
    // Each hex digit carries 4 bits, so 32 digits make 128.
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(first, new_media_token());
}

}  // namespace
}  // namespace rk::media

/*
 * Makes a WebP thumbnail by letting ffmpeg write to a temporary name beside the target and
 * renaming the result over the target once it proves whole. Staging checks the paths, picks one of
 * three argument lists (one frame, short clip, 2x2 grid), runs the tool and hands back both names.
 * Placing then renames the image, and dropping removes it, so a staged image stays on disk until
 * one of the two is called. The order of steps protects against a crash: the image's bytes are
 * synced before the rename, the folder after it.
 */
#include "scanner/thumbnails.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <webp/decode.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <system_error>

#include "core/data_layout.hpp"
#include "platform/os_error.hpp"
#include "platform/platform.hpp"
#include "scanner/probes.hpp"
#include "scanner/text_encoding.hpp"
#include "scanner/tools.hpp"

namespace rk {

namespace fs = std::filesystem;

namespace {

// "RIFF", the length of what follows, "WEBP", and one chunk header.
constexpr std::uint64_t kRiffHeaderBytes = 20;

// The source is split in two: one copy is enlarged to cover the frame, cropped and blurred, the
// other is shrunk to fit and centred on top, so no shape of video leaves empty bars. A 1080x1920
// source in a 480x272 frame gives a 153x272 picture over a blurred background.
std::string frame_graph(std::uint32_t width, std::uint32_t height) {
    return fmt::format(
        "setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709,split=2[bgsrc][fgsrc];"
        "[bgsrc]scale={0}:{1}:force_original_aspect_ratio=increase,crop={0}:{1},gblur=sigma=18[bg];"
        "[fgsrc]scale={0}:{1}:force_original_aspect_ratio=decrease[fg];[bg][fg]overlay=(W-w)/2:(H-h)/2",
        width, height);
}

// The labels carry the input number because four of these chains share one filter graph, where a
// repeated label would clash. Each chain ends in [v0] to [v3], the names that grid_graph stacks.
std::string cell_graph(int input, std::uint32_t width, std::uint32_t height) {
    return fmt::format(
        "[{0}:v]setparams=colorspace=bt709:color_primaries=bt709:color_trc=bt709,split=2[bgsrc{0}][fgsrc{0}];"
        "[bgsrc{0}]scale={1}:{2}:force_original_aspect_ratio=increase,crop={1}:{2},gblur=sigma=14[bg{0}];"
        "[fgsrc{0}]scale={1}:{2}:force_original_aspect_ratio=decrease[fg{0}];"
        "[bg{0}][fg{0}]overlay=(W-w)/2:(H-h)/2[v{0}]",
        input, width, height);
}

// Needs four ffmpeg inputs. The layout places them top left, top right, bottom left and bottom
// right by the first tile's width and height, so 240x136 tiles give a 480x272 image.
std::string grid_graph(const ThumbnailSettings& settings) {
    std::string graph;
    for (int i = 0; i < 4; ++i) graph += cell_graph(i, settings.tile_width, settings.tile_height) + ";";
    return graph + "[v0][v1][v2][v3]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0[out]";
}

// A name beside `output` that ends in ".webp" (ffmpeg picks the muxer by
// the extension) and that no other run uses at the same time.
fs::path temporary_output(const fs::path& output) {
    // The counter is atomic because thumbnails are made side by side. The salt, drawn once per
    // process, keeps two running processes apart, and the counter's low 16 bits repeat only after
    // 65536 names.
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    return output.parent_path() /
           fmt::format(".{}.{:08x}{:04x}.partial.webp", output.filename().string(), salt, counter++ & 0xFFFF);
}

// ffmpeg can end a run with code 0 and leave no whole image: a seek past
// the end leaves a few bytes, a full disk a file cut short of the length its
// RIFF header gives. A thumbnail is taken only when that length is the
// file's own and libwebp reads its header (a picture of some size).
bool holds_whole_webp(int fd) {
    const auto status = platform::open_file_status(fd);
    if (!status || status->kind != platform::FileKind::regular || status->size < kRiffHeaderBytes) return false;
    std::array<std::uint8_t, 64 * 1024> head;
    // The size check above guarantees at least 20 bytes here, so the tag and length bytes read
    // below are always filled in. The rest of a large image is not read, only its size is
    // compared.
    const auto wanted = std::min<std::size_t>(head.size(), static_cast<std::size_t>(status->size));
    std::size_t got = 0;
    // pread may return less than asked or be interrupted, so it is repeated. A zero before
    // `wanted` bytes means the file shrank meanwhile, and it is refused.
    while (got < wanted) {
        const ssize_t read = ::pread(fd, head.data() + got, wanted - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return false;
        got += static_cast<std::size_t>(read);
    }
    // The length is little-endian and leaves out the 8 bytes of the tag and of itself: bytes 10 27
    // 00 00 (hex) mean 10000, so the file must be 10008 bytes long. The top byte is widened before
    // its shift, which would otherwise overflow a signed int from 0x80 on.
    const std::uint64_t riff_length = head[4] | head[5] << 8 | head[6] << 16 | std::uint64_t{head[7]} << 24;
    if (std::memcmp(head.data(), "RIFF", 4) != 0 || riff_length + 8 != status->size) return false;
    int width = 0, height = 0;
    return WebPGetInfo(head.data(), got, &width, &height) != 0 && width > 0 && height > 0;
}

// Whether ffmpeg left a whole image at `temporary`; a whole one is put on
// disk for good before it may replace a thumbnail, so that a crash after
// the rename cannot leave a partial file in the thumbnail's place. The
// error is that of the sync.
std::expected<bool, int> settle_image(const fs::path& temporary) {
    // O_NOFOLLOW refuses a link at this name, and O_NONBLOCK keeps the open from waiting on a
    // named pipe, which the file kind check then rejects.
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // A file that cannot be opened counts as no image, not as a sync error, so the caller reports
    // it together with ffmpeg's own output.
    if (fd < 0) return false;
    const bool whole = holds_whole_webp(fd);
    const int synced = whole ? ::fsync(fd) : 0;
    // Saved before close, which may overwrite errno. The value has meaning only when the sync
    // failed.
    const int error = errno;
    ::close(fd);
    if (synced != 0) return std::unexpected(error);
    return whole;
}

// The rename itself, made durable with its folder.
void sync_folder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already taken effect, so a folder that cannot be opened or
    // synced does not turn the thumbnail into a failure.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Runs ffmpeg with `args` whose last element is the temporary file, which
// is left holding a whole image or removed.
std::expected<void, std::string> run_ffmpeg_to(const std::optional<std::string>& ffmpeg_path,
                                               const std::vector<std::string>& args, const fs::path& temporary) {
    auto run = run_tool(resolve_tool_path(kFfmpeg, ffmpeg_path), args, kFfmpegTimeLimit);
    std::error_code ec;
    if (!run) {
        // Each failure path removes the temporary file, even when ffmpeg never started. Removing a
        // missing file is no error, and `ec` keeps a failed removal from throwing or hiding the
        // real message.
        fs::remove(temporary, ec);
        return std::unexpected("Failed to execute ffmpeg: " + run.error());
    }
    if (!run->succeeded) {
        fs::remove(temporary, ec);
        return std::unexpected("FFmpeg error: " + run->err);
    }
    const auto settled = settle_image(temporary);
    // Two different failures meet here: an error value means the sync failed, while a plain false
    // means ffmpeg reported success without leaving a whole image.
    if (!settled || !*settled) {
        fs::remove(temporary, ec);
        if (!settled) return std::unexpected("Failed to save thumbnail: " + os_error_text(settled.error()));
        return std::unexpected("FFmpeg error: no image was written\n" + run->err);
    }
    return {};
}

// The input must already be a regular file or be missing, which ffmpeg then reports. The output is
// judged by its text alone, since it may not exist yet.
std::expected<void, std::string> check_tool_paths(const std::string& input, const std::string& output) {
    if (!is_tool_safe_path(input)) return std::unexpected("Invalid input path");
    if (auto refused = non_regular_input(input)) return std::unexpected("Invalid input path: " + *refused);
    if (!is_tool_safe_path(output)) return std::unexpected("Invalid output path");
    return {};
}

}  // namespace

ThumbnailSettings thumbnail_settings_for_quality(const std::optional<std::string>& quality) {
    const std::string name = quality ? lower_case(*quality) : "mid";
    if (name == "high") return kHighThumbnails;
    if (name == "low") return kLowThumbnails;
    return kMidThumbnails;
}

std::expected<void, std::string> check_video_id_for_file_name(std::string_view video_id) {
    // An empty id is caught here too, because the search finds nothing in it and returns npos.
    const bool only_dots = video_id.find_first_not_of('.') == std::string_view::npos;
    // The explicit length of 4 keeps the NUL in the set of refused characters. Without it the view
    // would end just before the NUL.
    if (only_dots || video_id.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos)
        return std::unexpected("Invalid video id: it cannot name a thumbnail file");
    return {};
}

fs::path thumbnails_folder(const fs::path& data_folder) { return data_folder / kThumbnailFolder; }

fs::path thumbnail_file(const fs::path& data_folder, std::string_view video_id) {
    return thumbnails_folder(data_folder) / fmt::format("{}.webp", video_id);
}

std::expected<void, std::string> ensure_thumbnails_folder(const fs::path& data_folder) {
    const fs::path folder = thumbnails_folder(data_folder);
    std::error_code ec;
    // When the status cannot be read, exists() answers false, so the creation below is tried and
    // supplies the error text.
    if (fs::exists(fs::status(folder, ec))) return {};  // whatever it is
    fs::create_directories(folder, ec);
    if (ec) return std::unexpected(os_error_text(ec));
    return {};
}

namespace thumbnail_args {

std::vector<std::string> single_frame(const std::string& input, const std::string& output,
                                      const ThumbnailSettings& settings) {
    return {"-y",
            "-ss",
            "0",
            "-i",
            input,
            "-vf",
            frame_graph(settings.width, settings.height),
            "-c:v",
            "libwebp",
            "-lossless",
            "0",
            "-q:v",
            std::to_string(settings.quality),
            "-frames:v",
            "1",
            output};
}

// Serves grid requests for clips under 4 s. The framing is that of single_frame, but the output
// format is named here instead of the encoder.
std::vector<std::string> short_clip(const std::string& input, const std::string& output,
                                    const ThumbnailSettings& settings) {
    return {"-y",
            "-ss",
            "0",
            "-i",
            input,
            "-vf",
            frame_graph(settings.width, settings.height),
            "-frames:v",
            "1",
            "-f",
            "webp",
            "-q:v",
            std::to_string(settings.quality),
            output};
}

std::vector<std::string> quad(const std::vector<std::string>& seek_times, const std::string& input,
                              const std::string& output, const ThumbnailSettings& settings) {
    std::vector<std::string> args{"-y"};
    // -ss applies to the -i that follows it, so the same file is opened once per seek time. These
    // become inputs 0 to 3 of grid_graph, hence `seek_times` must hold four entries.
    for (const auto& seek : seek_times) args.insert(args.end(), {"-ss", seek, "-i", input});
    args.insert(args.end(), {"-filter_complex", grid_graph(settings), "-map", "[out]", "-c:v", "libwebp", "-lossless",
                             "0", "-q:v", std::to_string(settings.quality), "-frames:v", "1", output});
    return args;
}

std::vector<std::string> quad_seek_times(const std::vector<double>& keyframes, std::int64_t duration) {
    std::vector<std::string> seeks;
    const std::size_t n = keyframes.size();
    if (n >= 4) {
        // From six key frames on, the first and the last one are left out, since openings and
        // endings are often black. With 10 key frames the span is 7 and the offset 1, so the
        // positions 2.4, 4.15, 5.9 and 7.3 pick indexes 2, 4, 6 and 7. With 4 they pick 1, 1, 2
        // and 3: small counts can repeat a frame.
        const double offset = n >= 6 ? 1 : 0;
        const double span = static_cast<double>(n >= 6 ? n - 3 : n - 1);
        for (const double position : {0.2, 0.45, 0.7, 0.9}) {
            // std::round takes a half away from zero.
            const auto index = static_cast<std::size_t>(std::round(position * span + offset));
            seeks.push_back(probe_text::shortest_decimal(keyframes[std::min(index, n - 1)]));
        }
        return seeks;
    }
    // Too few key frames to choose from: the times are spread evenly, so a duration of 10 gives 2,
    // 4, 6 and 8 s.
    const double d = static_cast<double>(duration);
    for (const double fraction : {0.2, 0.4, 0.6, 0.8}) seeks.push_back(probe_text::shortest_decimal(d * fraction));
    return seeks;
}

}  // namespace thumbnail_args

void say_thumbnail_generation(LogSink& log, bool use_quad, const ThumbnailSettings& settings) {
    log.out(fmt::format("Thumbnail generation: use_quad = {}, size = {}x{}, q = {}", use_quad, settings.width,
                        settings.height, settings.quality));
}

StagedThumbnailResult stage_thumbnail_with_mode(const std::string& input, const std::string& output,
                                                std::int64_t duration, bool use_quad,
                                                const std::optional<std::string>& ffmpeg_path,
                                                const ThumbnailSettings& settings) {
    // An empty optional inside a successful result: place_thumbnail takes it as nothing to do, not
    // as an error.
    if (!ffmpeg_path) return std::nullopt;
    // The thumbnail is the app's own file: a data folder given as a relative
    // path (".") is taken from the working folder rather than refused.
    std::error_code ec;
    const fs::path target = fs::absolute(output, ec);
    // If the absolute path cannot be formed, `output` is checked as given, so a relative one is
    // refused here before anything runs.
    if (auto checked = check_tool_paths(input, ec ? output : target.string()); !checked)
        return std::unexpected(checked.error());
    const fs::path temporary = temporary_output(target);
    const std::string temporary_text = temporary.string();
    std::vector<std::string> args;
    if (!use_quad) {
        args = thumbnail_args::single_frame(input, temporary_text, settings);
    } else if (duration < 4) {
        args = thumbnail_args::short_clip(input, temporary_text, settings);
    } else {
        // Key frames are looked up only for a real grid, as the other two modes read the start of
        // the file.
        const auto keyframes = find_keyframes(input, ffmpeg_path, duration);
        args =
            thumbnail_args::quad(thumbnail_args::quad_seek_times(keyframes, duration), input, temporary_text, settings);
    }
    if (auto made = run_ffmpeg_to(ffmpeg_path, args, temporary); !made) return std::unexpected(made.error());
    return StagedThumbnail{temporary, target};
}

std::expected<void, std::string> place_thumbnail(const StagedThumbnailResult& staged) {
    if (!staged) return std::unexpected(staged.error());
    if (!*staged) return {};
    const StagedThumbnail& made = **staged;
    std::error_code ec;
    // Both names lie in the same folder, so the rename swaps the image in one step and readers see
    // either the old thumbnail or the new one.
    fs::rename(made.image, made.target, ec);
    if (ec) {
        drop_thumbnail(staged);
        return std::unexpected("Failed to save thumbnail: " + os_error_text(ec));
    }
    sync_folder(made.target.parent_path());
    return {};
}

void drop_thumbnail(const StagedThumbnailResult& staged) {
    std::error_code ignored;
    // Does nothing for a failed or empty staging. After a successful placement the temporary name
    // is gone, so a late call leaves the thumbnail alone.
    if (staged && *staged) fs::remove((*staged)->image, ignored);
}

std::expected<void, std::string> make_thumbnail_with_mode(const std::string& input, const std::string& output,
                                                          std::int64_t duration, bool use_quad,
                                                          const std::optional<std::string>& ffmpeg_path,
                                                          const ThumbnailSettings& settings) {
    return place_thumbnail(stage_thumbnail_with_mode(input, output, duration, use_quad, ffmpeg_path, settings));
}

}  // namespace rk

#include "shell/media_server.hpp"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include "media/media_request.hpp"

namespace rk::shell {

namespace {

// Large enough that one chunk per socket write keeps loopback saturated,
// small enough that a slow reader never holds much memory.
constexpr std::uint64_t kChunkBytes = 1 << 20;

// An open file and the bytes of it still to send; lives as long as its message.
struct FileStream {
    int fd = -1;
    std::uint64_t offset = 0;
    std::uint64_t remaining = 0;
    bool complete = false;
    ~FileStream() {
        if (fd >= 0) ::close(fd);
    }
};

// Opens the file once, so that the size the answer promises and the bytes it
// sends come from the same file even if the path is replaced meanwhile.
struct OpenedFile {
    int fd = -1;
    std::optional<std::uint64_t> open(const std::string& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }
    int release() { return std::exchange(fd, -1); }
    ~OpenedFile() {
        if (fd >= 0) ::close(fd);
    }
};

std::string target_of(SoupServerMessage* message) {
    GUri* uri = soup_server_message_get_uri(message);
    std::string target = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri)) target.append("?").append(query);
    return target;
}

bool peer_on_loopback(SoupServerMessage* message) {
    GSocketAddress* remote = soup_server_message_get_remote_address(message);
    return remote != nullptr && G_IS_INET_SOCKET_ADDRESS(remote) &&
           g_inet_address_get_is_loopback(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(remote)));
}

media::MediaRequest request_of(SoupServerMessage* message) {
    media::MediaRequest request{soup_server_message_get_method(message), target_of(message), {},
                                peer_on_loopback(message)};
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(message),
        [](const char* name, const char* value, gpointer headers) {
            static_cast<media::Headers*>(headers)->emplace_back(name, value);
        },
        &request.headers);
    return request;
}

// The promised length cannot be kept (the file shrank or a read failed):
// dropping the connection is the only honest end of the answer.
void drop_connection(SoupServerMessage* message) {
    GIOStream* connection = soup_server_message_steal_connection(message);
    if (connection == nullptr) return;
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
}

void send_next_chunk(SoupServerMessage* message, FileStream* stream) {
    if (stream->complete) return;
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    if (stream->remaining == 0) {
        stream->complete = true;
        soup_message_body_complete(body);
        return;
    }
    const auto wanted = static_cast<std::size_t>(std::min(stream->remaining, kChunkBytes));
    auto* buffer = static_cast<char*>(g_malloc(wanted));
    ssize_t got;
    do got = ::pread(stream->fd, buffer, wanted, static_cast<off_t>(stream->offset));
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        g_free(buffer);
        stream->complete = true;
        drop_connection(message);
        return;
    }
    stream->offset += static_cast<std::uint64_t>(got);
    stream->remaining -= static_cast<std::uint64_t>(got);
    soup_message_body_append_take(body, reinterpret_cast<guchar*>(buffer), static_cast<gsize>(got));
}

void stream_body(SoupServerMessage* message, int fd, const media::BodySource& source) {
    auto* stream = new FileStream{fd, source.offset, source.length};
    g_object_set_data_full(G_OBJECT(message), "reelkeep-file-stream", stream,
                           [](gpointer data) { delete static_cast<FileStream*>(data); });
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    g_signal_connect(message, "wrote-chunk", G_CALLBACK(send_next_chunk), stream);
    send_next_chunk(message, stream);
}

void send_response(SoupServerMessage* message, const media::MediaResponse& response, int fd) {
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers) {
        if (name == "Content-Length") soup_message_headers_set_content_length(headers, std::stoll(value));
        else soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (response.body) stream_body(message, fd, *response.body);
}

}  // namespace

struct MediaServer::Loop {
    GMainContext* context = nullptr;
    GMainLoop* main_loop = nullptr;
    media::MediaGate gate;
    std::thread thread;

    static void serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
        const auto& gate = static_cast<Loop*>(self)->gate;
        OpenedFile file;
        const auto response = media::respond_to_media_request(
            request_of(message), gate, [&file](const std::string& path) { return file.open(path); });
        send_response(message, response, response.body ? file.release() : -1);
    }

    // Body of the server thread: listens, reports, serves until quit.
    void run(std::promise<std::expected<void, std::string>>& ready) {
        g_main_context_push_thread_default(context);
        SoupServer* server = soup_server_new(nullptr, nullptr);
        GError* error = nullptr;
        if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
            ready.set_value(std::unexpected(std::string("media server could not listen: ") + error->message));
            g_error_free(error);
        } else {
            gate.host = "127.0.0.1:" + std::to_string(listening_port(server));
            soup_server_add_handler(server, nullptr, &Loop::serve, this, nullptr);
            ready.set_value({});
            g_main_loop_run(main_loop);
        }
        g_object_unref(server);
        g_main_context_pop_thread_default(context);
    }

    static int listening_port(SoupServer* server) {
        GSList* uris = soup_server_get_uris(server);
        const int port = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        return port;
    }

    ~Loop() {
        if (thread.joinable()) {
            g_main_context_invoke(
                context,
                [](gpointer loop) {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                main_loop);
            thread.join();
        }
        g_main_loop_unref(main_loop);
        g_main_context_unref(context);
    }
};

std::expected<std::unique_ptr<MediaServer>, std::string> MediaServer::start() {
    auto loop = std::make_unique<Loop>();
    loop->context = g_main_context_new();
    loop->main_loop = g_main_loop_new(loop->context, FALSE);
    loop->gate.token = media::new_media_token();
    std::promise<std::expected<void, std::string>> ready;
    auto listening = ready.get_future();
    loop->thread = std::thread([raw = loop.get(), &ready] { raw->run(ready); });
    if (auto started = listening.get(); !started) return std::unexpected(started.error());
    return std::unique_ptr<MediaServer>(new MediaServer(std::move(loop)));
}

MediaServer::MediaServer(std::unique_ptr<Loop> loop) : loop_(std::move(loop)) {
    base_url_ = "http://" + loop_->gate.host + "/" + loop_->gate.token + "/";
}

MediaServer::~MediaServer() = default;

}  // namespace rk::shell

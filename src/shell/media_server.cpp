#include "shell/media_server.hpp"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <utility>

#include "media/media_request.hpp"
#include "platform/platform.hpp"

namespace rk::shell {

namespace {

// Large enough that one chunk per socket write keeps loopback saturated,
// small enough that a slow reader never holds much memory.
constexpr std::uint64_t kChunkBytes = 1 << 20;
// Chunks read ahead of the socket: the next one is read while one is sent.
constexpr int kChunksAhead = 2;

// Keeps a message alive while work for it runs on another thread.
using HeldMessage = std::shared_ptr<SoupServerMessage>;
HeldMessage hold(SoupServerMessage* message) {
    return {SOUP_SERVER_MESSAGE(g_object_ref(message)), [](SoupServerMessage* held) { g_object_unref(held); }};
}

// Runs the calls that can block on a file (open, read) on worker threads and
// what follows from them back on the server thread. There is a worker for
// every connection, so a file that never answers holds up only its own request.
class FileWorkers {
public:
    FileWorkers(GMainContext* server_context, unsigned workers)
        : context_(server_context),
          pool_(g_thread_pool_new_full(&FileWorkers::work_on, nullptr,
                                       [](gpointer job) { delete static_cast<Job*>(job); },
                                       static_cast<gint>(workers), FALSE, nullptr)) {}
    // Drops the work not started; work under way finishes on its own and
    // what would follow it is never run, as the server thread has ended.
    ~FileWorkers() { g_thread_pool_free(pool_, TRUE, FALSE); }
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    void run(std::function<void()> work, std::function<void()> then) {
        g_thread_pool_push(pool_, new Job{std::move(work), std::move(then), g_main_context_ref(context_)}, nullptr);
    }

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> then;
        GMainContext* context;
        ~Job() { g_main_context_unref(context); }
    };

    static void work_on(gpointer data, gpointer) {
        auto* job = static_cast<Job*>(data);
        job->work();
        g_main_context_invoke_full(
            job->context, G_PRIORITY_DEFAULT,
            [](gpointer done) {
                static_cast<Job*>(done)->then();
                return G_SOURCE_REMOVE;
            },
            job, [](gpointer done) { delete static_cast<Job*>(done); });
    }

    GMainContext* context_;
    GThreadPool* pool_;
};

// Opens the file once, so that the size the answer promises and the bytes it
// sends come from the same file even if the path is replaced meanwhile. Only
// a regular file is opened: opening a FIFO waits for a writer, and opening a
// device can act on it.
struct OpenedFile {
    int fd = -1;
    std::optional<std::uint64_t> open(const std::string& path) {
        if (!platform::is_regular_file(path)) return std::nullopt;
        // Without waiting, should the path have become a FIFO since.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        const auto status = platform::open_file_status(fd);
        if (!status || status->kind != platform::FileKind::regular) return std::nullopt;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return status->size;
    }
    int release() { return std::exchange(fd, -1); }
    ~OpenedFile() {
        if (fd >= 0) ::close(fd);
    }
};

// The decision on a request and the file it opened, made on a worker.
struct Answer {
    media::MediaResponse response;
    OpenedFile file;
};

// Up to `wanted` bytes from `offset`, fewer only at the end of the file; -1
// when nothing could be read.
ssize_t read_at(int fd, char* buffer, std::size_t wanted, std::uint64_t offset) {
    std::size_t got = 0;
    while (got < wanted) {
        const ssize_t read = ::pread(fd, buffer + got, wanted - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR) continue;
        if (read <= 0) return got > 0 ? static_cast<ssize_t>(got) : read;
        got += static_cast<std::size_t>(read);
    }
    return static_cast<ssize_t>(got);
}

// The request target percent-encoded again: libsoup hands the path over
// decoded (whatever its URI's flags say), and the handler decodes exactly
// once. Taken as it is, a "%" in a file name would be decoded twice and a
// "?" would cut the path.
std::string target_of(SoupServerMessage* message) {
    GUri* uri = soup_server_message_get_uri(message);
    g_autofree char* path = g_uri_escape_string(g_uri_get_path(uri), "/", FALSE);
    std::string target = path;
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

// An open file and the bytes of it still to send; lives as long as its
// message. Reads run on the workers, at most one at a time, and keep up to
// kChunksAhead chunks queued ahead of the socket.
struct FileStream {
    FileWorkers* workers;
    int fd;
    std::uint64_t offset;  // of the next read
    std::uint64_t unread;
    int queued = 0;
    bool reading = false;
    bool ended = false;  // the message is over: sent, failed or dropped
    ~FileStream() { ::close(fd); }

    void read_ahead(SoupServerMessage* message) {
        if (reading || ended || unread == 0 || queued >= kChunksAhead) return;
        reading = true;
        const auto wanted = static_cast<std::size_t>(std::min(unread, kChunkBytes));
        auto chunk = std::make_shared<Chunk>(wanted);
        workers->run([chunk, fd = fd, at = offset] { chunk->got = read_at(fd, chunk->bytes, chunk->size, at); },
                     [this, held = hold(message), chunk] { take(held.get(), *chunk); });
    }

private:
    struct Chunk {
        explicit Chunk(std::size_t wanted) : bytes(static_cast<char*>(g_malloc(wanted))), size(wanted) {}
        ~Chunk() { g_free(bytes); }
        char* bytes;
        std::size_t size;
        ssize_t got = 0;
    };

    void take(SoupServerMessage* message, Chunk& chunk) {
        reading = false;
        if (ended) return;
        if (chunk.got <= 0) {
            ended = true;
            return drop_connection(message);
        }
        const auto got = static_cast<std::uint64_t>(chunk.got);
        offset += got;
        unread -= got;
        ++queued;
        SoupMessageBody* body = soup_server_message_get_response_body(message);
        soup_message_body_append_take(body, reinterpret_cast<guchar*>(std::exchange(chunk.bytes, nullptr)), got);
        if (unread == 0) soup_message_body_complete(body);
        soup_server_message_unpause(message);  // it pauses itself when it runs out of chunks
        read_ahead(message);
    }
};

void stream_body(SoupServerMessage* message, FileWorkers& workers, int fd, const media::BodySource& source) {
    auto* stream = new FileStream{&workers, fd, source.offset, source.length};
    g_object_set_data_full(G_OBJECT(message), "reelkeep-file-stream", stream,
                           [](gpointer data) { delete static_cast<FileStream*>(data); });
    soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
    g_signal_connect(message, "wrote-chunk", G_CALLBACK(+[](SoupServerMessage* sent, FileStream* from) {
                         --from->queued;
                         from->read_ahead(sent);
                     }),
                     stream);
    g_signal_connect(message, "finished",
                     G_CALLBACK(+[](SoupServerMessage*, FileStream* from) { from->ended = true; }), stream);
    stream->read_ahead(message);
}

void send_response(SoupServerMessage* message, FileWorkers& workers, Answer& answer) {
    const auto& response = answer.response;
    soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    for (const auto& [name, value] : response.headers) {
        if (name == "Content-Length") soup_message_headers_set_content_length(headers, std::stoll(value));
        else soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    if (response.body) stream_body(message, workers, answer.file.release(), *response.body);
}

// Counts the open connections. At the cap the server stops accepting, so
// that further connections wait in the listen queue, and it accepts again as
// soon as one closes.
struct ConnectionSlots {
    GSocketService* service;  // null once the server has stopped
    unsigned cap;
    unsigned open = 0;

    void take() {
        if (++open >= cap) g_socket_service_stop(service);
    }
    void release() {
        --open;
        if (service != nullptr && open < cap && !g_socket_service_is_active(service)) g_socket_service_start(service);
    }
};

// Frees its slot when the last reference to the connection goes, whoever
// closed it: the client, the idle time-out or the server.
void occupy_slot(GSocketConnection* connection, const std::shared_ptr<ConnectionSlots>& slots) {
    slots->take();
    g_object_set_data_full(G_OBJECT(connection), "reelkeep-connection-slot",
                           new std::shared_ptr<ConnectionSlots>(slots), [](gpointer data) {
                               auto* slot = static_cast<std::shared_ptr<ConnectionSlots>*>(data);
                               (*slot)->release();
                               delete slot;
                           });
}

std::expected<int, std::string> listen_on_loopback(GSocketListener* listener) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    GError* error = nullptr;
    const bool listening = g_socket_listener_add_address(listener, any_port, G_SOCKET_TYPE_STREAM,
                                                         G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
    g_object_unref(any_port);
    g_object_unref(loopback);
    if (!listening) {
        std::string message = std::string("media server could not listen: ") + error->message;
        g_error_free(error);
        return std::unexpected(message);
    }
    const int port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    return port;
}

}  // namespace

struct MediaServer::Loop {
    MediaServerLimits limits;
    GMainContext* context = nullptr;
    GMainLoop* main_loop = nullptr;
    media::MediaGate gate;
    SoupServer* server = nullptr;
    std::unique_ptr<FileWorkers> workers;
    std::shared_ptr<ConnectionSlots> slots;
    std::thread thread;

    // The message waits, paused, while a worker decides and opens the file.
    static void serve(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
        auto* loop = static_cast<Loop*>(self);
        soup_server_message_pause(message);
        auto answer = std::make_shared<Answer>();
        loop->workers->run(
            [answer, request = request_of(message), gate = loop->gate] {
                answer->response = media::respond_to_media_request(
                    request, gate, [&file = answer->file](const std::string& path) { return file.open(path); });
            },
            [loop, held = hold(message), answer] {
                send_response(held.get(), *loop->workers, *answer);
                soup_server_message_unpause(held.get());
            });
    }

    static gboolean accept(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
        auto* loop = static_cast<Loop*>(self);
        GSocket* socket = g_socket_connection_get_socket(connection);
        g_socket_set_timeout(socket, loop->limits.idle_seconds);
        // Headers and body leave in separate writes; small answers would
        // otherwise wait for the peer's delayed acknowledgement.
        g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, TRUE, nullptr);
        occupy_slot(connection, loop->slots);
        GSocketAddress* local = g_socket_connection_get_local_address(connection, nullptr);
        GSocketAddress* remote = g_socket_connection_get_remote_address(connection, nullptr);
        soup_server_accept_iostream(loop->server, G_IO_STREAM(connection), local, remote, nullptr);
        if (local != nullptr) g_object_unref(local);
        if (remote != nullptr) g_object_unref(remote);
        return TRUE;
    }

    // Body of the server thread: listens, reports, serves until quit.
    void run(std::promise<std::expected<void, std::string>>& ready) {
        g_main_context_push_thread_default(context);
        server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, &Loop::serve, this, nullptr);
        GSocketService* service = g_socket_service_new();
        if (const auto port = listen_on_loopback(G_SOCKET_LISTENER(service)); !port) {
            ready.set_value(std::unexpected(port.error()));
        } else {
            gate.host = "127.0.0.1:" + std::to_string(*port);
            slots = std::make_shared<ConnectionSlots>(service, limits.max_connections);
            workers = std::make_unique<FileWorkers>(context, limits.max_connections);
            g_signal_connect(service, "incoming", G_CALLBACK(&Loop::accept), this);
            ready.set_value({});
            g_main_loop_run(main_loop);
            slots->service = nullptr;
        }
        g_socket_service_stop(service);
        g_socket_listener_close(G_SOCKET_LISTENER(service));
        g_object_unref(server);
        workers.reset();
        g_object_unref(service);
        g_main_context_pop_thread_default(context);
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

std::expected<std::unique_ptr<MediaServer>, std::string> MediaServer::start(MediaServerLimits limits) {
    auto loop = std::make_unique<Loop>();
    loop->limits = limits;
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

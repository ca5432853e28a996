#include "shell/media_server.hpp"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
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
// every request slot, so a file that never answers holds up only its own request.
// What follows holds the request's message, so it stays with the server
// thread from start to end; a worker holds only the work itself.
class FileWorkers {
public:
    FileWorkers(GMainContext* server_context, unsigned workers)
        : context_(server_context),
          pool_(g_thread_pool_new(&FileWorkers::work_on, nullptr, static_cast<gint>(workers), FALSE, nullptr)) {}
    // Work not started is skipped and work under way finishes on its own,
    // without waiting for a file that never answers; what would follow
    // either is dropped here, on the server thread. The pool gets no function
    // to free items with: freed while a worker is busy, it hands that
    // function its own wake-up markers as if they were items.
    ~FileWorkers() {
        stopped_->store(true);
        g_thread_pool_free(pool_, FALSE, FALSE);
    }
    FileWorkers(const FileWorkers&) = delete;
    FileWorkers& operator=(const FileWorkers&) = delete;

    void run(std::function<void()> work, std::function<void()> then) {
        const auto id = next_id_++;
        pending_.emplace(id, std::move(then));
        g_thread_pool_push(pool_, new Task{std::move(work), Done{this, id, stopped_}, g_main_context_ref(context_)},
                           nullptr);
    }

private:
    // Runs on the server thread, which alone sets `stopped`, so `workers` is
    // still there whenever `stopped` is false.
    struct Done {
        FileWorkers* workers;
        std::uint64_t id;
        std::shared_ptr<std::atomic<bool>> stopped;
    };
    struct Task {
        std::function<void()> work;
        Done done;
        GMainContext* context;
        ~Task() { g_main_context_unref(context); }
    };

    static void work_on(gpointer data, gpointer) {
        const std::unique_ptr<Task> task(static_cast<Task*>(data));
        if (*task->done.stopped) return;
        task->work();
        g_main_context_invoke_full(
            task->context, G_PRIORITY_DEFAULT,
            [](gpointer data) {
                const auto& done = *static_cast<Done*>(data);
                if (!*done.stopped) done.workers->finish(done.id);
                return G_SOURCE_REMOVE;
            },
            new Done(task->done), [](gpointer data) { delete static_cast<Done*>(data); });
    }

    void finish(std::uint64_t id) {
        auto then = pending_.extract(id);
        then.mapped()();
    }

    GMainContext* context_;
    GThreadPool* pool_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t next_id_ = 0;
    std::unordered_map<std::uint64_t, std::function<void()>> pending_;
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
    media::MediaRequest request{
        soup_server_message_get_method(message), target_of(message), {}, peer_on_loopback(message)};
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(message),
        [](const char* name, const char* value, gpointer headers) {
            static_cast<media::Headers*>(headers)->emplace_back(name, value);
        },
        &request.headers);
    return request;
}

// Takes the connection from the server and closes it, after `last_words`
// when given: nothing more the client sent is read.
void close_connection(SoupServerMessage* message, std::string_view last_words = {}) {
    GIOStream* connection = soup_server_message_steal_connection(message);
    if (connection == nullptr) return;
    if (!last_words.empty())
        g_output_stream_write_all(g_io_stream_get_output_stream(connection), last_words.data(), last_words.size(),
                                  nullptr, nullptr, nullptr);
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
            // The promised length cannot be kept (the file shrank or a read
            // failed): dropping the connection is the only honest end.
            ended = true;
            return close_connection(message);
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
    g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage*, FileStream* from) { from->ended = true; }),
                     stream);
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

// Requests that showed the token, served at most `cap` at a time; the
// others wait, paused, in the order they came. A slot is freed when its
// message goes, however its request ended.
struct RequestSlots : std::enable_shared_from_this<RequestSlots> {
    explicit RequestSlots(unsigned cap) : cap(cap) {}
    unsigned cap;
    unsigned busy = 0;
    std::deque<HeldMessage> waiting;

    void enter(SoupServerMessage* message) {
        if (busy < cap) return occupy(message);
        soup_server_message_pause(message);
        waiting.push_back(hold(message));
    }

private:
    void occupy(SoupServerMessage* message) {
        ++busy;
        g_object_set_data_full(G_OBJECT(message), "reelkeep-request-slot",
                               new std::shared_ptr<RequestSlots>(shared_from_this()), [](gpointer data) {
                                   auto* slots = static_cast<std::shared_ptr<RequestSlots>*>(data);
                                   (*slots)->release();
                                   delete slots;
                               });
    }
    void release() {
        --busy;
        if (waiting.empty()) return;
        const HeldMessage next = std::move(waiting.front());
        waiting.pop_front();
        occupy(next.get());
        soup_server_message_unpause(next.get());
    }
};

// Requests whose head has not arrived yet, oldest first. Each has a timer
// that closes its connection when the head takes too long; a request leaves
// the list when its head arrives or its message goes.
class HeadWaits {
public:
    HeadWaits(GMainContext* context, const MediaServerLimits& limits) : context_(context), limits_(limits) {}

    void start(SoupServerMessage* message) {
        if (waiting_.size() >= limits_.max_waiting_heads) give_up(waiting_.front());
        auto* wait = new Wait{this, waiting_.insert(waiting_.end(), message),
                              g_timeout_source_new(static_cast<guint>(limits_.head_wait.count()))};
        g_source_set_callback(
            wait->timer,
            [](gpointer late) {
                give_up(static_cast<SoupServerMessage*>(late));
                return G_SOURCE_REMOVE;
            },
            message, nullptr);
        g_source_attach(wait->timer, context_);
        g_object_set_data_full(G_OBJECT(message), kKey, wait, [](gpointer data) { delete static_cast<Wait*>(data); });
    }

    static void end(SoupServerMessage* message) { g_object_set_data(G_OBJECT(message), kKey, nullptr); }

private:
    static constexpr const char* kKey = "reelkeep-head-wait";

    struct Wait {
        HeadWaits* waits;
        std::list<SoupServerMessage*>::iterator at;
        GSource* timer;
        ~Wait() {
            waits->waiting_.erase(at);
            g_source_destroy(timer);
            g_source_unref(timer);
        }
    };

    static void give_up(SoupServerMessage* message) {
        const HeldMessage held = hold(message);
        end(message);
        close_connection(message);
    }

    GMainContext* context_;
    const MediaServerLimits& limits_;
    std::list<SoupServerMessage*> waiting_;
};

// Answers from the head alone and closes: nothing past the head is read, so
// an announced body costs nothing. A client still sending one may see the
// connection reset before it reads the answer.
void refuse(SoupServerMessage* message, const media::MediaResponse& refusal) {
    std::string answer =
        fmt::format("HTTP/1.1 {} {}\r\n", refusal.status, soup_status_get_phrase(static_cast<guint>(refusal.status)));
    for (const auto& [name, value] : refusal.headers) answer += fmt::format("{}: {}\r\n", name, value);
    answer += "Connection: close\r\n\r\n";
    close_connection(message, answer);
}

std::expected<int, std::string> listen_on_loopback(GSocketListener* listener) {
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* bound = nullptr;
    GError* error = nullptr;
    // Room for a burst of connections from other processes: a full queue
    // drops the page's connection attempt, which is retried only a second later.
    g_socket_listener_set_backlog(listener, 1024);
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
    std::shared_ptr<RequestSlots> slots;
    std::unique_ptr<HeadWaits> head_waits;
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

    // Every request, the first on a connection or a later one, waits for its
    // head under the same limits.
    static void request_started(SoupServer*, SoupServerMessage* message, gpointer self) {
        auto* loop = static_cast<Loop*>(self);
        loop->head_waits->start(message);
        g_signal_connect(message, "got-headers", G_CALLBACK(&Loop::judge_head), loop);
    }

    // Runs after the server's own look at the head, which may have refused it
    // already (a path that climbs out with "..", say).
    static void judge_head(SoupServerMessage* message, gpointer self) {
        auto* loop = static_cast<Loop*>(self);
        HeadWaits::end(message);
        if (const guint status = soup_server_message_get_status(message); status != 0)
            return refuse(message, {static_cast<int>(status), {{"Content-Length", "0"}}, std::nullopt});
        if (const auto refusal = media::refusal_from_head(request_of(message), loop->gate))
            return refuse(message, *refusal);
        // A body the page would never send is read past, not kept.
        soup_message_body_set_accumulate(soup_server_message_get_request_body(message), FALSE);
        loop->slots->enter(message);
    }

    static gboolean accept(GSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
        auto* loop = static_cast<Loop*>(self);
        GSocket* socket = g_socket_connection_get_socket(connection);
        g_socket_set_timeout(socket, loop->limits.idle_seconds);
        // Headers and body leave in separate writes; small answers would
        // otherwise wait for the peer's delayed acknowledgement.
        g_socket_set_option(socket, IPPROTO_TCP, TCP_NODELAY, TRUE, nullptr);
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
        g_signal_connect(server, "request-started", G_CALLBACK(&Loop::request_started), this);
        GSocketService* service = g_socket_service_new();
        if (const auto port = listen_on_loopback(G_SOCKET_LISTENER(service)); !port) {
            ready.set_value(std::unexpected(port.error()));
        } else {
            gate.host = "127.0.0.1:" + std::to_string(*port);
            slots = std::make_shared<RequestSlots>(limits.max_requests);
            head_waits = std::make_unique<HeadWaits>(context, limits);
            workers = std::make_unique<FileWorkers>(context, limits.max_requests);
            g_signal_connect(service, "incoming", G_CALLBACK(&Loop::accept), this);
            ready.set_value({});
            g_main_loop_run(main_loop);
            slots->waiting.clear();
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

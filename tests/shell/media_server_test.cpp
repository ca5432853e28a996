// The loopback media server over real sockets: clients that misbehave or
// files that are no files must never keep the others from being served.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "shell/media_server.hpp"

namespace rk::shell {
namespace {

using namespace std::chrono_literals;

// Long enough never to be reached by a server that answers; a hang fails
// the test instead of stalling the suite.
constexpr auto kAnswerWait = 10s;

// A raw HTTP/1.1 connection, so that a test can stall or stay silent.
class Connection {
public:
    // Waits for the server to take the connection, unless told not to; a
    // server that stops accepting fails the test instead of stalling it.
    explicit Connection(int port, bool wait = true)
        : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno != EINPROGRESS)
            ADD_FAILURE() << "connect";
        pollfd ready{fd_, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if (wait && (::poll(&ready, 1, static_cast<int>(std::chrono::milliseconds(kAnswerWait).count())) != 1 ||
                     ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0))
            ADD_FAILURE() << "connection not taken";
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void close() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

    void send(const std::string& text) {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }

    // For a peer that may have closed already, or not taken the connection
    // yet: whether it did shows elsewhere.
    void send_while_open(const std::string& text) {
        ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }

    // Every byte until the answer is complete (by its Content-Length), the
    // peer closes, or `wait` passes without a byte.
    std::string receive_answer(std::chrono::milliseconds wait = kAnswerWait) {
        std::string received;
        while (!complete(received)) {
            const auto more = receive_some(wait);
            if (more.empty()) break;
            received += more;
        }
        return received;
    }

    // The next bytes the server sends; none when it sends none within
    // `wait` or has closed.
    std::string receive_some(std::chrono::milliseconds wait = kAnswerWait) {
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return {};
        char buffer[65536];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

    // True when the server closes the connection within `wait`, whatever it
    // sent before.
    bool closed_by_server(std::chrono::milliseconds wait = kAnswerWait) {
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            pollfd ready{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[65536];
            if (::recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
        }
    }

private:
    static bool complete(const std::string& received) {
        const auto end_of_head = received.find("\r\n\r\n");
        if (end_of_head == std::string::npos) return false;
        const auto length_at = received.find("Content-Length: ");
        if (length_at == std::string::npos || length_at > end_of_head) return true;
        const auto length = std::stoull(received.substr(length_at + 16));
        return received.size() >= end_of_head + 4 + length;
    }

    int fd_;
};

struct Answer {
    int status = 0;
    std::string body;
};

Answer parse(const std::string& received) {
    const auto end_of_head = received.find("\r\n\r\n");
    if (received.size() < 12 || end_of_head == std::string::npos) return {};
    return {std::stoi(received.substr(9, 3)), received.substr(end_of_head + 4)};
}

std::string encoded(const std::string& path) {
    std::string text;
    for (unsigned char c : path)
        text += std::isalnum(c) || c == '.' || c == '-' ? std::string(1, c) : fmt::format("%{:02X}", c);
    return text;
}

class MediaServerTest : public ::testing::Test {
protected:
    void start(MediaServerLimits limits = {}) {
        auto started = MediaServer::start(limits);
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        const std::string& base = server->base_url();  // http://127.0.0.1:PORT/TOKEN/
        const auto colon = base.find(':', 5);
        port = std::stoi(base.substr(colon + 1));
        host = base.substr(7, base.find('/', 7) - 7);
        token_path = base.substr(base.find('/', 7));
    }

    std::string request(const std::string& path, const std::string& extra_headers = "") {
        return "GET " + token_path + encoded(path) + " HTTP/1.1\r\nHost: " + host + "\r\n" + extra_headers + "\r\n";
    }

    std::string write_file(const std::string& name, std::size_t size) {
        std::string bytes(size, '\0');
        std::mt19937 random(7);
        for (auto& byte : bytes) byte = static_cast<char>(random());
        const auto path = (dir.path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    void TearDown() override {
        // A server that waited on the FIFO's open for a writer gets one, so
        // that it can still shut down.
        if (!fifo.empty())
            if (const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) ::close(writer);
    }

    test::TempDir dir;
    std::string fifo;
    std::unique_ptr<MediaServer> server;
    int port = 0;
    std::string host;
    std::string token_path;
};

std::string big_file(const test::TempDir& dir) {
    const auto big = (dir.path() / "big.mp4").string();
    std::ofstream(big).close();
    std::filesystem::resize_file(big, 256 << 20);
    return big;
}

TEST_F(MediaServerTest, AFifoOrAStalledDownloadHoldsUpNoOtherRequest) {
    start();
    fifo = (dir.path() / "pipe.mp4").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto big = big_file(dir);
    const auto clip = write_file("clip.mp4", (3 << 20) + 17);  // several chunks and a bit

    Connection to_fifo(port), stalled(port), normal(port);
    to_fifo.send(request(fifo));
    stalled.send(request(big));  // and never read
    normal.send(request(clip));
    const auto answer = parse(normal.receive_answer());
    EXPECT_EQ(answer.status, 200);
    std::ifstream file(clip, std::ios::binary);
    EXPECT_TRUE(answer.body == std::string(std::istreambuf_iterator<char>(file), {})) << "the whole file, as it is";
    // A FIFO is no file: answered like a missing one.
    const auto refused = parse(to_fifo.receive_answer());
    EXPECT_EQ(refused.status, 200);
    EXPECT_EQ(refused.body, "");
}

TEST_F(MediaServerTest, ServesNamesThatLookEncodedAsTheyAre) {
    start();
    for (const char* name : {"a%41b.txt", "100%25.txt", "50% off.mp4", "what?.mp4", "caf\xc3\xa9 %zz.mp4"}) {
        const auto path = write_file(name, 100 + std::strlen(name));
        Connection connection(port);
        connection.send(request(path));
        const auto answer = parse(connection.receive_answer());
        EXPECT_EQ(answer.status, 200) << name;
        EXPECT_EQ(answer.body.size(), 100 + std::strlen(name)) << name;
    }
}

TEST_F(MediaServerTest, RequestsBeyondTheCapWaitForAFreeSlot) {
    start({.max_requests = 1});
    const auto big = big_file(dir);
    const auto clip = write_file("clip.mp4", 100);
    Connection holder(port), waiting(port);
    holder.send(request(big));  // and, past its first bytes, never read: its answer holds the slot
    ASSERT_FALSE(holder.receive_some().empty()) << "the first request takes the slot";
    waiting.send(request(clip));
    EXPECT_TRUE(waiting.receive_answer(300ms).empty()) << "served while the only slot is taken";
    holder.close();
    EXPECT_EQ(parse(waiting.receive_answer()).status, 200);
}

TEST_F(MediaServerTest, AStalledAnswerIsClosedAndFreesItsSlot) {
    start({.max_requests = 1, .idle_seconds = 1});
    const auto big = big_file(dir);
    const auto clip = write_file("clip.mp4", 100);
    Connection holder(port);
    holder.send(request(big));  // then never reads: the answer stalls
    Connection waiting(port);
    waiting.send(request(clip));
    EXPECT_EQ(parse(waiting.receive_answer()).status, 200);
    EXPECT_TRUE(holder.closed_by_server());
}

// Any local process may connect; what it sends before the token is checked
// must cost the server nothing but the head.
TEST_F(MediaServerTest, ARefusedRequestIsAnsweredFromItsHeadAndItsBodyNeverRead) {
    start();
    const std::string body(64 << 10, 'x');
    struct Case {
        std::string head;
        int status;
    };
    const Case cases[] = {
        {"POST /x HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2000000000\r\n\r\n", 403},
        {"POST " + token_path + "x.mp4 HTTP/1.1\r\nHost: " + host + "\r\nContent-Length: 2000000000\r\n\r\n", 405},
        {"GET " + token_path + "x.mp4 HTTP/1.1\r\nHost: elsewhere\r\nTransfer-Encoding: chunked\r\n\r\n", 403},
    };
    for (const auto& [head, status] : cases) {
        Connection connection(port);
        connection.send(head);
        connection.send_while_open(body);  // and never the rest
        EXPECT_EQ(parse(connection.receive_answer()).status, status) << head;
        EXPECT_TRUE(connection.closed_by_server()) << head;
    }
}

TEST_F(MediaServerTest, ConnectionsWithoutTheTokenNeverKeepPlaybackWaiting) {
    start({.max_requests = 1});
    const auto clip = write_file("clip.mp4", 1000);
    std::vector<std::unique_ptr<Connection>> others;
    for (int i = 0; i < 200; ++i) {
        others.push_back(std::make_unique<Connection>(port, false));
        if (i % 2 == 1) others.back()->send_while_open("GET /x HTTP/1.1\r\nX-Slow: 1\r\n");  // a head never finished
    }
    Connection valid(port);
    valid.send(request(clip, "Range: bytes=100-199\r\n"));
    const auto answer = parse(valid.receive_answer());
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.body.size(), 100u);
}

TEST_F(MediaServerTest, TheLongestWaitingHeadMakesRoomForANewConnection) {
    start({.max_waiting_heads = 4});
    const auto clip = write_file("clip.mp4", 100);
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < 10; ++i) idle.push_back(std::make_unique<Connection>(port));
    Connection valid(port);
    valid.send(request(clip));
    EXPECT_EQ(parse(valid.receive_answer()).status, 200);
    EXPECT_TRUE(idle.front()->closed_by_server());
}

// The time allowed runs from the start of the wait: a head that keeps
// arriving a line at a time is no more welcome than silence.
TEST_F(MediaServerTest, AHeadNotCompleteInTimeClosesItsConnection) {
    start({.head_wait = 300ms, .idle_seconds = 1});
    Connection silent(port), trickling(port);
    trickling.send("GET " + token_path + "x.mp4 HTTP/1.1\r\n");
    bool closed = false;
    for (const auto until = std::chrono::steady_clock::now() + kAnswerWait;
         !closed && std::chrono::steady_clock::now() < until;) {
        trickling.send_while_open("X-Slow: 1\r\n");
        closed = trickling.closed_by_server(100ms);
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(silent.closed_by_server());
}

// Work still under way on the file threads when the server goes must end
// there quietly, whatever else was queued behind it.
TEST_F(MediaServerTest, GoesWhileReadsAreUnderWay) {
    const auto big = big_file(dir);
    for (int round = 0; round < 40; ++round) {
        start({.max_requests = 4});
        std::vector<std::unique_ptr<Connection>> readers;
        for (int i = 0; i < 8; ++i) {
            readers.push_back(std::make_unique<Connection>(port));
            readers.back()->send(request(big));
        }
        EXPECT_FALSE(readers.front()->receive_some().empty());
        server.reset();
    }
}

}  // namespace
}  // namespace rk::shell

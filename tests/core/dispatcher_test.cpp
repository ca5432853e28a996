#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>

#include "fake_tools.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

// A probe command whose row reads one argument of every kind, so that the
// readers are exercised through the same machinery as the real table.
std::string probe(std::string text, std::optional<std::string> opt_text, bool flag, std::optional<bool> opt_flag,
                  std::int32_t small, std::int64_t large, double real, std::vector<std::string> list) {
    return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}", text, opt_text.value_or("none"), flag,
                       opt_flag ? (*opt_flag ? "true" : "false") : "none", small, large, format_json_double(real),
                       list.size());
}

constexpr CommandRow kProbe = command<&probe, Text<"text">, OptText<"optText">, Flag<"flag">, OptFlag<"optFlag">,
                                      Int32<"small">, Int64<"large">, Double<"real">, TextList<"list">>("probe");

std::string run_probe(const std::string& args_json) {
    test::RecordingHost host;
    const Json args = Json::parse(args_json);
    CommandReply answer;
    kProbe.handler(Call{args, kProbe.name, nullptr, host, [&](CommandReply reply) { answer = std::move(reply); }});
    return (answer.ok ? "OK " : "ERR ") + answer.body;
}

constexpr const char* kGood = R"("text":"t","flag":true,"small":1,"large":2,"real":3,"list":[])";

std::string with(const std::string& extra) {
    return "{" + std::string(kGood) + (extra.empty() ? "" : "," + extra) + "}";
}

TEST(ArgumentReaders, AcceptAndRefuseByKind) {
    struct Case {
        std::string args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {with(""), R"(OK "t|none|true|none|1|2|3.0|0")"},
        {with(R"("optText":null,"optFlag":false)"), R"(OK "t|none|true|false|1|2|3.0|0")"},
        {with(R"("optText":"x","id":"ignored")"), R"(OK "t|x|true|none|1|2|3.0|0")"},
        // Later keys override the earlier in the object, so each case replaces one member.
        {R"({"text":"t","flag":true,"small":-3,"large":2,"real":3,"list":[]})", R"(OK "t|none|true|none|-3|2|3.0|0")"},
        {R"({"text":"t","flag":true,"small":1,"large":2,"real":12.5,"list":["a","b"]})",
         R"(OK "t|none|true|none|1|2|12.5|2")"},
        {R"({"flag":true})", "ERR invalid args `text` for command `probe`: command probe missing required key text"},
        {R"({"text":null})", "ERR invalid args `text` for command `probe`: invalid type: null, expected a string"},
        {R"({"text":5})", "ERR invalid args `text` for command `probe`: invalid type: integer `5`, expected a string"},
        {R"({"text":"t","optText":5})",
         "ERR invalid args `optText` for command `probe`: invalid type: integer `5`, expected a string"},
        {R"({"text":"t","flag":"yes"})",
         "ERR invalid args `flag` for command `probe`: invalid type: string \"yes\", expected a boolean"},
        {R"({"text":"t","flag":true,"small":2.5})",
         "ERR invalid args `small` for command `probe`: invalid type: floating point `2.5`, expected i32"},
        {R"({"text":"t","flag":true,"small":"2"})",
         "ERR invalid args `small` for command `probe`: invalid type: string \"2\", expected i32"},
        {R"({"text":"t","flag":true,"small":2147483648})",
         "ERR invalid args `small` for command `probe`: invalid value: integer `2147483648`, expected i32"},
        {R"({"text":"t","flag":true,"small":-2147483649})",
         "ERR invalid args `small` for command `probe`: invalid value: integer `-2147483649`, expected i32"},
        {R"({"text":"t","flag":true,"small":1,"large":12.0})",
         "ERR invalid args `large` for command `probe`: invalid type: floating point `12.0`, expected i64"},
        {R"({"text":"t","flag":true,"small":1,"large":9223372036854775808})",
         "ERR invalid args `large` for command `probe`: invalid value: integer `9223372036854775808`, expected i64"},
        {R"({"text":"t","flag":true,"small":1,"large":1,"real":null})",
         "ERR invalid args `real` for command `probe`: invalid type: null, expected f64"},
        {R"({"text":"t","flag":true,"small":1,"large":1,"real":1,"list":"a"})",
         "ERR invalid args `list` for command `probe`: invalid type: string \"a\", expected a sequence"},
        {R"({"text":"t","flag":true,"small":1,"large":1,"real":1,"list":["a",1]})",
         "ERR invalid args `list` for command `probe`: invalid type: integer `1`, expected a string"},
        // Not an object: no members, so the first key is missing.
        {R"([1,2])", "ERR invalid args `text` for command `probe`: command probe missing required key text"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_probe(c.args), c.expected) << c.args;
}

TEST(ArgumentReaders, FirstWrongArgumentInRowOrderIsNamed) {
    EXPECT_EQ(run_probe(R"({"small":"x","text":1})"),
              "ERR invalid args `text` for command `probe`: invalid type: integer `1`, expected a string");
}

class Dispatcher : public test::LibraryFixture {};

TEST_F(Dispatcher, NamesMatchExactly) {
    for (const char* name : {"Take_startup_warnings", "take_startup_warnings ", "take_startup", ""})
        EXPECT_EQ(invoke(name), "ERR Command " + std::string(name) + " not found");
}

TEST_F(Dispatcher, StartupWarningsAreHandedOutOnce) {
    state->startup_warnings.lock()->push_back("first");
    EXPECT_EQ(invoke("take_startup_warnings", R"({"ignored":1})"), R"(OK ["first"])");
    EXPECT_EQ(invoke("take_startup_warnings"), "OK []");
}

TEST_F(Dispatcher, MissingStateIsRefused) {
    CommandReply answer;
    command_dispatcher(
        {"take_startup_warnings", Json::object()}, [&](CommandReply reply) { answer = std::move(reply); }, nullptr,
        host);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.body, "state not managed for field `state` on command `take_startup_warnings`");
}

// The test hooks exist only for a host that offers them (a window under
// --automation); anywhere else their names are unknown.
TEST_F(Dispatcher, AutomationRowsNeedAnAutomatedHost) {
    EXPECT_EQ(invoke("automation_synthesize_drop", R"({"paths":[],"x":0,"y":0})"),
              "ERR Command automation_synthesize_drop not found");

    struct Hooks final : AutomationHooks {
        void queue_dialog_answers(std::vector<DialogAnswer> answers) override { queued = std::move(answers); }
        void synthesize_drop(std::vector<std::string> paths, int x, int y, std::optional<unsigned> dwell_ms) override {
            dropped = paths.size() == 1 ? paths[0] + "@" + std::to_string(x) + "," + std::to_string(y) : "?";
            if (dwell_ms) dropped += " after " + std::to_string(*dwell_ms) + " ms";
        }
        void press_script_dialog_buttons(std::vector<std::string> labels) override { presses = std::move(labels); }
        std::vector<ShownScriptDialog> take_shown_script_dialogs() override {
            return {{"Reelkeep", "a\n\"b\"", {"キャンセル", "OK"}}};
        }
        std::vector<DialogAnswer> queued;
        std::string dropped;
        std::vector<std::string> presses;
    } hooks;
    host.hooks = &hooks;
    EXPECT_EQ(invoke("automation_synthesize_drop", R"({"paths":["/m/a.mp4"],"x":4,"y":-2})"), "OK null");
    EXPECT_EQ(hooks.dropped, "/m/a.mp4@4,-2");
    EXPECT_EQ(invoke("automation_synthesize_drop", R"({"paths":["/m/a.png"],"x":4,"y":2,"dwellMs":450})"), "OK null");
    EXPECT_EQ(hooks.dropped, "/m/a.png@4,2 after 450 ms");
    EXPECT_EQ(invoke("automation_synthesize_drop", R"({"paths":["/m/a.png"],"x":4,"y":2,"dwellMs":-5})"), "OK null");
    EXPECT_EQ(hooks.dropped, "/m/a.png@4,2 after 0 ms");
    EXPECT_EQ(invoke("automation_queue_dialog_answers", R"({"answers":["/m/a.mp4",null,["/m/b","/m/c"]]})"), "OK null");
    EXPECT_EQ(hooks.queued, (std::vector<DialogAnswer>{"/m/a.mp4", {}, std::vector<std::string>{"/m/b", "/m/c"}}));
    EXPECT_EQ(invoke("automation_queue_dialog_answers", R"({"answers":[5]})"),
              "ERR invalid args `answers` for command `automation_queue_dialog_answers`: invalid type: integer `5`, "
              "expected a path, a list of paths or null");
    EXPECT_EQ(invoke("automation_queue_dialog_answers", R"({"answers":[["/m/b",1]]})"),
              "ERR invalid args `answers` for command `automation_queue_dialog_answers`: invalid type: integer `1`, "
              "expected a string");
    EXPECT_EQ(invoke("automation_press_script_dialog_buttons", R"({"labels":["OK","キャンセル"]})"), "OK null");
    EXPECT_EQ(hooks.presses, (std::vector<std::string>{"OK", "キャンセル"}));
    EXPECT_EQ(invoke("automation_take_shown_script_dialogs"),
              R"(OK [{"title":"Reelkeep","message":"a\n\"b\"","buttons":["キャンセル","OK"]}])");
}

// A window's host: tasks run on threads of their own, and work for the main
// thread waits in a queue until the test (the main thread here) runs it.
class ThreadedHost final : public AppHost {
public:
    ~ThreadedHost() override {
        for (auto& worker : workers_) worker.join();
    }
    void emit(std::string_view, std::string) override {}
    LogSink& log() override { return console_; }
    void set_window_theme(std::string_view) override {}
    void run_task(std::function<void()> task) override { workers_.emplace_back(std::move(task)); }
    void run_on_main_thread(std::function<void()> work) override {
        const std::lock_guard guard(mutex_);
        main_work_.push_back(std::move(work));
        posted_.notify_one();
    }
    // Runs what workers posted to the main thread until `done` holds.
    void run_main_work_until(const std::function<bool()>& done) {
        while (!done()) {
            std::unique_lock guard(mutex_);
            if (!posted_.wait_for(guard, std::chrono::seconds(10), [&] { return !main_work_.empty(); })) return;
            auto work = std::move(main_work_.front());
            main_work_.pop_front();
            guard.unlock();
            work();
        }
    }

private:
    test::RecordedLog console_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> main_work_;
};

// A batch holding the library lock on a thread of its own until it is let
// go, or at the latest after ten seconds (when the caller waited for it).
class LibraryBatch {
public:
    explicit LibraryBatch(ProgramState& state)
        : thread_([this, &state] {
              auto library = state.db.lock();
              std::unique_lock guard(mutex_);
              holding_ = true;
              changed_.notify_all();
              held_too_long_ = !changed_.wait_for(guard, std::chrono::seconds(10), [&] { return let_go_; });
          }) {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [&] { return holding_; });
    }
    ~LibraryBatch() { let_go(); }
    // Whether it had to end on its own because the caller waited for it.
    bool let_go() {
        {
            const std::lock_guard guard(mutex_);
            let_go_ = true;
            changed_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
        return held_too_long_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool let_go_ = false;
    bool held_too_long_ = false;
    std::thread thread_;
};

// The answers to commands the test sent, each under its label, in the order
// they came from whichever thread answered.
class AnswerLog {
public:
    ReplyFn record(std::string label) {
        return [this, label = std::move(label)](CommandReply reply) {
            const std::lock_guard guard(mutex_);
            answers_.push_back(label + (reply.ok ? " " : " ERR ") + reply.body);
        };
    }
    std::size_t size() {
        const std::lock_guard guard(mutex_);
        return answers_.size();
    }
    std::vector<std::string> all() {
        const std::lock_guard guard(mutex_);
        return answers_;
    }
    void clear() {
        const std::lock_guard guard(mutex_);
        answers_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> answers_;
};

// While a batch holds the library, a main-mode command that needs it does not
// wait on the main thread: it is answered once the batch ends, and the
// main-mode commands behind it (even those needing no library) keep their
// order. Commands that never take the library still run at once when nothing
// waits before them.
TEST_F(Dispatcher, MainModeCommandsNeverWaitForTheLibraryOnTheMainThread) {
    seed(
        "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, last_position) "
        "VALUES ('v', 'v', 1, '', '/m/v.mp4', '', 4.5)");
    ThreadedHost window;
    AnswerLog answers;

    LibraryBatch batch(*state);
    command_dispatcher({"get_app_data_free_space", Json::object()}, answers.record("free space"), state.get(), window);
    ASSERT_EQ(answers.size(), 1U) << "a command beside the library is served at once";
    answers.clear();

    command_dispatcher({"get_video_position", {{"videoId", "v"}}}, answers.record("position"), state.get(), window);
    command_dispatcher({"path_exists", {{"path", "/"}}}, answers.record("exists"), state.get(), window);
    command_dispatcher({"update_video_position", {{"videoId", "v"}, {"position", 9.0}}}, answers.record("saved"),
                       state.get(), window);
    EXPECT_EQ(answers.size(), 0U) << "nothing is answered while the batch holds the library";
    EXPECT_FALSE(batch.let_go()) << "the main thread waited for the library";

    window.run_main_work_until([&] { return answers.size() == 3; });
    EXPECT_EQ(answers.all(), (std::vector<std::string>{"position 4.5", "exists true", "saved null"}));
    EXPECT_EQ(invoke("get_video_position", R"({"videoId":"v"})"), "OK 9.0");
}

// A command whose work outlasts a frame (here the probes of an item opened
// without a resolution) runs on a worker even while the library is free, and
// the main-mode commands behind it keep their order.
TEST_F(Dispatcher, ProbesRunOffTheMainThread) {
    seed(
        "INSERT INTO videos (id, title, duration, thumbnail_url, video_url, created_at, last_position) "
        "VALUES ('v', 'v', 0, '', '/m/v.mp4', '', 4.5)");
    test::FakeTools tools;
    // The probe waits for the test's "go", for five seconds at most.
    tools.answer("duration.sh",
                 R"(n=0; while [ ! -e "${0%/*}/go" ] && [ $n -lt 250 ]; do sleep 0.02; n=$((n+1)); done)");
    tools.answer("duration.out", "12\n");
    ThreadedHost window;
    AnswerLog answers;

    command_dispatcher({"refresh_video_metadata", {{"videoId", "v"}, {"ffmpegPath", tools.ffmpeg_path()}}},
                       answers.record("refreshed"), state.get(), window);
    command_dispatcher({"get_video_position", {{"videoId", "v"}}}, answers.record("position"), state.get(), window);
    EXPECT_EQ(answers.size(), 0U) << "the probe ran on the main thread";
    tools.answer("go", "");

    window.run_main_work_until([&] { return answers.size() == 2; });
    EXPECT_EQ(answers.all(), (std::vector<std::string>{R"(refreshed [12,""])", "position 4.5"}));
}

TEST(CommandTable, NamesAreUnique) {
    std::set<std::string_view> names;
    for (const auto& row : command_table()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

}  // namespace
}  // namespace rk

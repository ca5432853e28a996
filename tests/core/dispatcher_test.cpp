#include <gtest/gtest.h>

#include <fmt/format.h>

#include <set>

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

constexpr CommandRow kProbe =
    command<&probe, Text<"text">, OptText<"optText">, Flag<"flag">, OptFlag<"optFlag">, Int32<"small">,
            Int64<"large">, Double<"real">, TextList<"list">>("probe");

std::string run_probe(const std::string& args_json) {
    test::RecordingHost host;
    const Json args = Json::parse(args_json);
    CommandReply answer;
    kProbe.handler(Call{args, kProbe.name, nullptr, host, [&](CommandReply reply) { answer = std::move(reply); }});
    return (answer.ok ? "OK " : "ERR ") + answer.body;
}

constexpr const char* kGood = R"("text":"t","flag":true,"small":1,"large":2,"real":3,"list":[])";

std::string with(const std::string& extra) { return "{" + std::string(kGood) + (extra.empty() ? "" : "," + extra) + "}"; }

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
    command_dispatcher({"take_startup_warnings", Json::object()}, [&](CommandReply reply) { answer = std::move(reply); },
                       nullptr, host);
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
        std::vector<DialogAnswer> queued;
        std::string dropped;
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
}

TEST(CommandTable, NamesAreUnique) {
    std::set<std::string_view> names;
    for (const auto& row : command_table()) EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

}  // namespace
}  // namespace rk

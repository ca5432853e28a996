/*
 * Sends dialog_open and dialog_save through invoke and checks both directions of the exchange.
 * Arguments travel from JSON into a FileDialog that the fixture's host records in host.dialogs,
 * and the choice set in host.dialog_answer travels back as the JSON reply. Refused arguments must
 * end in an error with nothing recorded.
 */
#include <gtest/gtest.h>

#include "test_support.hpp"

namespace rk {
namespace {

class DialogCommands : public test::LibraryFixture {};

TEST_F(DialogCommands, ArgumentsBecomeTheDialog) {
    EXPECT_EQ(invoke("dialog_open", R"({"title":"T","multiple":true,"directory":false,"defaultPath":"/m",
                                        "filters":[{"name":"Media","extensions":["mp4","MKV"]}]})"),
              "OK null");
    EXPECT_EQ(invoke("dialog_open", "{}"), "OK null");
    // Both flags are sent as true so that the checks on `save` prove they are overridden, not
    // merely left at a default of false.
    EXPECT_EQ(invoke("dialog_save", R"({"title":"S","defaultPath":"tags.csv","multiple":true,"directory":true})"),
              "OK null");
    // An ASSERT, because the references below index the vector and must not run past its end.
    ASSERT_EQ(host.dialogs.size(), 3u);
    const FileDialog& open = host.dialogs[0];
    EXPECT_FALSE(open.saving);
    EXPECT_EQ(open.title, "T");
    EXPECT_TRUE(open.multiple);
    EXPECT_FALSE(open.directory);
    EXPECT_EQ(open.default_path, "/m");
    ASSERT_EQ(open.filters.size(), 1u);
    EXPECT_EQ(open.filters[0].name, "Media");
    EXPECT_EQ(open.filters[0].extensions, (std::vector<std::string>{"mp4", "MKV"}));
    const FileDialog& bare = host.dialogs[1];
    EXPECT_TRUE(!bare.title && !bare.multiple && !bare.directory && bare.filters.empty() && !bare.default_path);
    // Saving chooses one file, never a folder.
    const FileDialog& save = host.dialogs[2];
    EXPECT_TRUE(save.saving && !save.multiple && !save.directory);
    EXPECT_EQ(save.default_path, "tags.csv");
}

TEST_F(DialogCommands, AnswerTheChoiceOrNull) {
    // The reply's shape follows the answer: no choice gives null, one path a JSON string with its
    // quotes escaped, several paths an array.
    const std::pair<DialogAnswer, const char*> cases[] = {
        {DialogAnswer{}, "OK null"},
        {DialogAnswer{"/m/a \"b\".mp4"}, R"(OK "/m/a \"b\".mp4")"},
        {DialogAnswer{std::vector<std::string>{"/m/a", "/m/b"}}, R"(OK ["/m/a","/m/b"])"},
    };
    for (const auto& [choice, expected] : cases) {
        host.dialog_answer = choice;
        EXPECT_EQ(invoke("dialog_open", R"({"multiple":true})"), expected);
        EXPECT_EQ(invoke("dialog_save"), expected);
    }
}

TEST_F(DialogCommands, WrongArgumentsAreRefusedBeforeAnyDialogOpens) {
    // The three filter cases fail at growing depth: no list, an entry without extensions, an
    // extension that is no string. The message still names the top-level key `filters`.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"filters":"video"})",
         "invalid args `filters` for command `dialog_open`: invalid type: string \"video\", expected a sequence of "
         "{name, extensions}"},
        {R"({"filters":[{"name":"Media"}]})",
         "invalid args `filters` for command `dialog_open`: invalid type: map, expected a sequence of {name, "
         "extensions}"},
        {R"({"filters":[{"name":"Media","extensions":[4]}]})",
         "invalid args `filters` for command `dialog_open`: invalid type: integer `4`, expected a string"},
        {R"({"multiple":"yes"})",
         "invalid args `multiple` for command `dialog_open`: invalid type: string \"yes\", expected a boolean"},
        {R"({"defaultPath":5})",
         "invalid args `defaultPath` for command `dialog_open`: invalid type: integer `5`, expected a string"},
    };
    for (const auto& [args, refusal] : cases) EXPECT_EQ(invoke("dialog_open", args), std::string("ERR ") + refusal);
    EXPECT_EQ(invoke("dialog_save", R"({"defaultPath":5})"),
              "ERR invalid args `defaultPath` for command `dialog_save`: invalid type: integer `5`, expected a string");
    // Covers all six refused calls above, five for opening and one for saving.
    EXPECT_TRUE(host.dialogs.empty());
}

}  // namespace
}  // namespace rk

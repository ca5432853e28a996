// ui/src/lib/command-names.json is the command table and the events as
// `rk-invoke --list` prints them. The page's own test holds its declaration
// against that file, so neither side can gain a command the other lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/dispatcher.hpp"

namespace rk {
namespace {

TEST(CommandNames, ThePageReadsTheTableAsItIs) {
    std::ifstream file(RK_SOURCE_DIR "/ui/src/lib/command-names.json");
    ASSERT_TRUE(file.good());
    std::stringstream copy;
    copy << file.rdbuf();
    EXPECT_EQ(copy.str(), command_listing())
        << "The command table or the events changed: write the page's copy again with\n"
           "  build/rk-invoke --list > ui/src/lib/command-names.json\n"
           "and declare the change in ui/src/lib/commands.ts.";
}

}  // namespace
}  // namespace rk

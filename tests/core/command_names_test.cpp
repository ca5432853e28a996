// The page reads two of the core's tables from copies that rk-invoke prints:
// ui/src/lib/command-names.json, the command table and the events, and
// ui/src/lib/video-fields.json, the video record's fields as the compact
// listing carries them. The page's own tests hold its declarations against
// those files, so neither side can gain a command or a field the other lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "commands/dispatcher.hpp"
#include "core/video_fields.hpp"

namespace rk {
namespace {

std::string page_copy(const std::string& name) {
    std::ifstream file(RK_SOURCE_DIR "/ui/src/lib/" + name);
    EXPECT_TRUE(file.good()) << name;
    std::stringstream copy;
    copy << file.rdbuf();
    return copy.str();
}

TEST(CommandNames, ThePageReadsTheTableAsItIs) {
    EXPECT_EQ(page_copy("command-names.json"), command_listing())
        << "The command table or the events changed: write the page's copy again with\n"
           "  build/rk-invoke --list > ui/src/lib/command-names.json\n"
           "and declare the change in ui/src/lib/commands.ts.";
}

TEST(VideoFields, ThePageReadsTheTableAsItIs) {
    EXPECT_EQ(page_copy("video-fields.json"), video_fields_listing())
        << "The video record's fields changed: write the page's copy again with\n"
           "  build/rk-invoke --video-fields > ui/src/lib/video-fields.json\n"
           "and change the record in ui/src/lib/records.ts to match.";
}

}  // namespace
}  // namespace rk

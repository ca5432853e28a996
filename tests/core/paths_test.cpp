#include <gtest/gtest.h>

#include <fstream>

#include "commands/args.hpp"
#include "core/paths.hpp"

namespace rk {
namespace {

// The page keys its folders by the same rule, from the same table of cases.
TEST(FolderKey, SharedCasesOfCoreAndPage) {
    std::ifstream file(RK_SOURCE_DIR "/ui/src/lib/folder-key.cases.json");
    ASSERT_TRUE(file.good());
    const Json cases = Json::parse(file);
    ASSERT_FALSE(cases.empty());
    for (const Json& c : cases)
        EXPECT_EQ(folder_of_file(c["path"].get<std::string>()), c["folder"].get<std::string>()) << c["path"];
}

}  // namespace
}  // namespace rk

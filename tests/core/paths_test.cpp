#include <gtest/gtest.h>

#include <fstream>

#include "commands/args.hpp"
#include "core/paths.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

TEST(CreateFolders, FailsAsMkdirDoes) {
    test::TempDir dir;
    std::ofstream(dir.path() / "file") << "in the way";
    fs::create_directories(dir.path() / "present");
    struct Case {
        fs::path folder;
        int error;
    };
    const Case cases[] = {
        {dir.path() / "a" / "b" / "c", 0},         // missing parents are made
        {dir.path() / "present", 0},               // an existing folder is no error
        {dir.path() / "file", EEXIST},             // a file at the folder's place
        {dir.path() / "file" / "inner", ENOTDIR},  // a file at a parent's place
    };
    for (const auto& c : cases) {
        EXPECT_EQ(create_folders(c.folder).value(), c.error) << c.folder;
        EXPECT_EQ(fs::is_directory(c.folder), c.error == 0) << c.folder;
    }
}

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

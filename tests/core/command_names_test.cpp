// The page declares every command it sends (ui/src/lib/command-names.json);
// each row of the C++ table must match that declaration, name and keys.
#include <gtest/gtest.h>

#include <fstream>

#include "commands/dispatcher.hpp"

namespace rk {
namespace {

TEST(CommandNames, TableMatchesThePageDeclaration) {
    std::ifstream file(RK_SOURCE_DIR "/ui/src/lib/command-names.json");
    ASSERT_TRUE(file.good());
    const Json declared = Json::parse(file);
    std::map<std::string, std::vector<std::string>> page;
    for (const auto& entry : declared) page[entry["name"]] = entry["keys"].get<std::vector<std::string>>();
    for (const auto& row : command_table()) {
        auto it = page.find(std::string(row.name));
        ASSERT_NE(it, page.end()) << row.name << " is not declared by the page";
        const auto keys = row.keys();
        EXPECT_EQ(it->second, std::vector<std::string>(keys.begin(), keys.end())) << row.name;
    }
}

}  // namespace
}  // namespace rk

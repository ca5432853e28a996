// get_licenses_text answers the notices written at build time, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_support.hpp"

namespace rk {
namespace {

using test::LibraryFixture;

class LicensesText : public LibraryFixture {};

TEST_F(LicensesText, AnswersTheBuiltNoticesFileUnchanged) {
    std::ifstream file(RK_NOTICES_PATH, std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream built;
    built << file.rdbuf();

    const Json answer = invoke_ok("get_licenses_text");
    ASSERT_TRUE(answer.is_string());
    const auto text = answer.get<std::string>();
    EXPECT_EQ(text, built.str());
    // Product name first (no byte-order mark), LF line ends only.
    EXPECT_TRUE(text.starts_with("Reelkeep\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // Arguments are not read: extra keys change nothing.
    EXPECT_EQ(invoke_ok("get_licenses_text", R"({"unused":1})"), answer);
}

}  // namespace
}  // namespace rk

// The core's console lines reach the console of the process that hosts it:
// rk-invoke, like the app, prints them on standard output ahead of its answer.
#include <gtest/gtest.h>

#include "child_invoke.hpp"
#include "test_support.hpp"

namespace rk {
namespace {

TEST(Console, RkInvokePrintsTheCoresLinesAheadOfItsAnswer) {
    test::TempDir dir;
    const auto run = test::run_invoke(dir.path(), "get_videos", "{}");
    EXPECT_EQ(run.output, "Backend: Found 0 videos in database\nOK []");
}

}  // namespace
}  // namespace rk

// The bounded pool's children: side by side, each job's children keep to a
// share of the processors of their own; alone, or once the job is over, they
// may use every one.
#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <set>
#include <string>
#include <vector>

#include "core/bounded_pool.hpp"
#include "platform/platform.hpp"
#include "platform/process.hpp"

namespace rk {
namespace {

// The processors a child started now may run on, as the system lists them
// ("0-7", "3").
std::string child_processors() {
    auto run = platform::run_process("/bin/sh", {"-c", "sed -n 's/^Cpus_allowed_list:\\s*//p' /proc/self/status"},
                                     std::chrono::seconds(10));
    EXPECT_TRUE(run && run->succeeded());
    return run ? run->out : "";
}

TEST(BoundedPool, ChildrenOfJobsSideBySideEachKeepToTheirOwnShare) {
    const unsigned slots = tool_run_slots();
    if (slots < 2) GTEST_SKIP() << "one processor: nothing to share";
    const std::string all = child_processors();
    {
        BoundedPool pool(slots, slots);
        std::latch all_running(slots);
        std::vector<std::future<std::string>> seen;
        for (unsigned i = 0; i < slots; ++i)
            seen.push_back(pool.submit([&] {
                all_running.arrive_and_wait();
                return child_processors();
            }));
        std::set<std::string> shares;
        for (auto& share : seen) shares.insert(share.get());
        EXPECT_EQ(shares.size(), slots);  // one processor each, none shared
        EXPECT_FALSE(shares.contains(all));
    }
    // A lone job's children, and children started later by threads that ran
    // the jobs above, use every processor.
    BoundedPool lone(slots, 1);
    EXPECT_EQ(lone.submit(child_processors).get(), all);
}

}  // namespace
}  // namespace rk

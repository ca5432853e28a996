#include "core/bounded_pool.hpp"

#include <glib.h>

#include <algorithm>

namespace rk {

namespace {

using Job = std::function<void()>;

void run_job(gpointer job, gpointer) {
    (*static_cast<Job*>(job))();
    delete static_cast<Job*>(job);
}

void drop_job(gpointer job) { delete static_cast<Job*>(job); }

}  // namespace

unsigned tool_run_slots() { return static_cast<unsigned>(std::max(1, static_cast<int>(g_get_num_processors()))); }

BoundedPool::BoundedPool(unsigned threads)
    : pool_(g_thread_pool_new_full(run_job, nullptr, drop_job, static_cast<int>(std::max(1u, threads)), FALSE,
                                   nullptr)) {}

BoundedPool::~BoundedPool() { g_thread_pool_free(pool_, TRUE, TRUE); }

void BoundedPool::push(std::function<void()> job) { g_thread_pool_push(pool_, new Job(std::move(job)), nullptr); }

}  // namespace rk

#include "printing/taskpool.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace Printing::Pdf;

namespace {

// Each job's result comes back through its own future, whichever job ends
// first; a job may wait for one given before it (with one thread too); the
// jobs still queued when the pool ends are run, not dropped.
TEST(TaskPool, ResultsWaitsAndQueuedJobsAtTheEnd)
{
    for (const int threads : {1, 2, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<int> ran{0};
        std::vector<std::future<int>> results;
        {
            TaskPool pool(threads);
            std::shared_future<int> slow = pool.run([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 1000;
            });
            for (int i = 0; i < 50; ++i)
                results.push_back(pool.run([i, slow] { return i % 7 == 0 ? slow.get() + i : i * i; }));
            for (int i = 0; i < 100; ++i)
                pool.run([&ran] {
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                    ++ran;
                });
        }
        EXPECT_EQ(ran.load(), 100);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(results[size_t(i)].get(), i % 7 == 0 ? 1000 + i : i * i) << i;
    }
}

// A job given while every thread has a long job of its own gets a thread of
// its own at once, not when one of them ends.
TEST(TaskPool, AJobGivenWhileAllThreadsAreBusyStartsAtOnce)
{
    TaskPool pool(4);
    std::promise<void> started, release;
    const std::shared_future<void> released = release.get_future().share();
    std::future<bool> longJob = pool.run([&started, released] {
        started.set_value();
        return released.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    started.get_future().wait();
    std::future<void> shortJob = pool.run([&release] { release.set_value(); });
    EXPECT_TRUE(longJob.get()); // the short job ran while the long one held its thread
    shortJob.get();
}

} // namespace

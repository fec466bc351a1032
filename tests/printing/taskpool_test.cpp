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

} // namespace

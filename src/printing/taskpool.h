#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// A few threads for the work of one document that needs no Qt object of the
// calling thread (compressing, stroking outlines, subsetting fonts). Jobs
// start in the order given; their results come back through futures, which
// the caller reads in an order of its own, so that what it writes does not
// depend on which job ends first. A job may wait for the result of a job
// given before it, never for one given after it. Threads are started as
// jobs need them; destroying the pool runs the jobs still queued and joins
// the threads.
namespace Printing::Pdf {

class TaskPool
{
public:
    // maxThreads 0: as many as the machine has cores, at most six.
    explicit TaskPool(int maxThreads = 0);
    ~TaskPool();
    TaskPool(const TaskPool &) = delete;
    TaskPool &operator=(const TaskPool &) = delete;

    template <typename F> std::future<std::invoke_result_t<F>> run(F &&job)
    {
        using Result = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<Result()>>(std::forward<F>(job));
        std::future<Result> result = task->get_future();
        post([task] { (*task)(); });
        return result;
    }

private:
    void post(std::function<void()> job);
    void startThread(); // with the lock held
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    int m_maxThreads = 1;
    int m_idle = 0;     // threads waiting for a job
    int m_starting = 0; // threads made that have not begun to wait
    bool m_stop = false;
};

} // namespace Printing::Pdf

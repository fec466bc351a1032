#include "printing/taskpool.h"

#include <algorithm>

namespace Printing::Pdf {

TaskPool::TaskPool(int maxThreads)
{
    const int cores = int(std::thread::hardware_concurrency());
    m_maxThreads = maxThreads > 0 ? maxThreads : std::clamp(cores, 1, 6);
}

TaskPool::~TaskPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_threads)
        t.join();
}

void TaskPool::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // A new thread only when every thread has a job already.
        if (m_idle < int(m_jobs.size()) && int(m_threads.size()) < m_maxThreads)
            m_threads.emplace_back([this] { work(); });
    }
    m_wake.notify_one();
}

void TaskPool::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        --m_idle;
        if (m_jobs.empty())
            return; // stopped, and nothing left to do
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace Printing::Pdf

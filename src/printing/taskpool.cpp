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
        // A thread more when the job finds none free and none on its way;
        // the threads start the further ones the queue needs (see work()),
        // so that the caller seldom waits for threads to be made.
        if (m_jobs.size() > size_t(m_idle + m_starting) && m_starting == 0 && int(m_threads.size()) < m_maxThreads)
            startThread();
    }
    m_wake.notify_one();
}

void TaskPool::startThread()
{
    ++m_starting;
    m_threads.emplace_back([this] { work(); });
}

void TaskPool::work()
{
    std::unique_lock lock(m_mutex);
    --m_starting;
    for (;;) {
        ++m_idle;
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        --m_idle;
        if (m_jobs.empty())
            return; // stopped, and nothing left to do
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // More jobs waiting than threads to take them: one more thread.
        if (!m_stop && m_jobs.size() > size_t(m_idle + m_starting) && int(m_threads.size()) < m_maxThreads)
            startThread();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace Printing::Pdf

// The one way to run work on a worker thread: work that needs no widget (opening a database, reading
// rows, decoding or encoding a picture). The worker touches no widget, fiber, App or setting; a
// database connection is used by one thread at a time and handed over through the result. The
// worker is joined before its result is handed back, and at the latest when the task goes.
#pragma once

#include <future>
#include <thread>
#include <utility>

template <class T>
class BackgroundTask {
public:
    // No work: not valid.
    BackgroundTask() = default;
    // Starts `work` on a worker thread of its own.
    template <class F>
    explicit BackgroundTask(F&& work) {
        std::packaged_task<T()> task(std::forward<F>(work));
        m_result = task.get_future();
        m_worker = std::thread(std::move(task));
    }
    BackgroundTask(BackgroundTask&&) noexcept = default;
    BackgroundTask& operator=(BackgroundTask&& other) noexcept {
        if (this != &other) {
            join();
            m_worker = std::move(other.m_worker);
            m_result = std::move(other.m_result);
        }
        return *this;
    }
    ~BackgroundTask() { join(); }

    // Whether there is a result still to take.
    bool valid() const { return m_result.valid(); }
    // Waits for the work to end and hands over its result (or rethrows what it threw); once.
    T get() {
        join();
        return m_result.get();
    }

private:
    void join() {
        if (m_worker.joinable())
            m_worker.join();
    }
    std::thread m_worker;
    std::future<T> m_result;
};

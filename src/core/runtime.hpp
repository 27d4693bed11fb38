#pragma once
// The asynchronous runtime: a pool of worker threads for command tasks (which
// may wait on the network) and a separate pool for blocking jobs (file copies,
// decoding, child processes), so a task that awaits a blocking job can never
// starve the pool it runs on. Both pools grow on demand up to a cap.

#include <fmt/format.h>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/panic.hpp"
#include "core/result.hpp"

namespace lumarro {

class ThreadPool {
public:
    ThreadPool(std::string name, size_t max_threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues a job. A job must not throw; callers wrap their work.
    void post(std::function<void()> job);

    size_t threads() const;

private:
    void worker(size_t index);

    std::string name_;
    size_t max_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

// The process-wide pools.
ThreadPool& task_pool();
ThreadPool& blocking_pool();

// The message of a failed job as the runtime quotes it.
std::string json_quote_for_panic(std::string_view what);

// Runs f on the blocking pool and waits for it. f returns Result<T>. A job
// that throws is logged as a panic and answered "background task failed: {}"
// with a description of the failure.
template <class F>
auto run_blocking(F&& f) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    blocking_pool().post([promise, fn = std::forward<F>(f)]() mutable {
        try {
            promise->set_value(fn());
        } catch (...) {
            std::string what = report_panic(std::current_exception(), "blocking");
            promise->set_value(R(std::unexpect, fmt::format("background task failed: task panicked with message {}",
                                                            json_quote_for_panic(what))));
        }
    });
    return future.get();
}

}  // namespace lumarro

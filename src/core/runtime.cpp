/*
 * Runs queued jobs on named worker threads that are started on demand and then kept. Posting and
 * the workers share the queue, the idle count and the stop flag under one mutex.
 */
#include "core/runtime.hpp"

#include <pthread.h>

#include "core/quote.hpp"

namespace lumarro {

ThreadPool::ThreadPool(std::string name, size_t max_threads) : name_(std::move(name)), max_(max_threads) {}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_)
        if (t.joinable()) t.join();
}

void ThreadPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_);
        queue_.push_back(std::move(job));
        // An idle worker counts as idle until it wakes, so the queue length matters: with one idle
        // worker, a first job starts no thread, but a second posted before it wakes does (1 < 2).
        if (idle_ < queue_.size() && threads_.size() < max_) {
            size_t index = threads_.size();
            threads_.emplace_back([this, index] { worker(index); });
        }
    }
    cv_.notify_one();
}

size_t ThreadPool::threads() const {
    std::lock_guard lock(m_);
    return threads_.size();
}

void ThreadPool::worker(size_t index) {
    // Linux allows 15 characters in a thread name and refuses longer ones.
    std::string tname = fmt::format("{}-{}", name_, index).substr(0, 15);
    pthread_setname_np(pthread_self(), tname.c_str());
    std::unique_lock lock(m_);
    for (;;) {
        ++idle_;
        cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        --idle_;
        // Jobs still queued at shutdown are run before the worker leaves.
        if (queue_.empty()) return;  // stopping
        auto job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

ThreadPool& task_pool() {
    // Leaked on purpose: detached tasks may still run while the process exits.
    static ThreadPool* pool = new ThreadPool("task", 64);
    return *pool;
}

ThreadPool& blocking_pool() {
    static ThreadPool* pool = new ThreadPool("blocking", 128);
    return *pool;
}

std::string json_quote_for_panic(std::string_view what) { return debug_quote(what); }

}  // namespace lumarro

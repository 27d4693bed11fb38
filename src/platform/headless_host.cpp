/*
 * Keeps events and grants in memory under one mutex, and lets one thread block until another
 * reports an exit code. Readers get copies of the lists, so they can walk them while other threads
 * append. The grant calls only append, without looking at the path or dropping duplicates.
 */
#include "platform/headless_host.hpp"

namespace lumarro::platform {

void HeadlessHost::emit(std::string_view event, const json::Out& payload) {
    std::function<void(const Event&)> listener;
    Event e{std::string(event), payload};
    {
        std::lock_guard lock(m_);
        events_.push_back(e);
        listener = listener_;
    }
    // Runs after the lock is released, so the listener may itself call events() or on_event();
    // std::mutex is not recursive.
    if (listener) listener(e);
}

Status HeadlessHost::grant_dir(const std::filesystem::path& dir, bool recursive) {
    std::lock_guard lock(m_);
    grants_.push_back({dir, recursive ? Grant::Recursive : Grant::OneLevel});
    return {};
}

Status HeadlessHost::grant_file(const std::filesystem::path& file) {
    std::lock_guard lock(m_);
    grants_.push_back({file, Grant::File});
    return {};
}

void HeadlessHost::exit(int code) {
    {
        std::lock_guard lock(m_);
        exited_ = true;
        code_ = code;
    }
    cv_.notify_all();
}

void HeadlessHost::on_event(std::function<void(const Event&)> listener) {
    std::lock_guard lock(m_);
    listener_ = std::move(listener);
}

std::vector<HeadlessHost::Event> HeadlessHost::events() const {
    std::lock_guard lock(m_);
    return events_;
}

std::vector<HeadlessHost::Grant> HeadlessHost::grants() const {
    std::lock_guard lock(m_);
    return grants_;
}

int HeadlessHost::wait_for_exit() {
    std::unique_lock lock(m_);
    // The flag is tested before sleeping, so an exit() that came first is not missed.
    cv_.wait(lock, [&] { return exited_; });
    return code_;
}

}  // namespace lumarro::platform

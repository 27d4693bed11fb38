/*
 * Keeps the set of cancelled job tags and wakes jobs that wait for one. Tags and the wake-up
 * counter have a mutex each, and no method holds both at once. The free functions forward to one
 * shared registry.
 */
#include "providers/cancel.hpp"

namespace lumarro {

void CancelRegistry::cancel(std::string_view tag) {
    if (tag.empty()) return;
    {
        std::lock_guard lock(m_);
        tags_.emplace(tag);
    }
    {
        // The tag is stored before the counter moves, so a waiter that sees the new generation
        // also finds the tag.
        std::lock_guard lock(notice_m_);
        ++generation_;
    }
    notice_.notify_all();
}

bool CancelRegistry::is_cancelled(std::string_view tag) const {
    std::lock_guard lock(m_);
    if (tags_.contains(tag)) return true;
    // For "a/b/c" this tests "a", then "a/b"; cancelling "a" does not touch "ab/c".
    for (size_t p = tag.find('/'); p != std::string_view::npos; p = tag.find('/', p + 1))
        if (tags_.contains(tag.substr(0, p))) return true;
    return false;
}

bool CancelRegistry::wait_cancelled(std::string_view tag, std::stop_token stop) const {
    for (;;) {
        uint64_t seen;
        {
            std::lock_guard lock(notice_m_);
            seen = generation_;
        }
        if (is_cancelled(tag)) return true;
        std::unique_lock lock(notice_m_);
        if (!notice_.wait(lock, stop, [&] { return generation_ != seen; })) return false;
    }
}

size_t CancelRegistry::size() const {
    std::lock_guard lock(m_);
    return tags_.size();
}

CancelRegistry& cancel_registry() {
    static CancelRegistry* registry = new CancelRegistry();  // lives until the process ends
    return *registry;
}

bool is_cancelled(std::string_view tag) { return cancel_registry().is_cancelled(tag); }

bool wait_cancelled(std::string_view tag, std::stop_token stop) {
    return cancel_registry().wait_cancelled(tag, std::move(stop));
}

}  // namespace lumarro

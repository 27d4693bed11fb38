#pragma once
// The managed render state, one per run: a cancel flag and the ffmpeg
// processes of a running render (several run at once while scenes are drawn
// side by side).

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/process.hpp"

namespace lumarro {

struct RenderState {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::vector<std::shared_ptr<platform::Terminable>> children;  // guarded by lock

    bool running() {
        std::lock_guard g(lock);
        return !children.empty();
    }
    void add_child(std::shared_ptr<platform::Terminable> child) {
        std::lock_guard g(lock);
        children.push_back(std::move(child));
    }
    void remove_child(const std::shared_ptr<platform::Terminable>& child) {
        std::lock_guard g(lock);
        std::erase(children, child);
    }
    // Stops every process of the render.
    void terminate_children() {
        std::vector<std::shared_ptr<platform::Terminable>> taken;
        {
            std::lock_guard g(lock);
            taken.swap(children);
        }
        for (auto& c : taken) c->terminate();
    }
};

}  // namespace lumarro

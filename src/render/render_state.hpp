#pragma once
// The managed render state, one per run: a cancel flag and the slot holding
// the ffmpeg process of a running render.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/process.hpp"

namespace lumarro {

struct RenderState {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::shared_ptr<platform::Terminable> child;  // guarded by lock

    bool running() {
        std::lock_guard g(lock);
        return child != nullptr;
    }
};

}  // namespace lumarro

#pragma once
// The managed render state, one per run: a cancel flag and the slot holding
// the ffmpeg process of a running render.

#include <atomic>
#include <memory>
#include <mutex>

namespace lumarro {

// A child process that can be stopped (with its process group).
class Terminable {
public:
    virtual ~Terminable() = default;
    virtual void terminate() = 0;
};

struct RenderState {
    std::atomic<bool> cancel{false};
    std::mutex lock;
    std::shared_ptr<Terminable> child;  // guarded by lock

    bool running() {
        std::lock_guard g(lock);
        return child != nullptr;
    }
};

}  // namespace lumarro

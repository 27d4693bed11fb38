/*
 * Turns the result of an encoder check into JSON and keeps the latest decision in one process-wide
 * slot. The cache functions share a single mutex and hold it for their whole body, so a reader
 * gets a complete decision or nothing. Poisoning is a plain flag beside the value: while it is
 * set, reads answer nothing and stores are dropped, until a reset clears both.
 */
#include "encoders/status.hpp"

#include <mutex>

namespace lumarro::gpu {

namespace {

struct Cache {
    std::mutex m;
    bool poisoned = false;                 // guarded by m
    std::optional<EncoderDecision> value;  // guarded by m
};

// Built on first use, so a caller running during static initialisation still finds a ready mutex;
// the language makes that first construction thread-safe.
Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

json::Out to_json(const GpuStatus& s) {
    json::Out o = json::Out::object();
    json::Out gpus = json::Out::array();
    for (const auto& g : s.gpus) {
        json::Out e = json::Out::object();
        e["vendor"] = g.vendor;
        e["name"] = g.name;
        gpus.push_back(std::move(e));
    }
    o["gpus"] = std::move(gpus);
    o["preference"] = s.preference;
    o["encoder"] = s.encoder;
    o["codec"] = s.codec;
    o["label"] = s.label;
    o["hardware"] = s.hardware;
    json::Out tested = json::Out::array();
    for (const auto& t : s.tested) {
        json::Out e = json::Out::object();
        e["id"] = t.id;
        e["label"] = t.label;
        e["ok"] = t.ok;
        tested.push_back(std::move(e));
    }
    o["tested"] = std::move(tested);
    // An absent note is written as null, so the key is there either way.
    o["note"] = s.note ? json::Out(*s.note) : json::Out(nullptr);
    json::Out options = json::Out::array();
    for (const auto& opt : s.options) {
        json::Out e = json::Out::object();
        e["id"] = opt.id;
        e["label"] = opt.label;
        options.push_back(std::move(e));
    }
    o["options"] = std::move(options);
    if (s.benchmark) {
        json::Out b = json::Out::object();
        b["hardwareLabel"] = s.benchmark->hardware_label;
        b["hardwareMs"] = s.benchmark->hardware_ms;
        b["cpuMs"] = s.benchmark->cpu_ms ? json::Out(*s.benchmark->cpu_ms) : json::Out(nullptr);
        o["benchmark"] = std::move(b);
    } else {
        o["benchmark"] = nullptr;
    }
    return o;
}

std::optional<EncoderDecision> encoder_status_cached() {
    std::lock_guard g(cache().m);
    if (cache().poisoned) return std::nullopt;
    // The copy is made before the lock is released, so another thread's store cannot change it
    // under the caller.
    return cache().value;
}

void encoder_status_store(std::optional<EncoderDecision> decision) {
    std::lock_guard g(cache().m);
    if (cache().poisoned) return;
    cache().value = std::move(decision);
}

void encoder_status_poison() {
    std::lock_guard g(cache().m);
    cache().poisoned = true;
}

void encoder_status_reset() {
    std::lock_guard g(cache().m);
    cache().poisoned = false;
    cache().value.reset();
}

}  // namespace lumarro::gpu

/*
 * Answers with the state of the video encoder choice, after checking it or after changing the
 * preference. Both handlers describe the machine from the host first, then choose inside
 * run_blocking.
 */
#include "commands/gpu.hpp"

#include "core/runtime.hpp"
#include "encoders/choice.hpp"

namespace lumarro::commands {

Result<json::Out> gpu_status(CommandContext& c) {
    const bool refresh = LUM_TRY(c.arg<bool>("refresh"));
    auto machine = gpu::system_encoder_machine(c.host());
    auto choice =
        LUM_TRY(run_blocking([&]() -> Result<gpu::EncoderChoice> { return gpu::choose_encoder(machine, refresh); }));
    // Only the status part of the choice goes to the page.
    return gpu::to_json(choice.status);
}

Result<json::Out> gpu_set_preference(CommandContext& c) {
    const std::string preference = LUM_TRY(c.arg<std::string>("preference"));
    auto machine = gpu::system_encoder_machine(c.host());
    // Setting a preference yields a choice too, so the page needs no separate status call
    // afterwards.
    auto choice = LUM_TRY(run_blocking([&] { return gpu::set_gpu_preference(machine, preference); }));
    return gpu::to_json(choice.status);
}

}  // namespace lumarro::commands

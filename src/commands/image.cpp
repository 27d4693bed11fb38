/*
 * Makes one picture for a request, previews the prompt such a request would use, and lists a
 * provider's picture models.
 */
#include "commands/image.hpp"

#include "providers/images/generate.hpp"
#include "providers/images/models.hpp"
#include "providers/ollama.hpp"

namespace lumarro::commands {

Result<json::Out> image_generate(CommandContext& c) {
    auto req = LUM_TRY(c.arg<images::ImageGenRequest>("req"));
    // Both callbacks refer to the context, so they are valid only while this call runs. The first
    // lets the work stop early; the second settles whether a finished picture may still replace an
    // older one.
    StoreCancel cancel{[&c] { return c.cancelled(); }, [&c] { return c.commit(); }};
    return to_json(LUM_TRY(images::generate_picture(req, std::move(cancel))));
}

Result<json::Out> image_list_models(CommandContext& c) {
    auto provider = LUM_TRY(c.arg<std::string>("provider"));
    // A provider with a catalogue is answered from it at once; its setting is read only when the
    // models have to be listed.
    if (auto list = images::image_model_catalogue(provider)) return providers::model_options_value(*list);
    std::string setting = LUM_TRY(images::provider_setting(provider));
    return providers::model_options_value(LUM_TRY(images::list_image_models(provider, setting)));
}

Result<json::Out> image_prompt_preview(CommandContext& c) {
    auto req = LUM_TRY(c.arg<images::ImageGenRequest>("req"));
    return json::Out(images::preview_prompt(req));
}

}  // namespace lumarro::commands

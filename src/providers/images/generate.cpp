/*
 * Settles everything a picture request depends on, in an order where each step feeds the next. The
 * setting comes first because listing models needs it, and the model then decides how many
 * reference pictures are kept. That one kept list supplies both the labels in the prompt and the
 * files that are prepared, so the two stay in the same order. generate_picture runs the chain
 * through to storage and stops at the first failure, while preview_prompt uses the same helpers,
 * passes over failures and ends at the prompt text.
 */
#include "providers/images/generate.hpp"

#include <fmt/format.h>
#include <filesystem>

#include "core/runtime.hpp"
#include "core/utf8.hpp"
#include "keychain/keys.hpp"
#include "providers/images/models.hpp"
#include "providers/images/prompt.hpp"
#include "providers/images/providers.hpp"
#include "providers/images/store.hpp"
#include "providers/stock/sources.hpp"
#include "refs/reference_images.hpp"

namespace lumarro::images {

namespace {

ReferenceLabels labels_of(const std::vector<ReferenceImage>& kept) {
    ReferenceLabels labels;
    for (const auto& r : kept) labels.push_back(r.label);
    return labels;
}

std::vector<ReferenceImage> references_for(const ImageGenRequest& request, std::string_view model) {
    return kept_references(request.reference_images, max_reference_images(request.provider, model));
}

Result<std::vector<std::string>> prepared_references(const std::vector<ReferenceImage>& kept) {
    if (kept.empty()) return std::vector<std::string>{};
    std::vector<std::string> paths;
    for (const auto& r : kept) paths.push_back(r.path);
    auto prepared = run_blocking([paths] { return prepare_reference_images(paths); });
    // Only this prefix is reworded: "background task failed: x" becomes "reference images failed:
    // x", and other errors pass through unchanged.
    constexpr std::string_view kAbnormal = "background task failed: ";
    if (!prepared && prepared.error().starts_with(kAbnormal))
        return fail(fmt::format("reference images failed: {}", prepared.error().substr(kAbnormal.size())));
    return prepared;
}

}  // namespace

Result<std::string_view> provider_setting_name(std::string_view provider) {
    if (const ImageProvider* row = find_image_provider(provider)) return row->setting_name;
    for (const auto& source : stock::stock_source_table())
        if (source.id == provider && source.key_name) return *source.key_name;
    return fail(fmt::format("unknown provider: {}", provider));
}

Result<std::string> provider_setting(std::string_view provider) {
    std::string_view name = LUM_TRY(provider_setting_name(provider));
    return keychain::read_secret(name);
}

Result<std::string> resolve_image_model(std::string_view provider, const std::string& setting,
                                        const std::string& model) {
    if (has_text(model)) return model;
    std::vector<ModelOption> list = LUM_TRY(list_image_models(provider, setting));
    if (list.empty()) return fail(fmt::format("{} lists no image models", provider));
    return list.front().id;
}

uint32_t max_reference_images(std::string_view provider, std::string_view model) {
    // image_server_job cuts its list at the same number, so raising the limit means changing both.
    if (provider == "lumarro") return 4;
    if (provider == "runware") {
        const RunwareModel* row = runware_model_row(model);
        return row ? row->max_refs : 0;
    }
    return 0;
}

std::vector<ReferenceImage> kept_references(const std::vector<ReferenceImage>& references, uint32_t limit) {
    std::vector<ReferenceImage> kept;
    for (const auto& r : references) {
        // The limit is tested before the disk, so 0 keeps nothing, and a missing file takes no
        // slot: with a limit of 2 and the first of three missing, the other two are kept.
        if (kept.size() >= limit) break;
        // With an error code passed in, a path that cannot be examined is skipped instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(r.path, ec)) kept.push_back(r);
    }
    return kept;
}

Result<VisualAsset> generate_picture(const ImageGenRequest& request, StoreCancel cancel) {
    std::string setting = LUM_TRY(provider_setting(request.provider));
    std::string model = LUM_TRY(resolve_image_model(request.provider, setting, request.model));
    std::vector<ReferenceImage> kept = references_for(request, model);
    // A raw prompt with text in it replaces the styled one entirely, reference labels included,
    // though the kept pictures are still sent.
    std::string prompt = request.raw_prompt && has_text(*request.raw_prompt)
                             ? std::string(trim_unicode(*request.raw_prompt))
                             : styled_prompt(request, labels_of(kept));
    ImageJob job{.seed = request.seed,
                 .setting = std::move(setting),
                 .model = std::move(model),
                 .prompt = std::move(prompt),
                 .aspect_ratio = request.aspect_ratio,
                 .references = LUM_TRY(prepared_references(kept)),
                 .cancelled = cancel.cancelled};
    if (job.stopped()) return fail("cancelled");
    std::string answer = LUM_TRY(generate_image(request.provider, job));
    // The job may have been cancelled while the service was drawing; stopping here keeps the
    // answer from being stored.
    if (job.stopped()) return fail("cancelled");
    return save_generated_image(request.project_id, request.scene_id, request.provider, answer, cancel);
}

std::string preview_prompt(const ImageGenRequest& request) {
    std::string model = request.model;
    // Failures are passed over: without a setting or a model list, the request's own model text,
    // possibly blank, decides the reference limit.
    if (auto setting = provider_setting(request.provider)) {
        if (auto resolved = resolve_image_model(request.provider, *setting, request.model)) model = *resolved;
    }
    return styled_prompt(request, labels_of(references_for(request, model)));
}

}  // namespace lumarro::images

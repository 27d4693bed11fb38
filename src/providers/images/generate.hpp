#pragma once
// One AI picture for one item of a project, from request to stored file: the
// service's setting is read from the credential store, the model settled, the
// prompt built, the reference pictures prepared, the picture asked for and
// stored in the project's "visuals" folder. The same steps without the
// service call give the prompt preview.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "library/visual_files.hpp"
#include "providers/images/request.hpp"

namespace lumarro::images {

// The credential-store entry of a service id (an image service, or a stock
// source that has a key); "unknown provider: {}" for any other id.
Result<std::string_view> provider_setting_name(std::string_view provider);
// The stored setting; the credential store's sentence when it has none.
Result<std::string> provider_setting(std::string_view provider);

// The model as sent when it holds anything but white space, else the first
// entry of the service's list.
Result<std::string> resolve_image_model(std::string_view provider, const std::string& setting,
                                        const std::string& model);

// How many reference pictures the model reads.
uint32_t max_reference_images(std::string_view provider, std::string_view model);

// The reference pictures whose files exist, in order, up to the limit.
std::vector<ReferenceImage> kept_references(const std::vector<ReferenceImage>& references, uint32_t limit);

// The whole road of image_generate; `cancel` tells of the request's job tag
// being cancelled, and nothing is written after that.
Result<VisualAsset> generate_picture(const ImageGenRequest& request, StoreCancel cancel = {});

// The prompt image_generate would build (the raw prompt is not consulted);
// never fails.
std::string preview_prompt(const ImageGenRequest& request);

}  // namespace lumarro::images

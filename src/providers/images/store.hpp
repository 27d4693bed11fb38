#pragma once
// Storing a generated picture in the project: the service's answer (a data
// URL, or a web address that is downloaded) becomes bytes, the bytes are
// checked to be a picture, written as the item's new file in the "visuals"
// folder under the item's lock, and the item's older files are removed. A
// picture is decoded whole before it replaces anything.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "library/visual_files.hpp"

namespace lumarro::images {

// The longest data URL payload taken: the Base64 length of just under 64 MiB.
inline constexpr size_t kMaxDataUrlPayload = 89'478'487;

// Standard Base64 with "=" padding, as canonical encoders write it (no stray
// bits, no line breaks); the error is the decoder's description.
Result<std::string> decode_base64(std::string_view text);

// Standard Base64 with "=" padding.
std::string encode_base64(std::string_view bytes);

// "png", "jpg", "gif" or "webp" from the first bytes; none for anything else.
std::optional<std::string_view> picture_type(std::string_view bytes);

// The type of the picture, refused when the bytes are not a PNG, JPEG, GIF or
// WebP that the image library decodes whole within the limits every picture
// of a project keeps (library/picture_header.hpp).
Result<std::string_view> check_picture(std::string_view bytes);

// The picture's bytes from a service's answer.
Result<std::string> answer_bytes(const std::string& answer, std::function<bool()> cancelled = {});

// Writes the picture as the item's newest visual and removes the item's older
// ones. Nothing is written when the call is cancelled before `cancel` commits.
Result<VisualAsset> save_generated_image(std::string_view project_id, std::string_view media_id,
                                         std::string_view provider, const std::string& answer,
                                         const StoreCancel& cancel = {});

}  // namespace lumarro::images

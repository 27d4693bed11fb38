/*
 * Reads the picture request and its reference pictures from JSON into plain structs, and offers
 * the blank test used on optional texts. The two read_json overloads differ only in their Tag, and
 * each asks its Record for the outcome once, through finish(), before it returns the struct.
 */
#include "providers/images/request.hpp"

#include "core/utf8.hpp"

namespace lumarro::images {

Result<ReferenceImage> read_json(const json::Value& v, json::Tag<ReferenceImage>) {
    ReferenceImage out;
    json::Record r(v, "ReferenceImage");
    // A picture without a label is still valid; later that makes it a style sample.
    r.required("path", out.path).optional("label", out.label);
    LUM_CHECK(r.finish());
    return out;
}

Result<ImageGenRequest> read_json(const json::Value& v, json::Tag<ImageGenRequest>) {
    ImageGenRequest out;
    json::Record r(v, "ImageGenRequest");
    // The keys are the interface's spelling and must change together with it, while the members
    // can be renamed freely. A request without "referenceImages" gets an empty list.
    r.required("projectId", out.project_id)
        .required("sceneId", out.scene_id)
        .required("provider", out.provider)
        .required("model", out.model)
        .required("sceneDescription", out.scene_description)
        .required("imageStyle", out.image_style)
        .optional("stylePrompt", out.style_prompt)
        .required("aspectRatio", out.aspect_ratio)
        .with_default("referenceImages", out.reference_images, std::vector<ReferenceImage>{})
        .optional("seed", out.seed)
        .optional("rawPrompt", out.raw_prompt)
        .optional("jobTag", out.job_tag);
    LUM_CHECK(r.finish());
    return out;
}

bool has_text(std::string_view text) { return !trim_unicode(text).empty(); }

}  // namespace lumarro::images

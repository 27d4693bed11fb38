/*
 * Turns the JSON of a direction request into the structs of the request header, one reader per
 * struct. Reading the outer DirectRequest pulls in the others, since its scenes, cast and
 * sequences are lists of the smaller structs.
 */
#include "direction/request.hpp"

namespace lumarro::direction {

Result<CastMember> read_json(const json::Value& v, json::Tag<CastMember>) {
    CastMember out;
    json::Record r(v, "CastMember");
    // A character without a description reads as an empty string, while one without a name is an
    // error.
    r.required("name", out.name).with_default("description", out.description, std::string());
    LUM_CHECK(r.finish());
    return out;
}

Result<DirectSceneInput> read_json(const json::Value& v, json::Tag<DirectSceneInput>) {
    DirectSceneInput out;
    json::Record r(v, "DirectSceneInput");
    // Fields are listed in the struct's own order; keep it so, because the readers also take an
    // array form, which has no keys to match by.
    r.required("narration", out.narration)
        .required("durationMs", out.durationMs)
        .required("maxShots", out.maxShots)
        .with_default("minShots", out.minShots, 0u)
        .with_default("wordMs", out.wordMs, std::vector<uint64_t>())
        .optional("note", out.note);
    LUM_CHECK(r.finish());
    return out;
}

Result<SequenceCard> read_json(const json::Value& v, json::Tag<SequenceCard>) {
    SequenceCard out;
    json::Record r(v, "SequenceCard");
    r.required("from", out.from).required("to", out.to).required("card", out.card);
    LUM_CHECK(r.finish());
    return out;
}

Result<DirectRequest> read_json(const json::Value& v, json::Tag<DirectRequest>) {
    DirectRequest out;
    json::Record r(v, "DirectRequest");
    // The defaults describe a plain run: no motion, transitions, context or host. An absent bible
    // or format stays an empty optional, distinct from an empty text.
    r.required("provider", out.provider)
        .required("model", out.model)
        .required("palette", out.palette)
        .required("pacing", out.pacing)
        .with_default("directMotion", out.directMotion, false)
        .with_default("directTransitions", out.directTransitions, false)
        .with_default("imageStyle", out.imageStyle, std::string())
        .required("scenes", out.scenes)
        .with_default("cast", out.cast, std::vector<CastMember>())
        .with_default("context", out.context, false)
        .optional("bible", out.bible)
        .with_default("sequences", out.sequences, std::vector<SequenceCard>())
        .with_default("before", out.before, std::vector<std::string>())
        .optional("format", out.format)
        .with_default("host", out.host, false)
        .with_default("hostPlaces", out.hostPlaces, false);
    LUM_CHECK(r.finish());
    return out;
}

Result<std::vector<uint64_t>> read_word_times(const json::Value& v) { return json::read<std::vector<uint64_t>>(v); }

}  // namespace lumarro::direction

// Picture headers: the BMP size reader that guards the decoder, the frame
// kind of uploaded frames, the header readers of raw-body uploads, and the
// reference-picture and preview paths that read a header before decoding.
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "fuzz_support.hpp"
#include "motion/frames.hpp"
#include "platform/vips.hpp"
#include "refs/reference_images.hpp"
#include "settings/settings.hpp"
#include "thumbs/thumbs.hpp"

using namespace lumarro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        record_app_data_dir(fuzz::scratch_dir() / "data");
        return true;
    }();
    (void)ready;
    std::string_view bytes = fuzz::as_text(data, size);
    if (auto s = platform::bmp_declared_size(bytes)) {
        fuzz::check(bytes.size() >= 30, "a size comes from a whole header");
        fuzz::check(s->bytes_per_pixel == 3 || s->bytes_per_pixel == 4, "three or four bytes a pixel");
        fuzz::check(s->width <= 0x80000000u && s->height <= 0x80000000u, "sizes within 32 bits");
    }
    if (auto ext = motion::frame_extension(bytes)) fuzz::check(*ext == "png" || *ext == "jpg", "png or jpg");
    (void)motion::looks_like_wav(bytes);

    std::string text(bytes.substr(0, 64));
    if (auto index = motion::parse_frame_index(text)) {
        std::string digits = text.starts_with('+') ? text.substr(1) : text;
        fuzz::check(std::stoull(digits) == *index, "a frame index reads its digits");
    }
    (void)motion::percent_decode(text);
    (void)motion::request_header({{"x-job", text}}, "x-job");

    // The picture as a user's file: the reference and preview readers check
    // the declared size before decoding anything large.
    const auto file = fuzz::scratch_dir() / "picture";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    (void)reference_data_url(file.string());
    (void)visual_thumb(file.string());
    return 0;
}

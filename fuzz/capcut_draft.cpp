// CapCut's own files as the export meets them: a draft's content (the
// identity of the installed version is read from the newest one), a draft's
// meta information, and the project list that every export is added to.
// Every unreadable file is a failure with a sentence, never an exception.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capcut/document.hpp"
#include "capcut/export.hpp"
#include "capcut/installed.hpp"
#include "fuzz_support.hpp"

using namespace lumarro;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = fuzz::as_text(data, size);
    auto doc = capcut::parse_document(text);
    if (doc) {
        (void)capcut::identity_from_document(*doc);
        (void)doc->dump(-1, ' ', false, capcut::Doc::error_handler_t::replace);
    } else {
        fuzz::check(!doc.error().empty(), "an unreadable document has a sentence");
    }

    // The same bytes as every file of a drafts folder.
    const fs::path drafts = fuzz::scratch_dir() / "drafts";
    fs::create_directories(drafts / "Film");
    for (const fs::path& file : {drafts / "Film" / "draft_content.json", drafts / "Film" / "draft_meta_info.json",
                                 drafts / "root_meta_info.json"}) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    (void)capcut::capcut_identity(drafts);
    (void)free_draft_name(drafts, "Film", "LU-p");
    std::vector<std::string> notes;
    bool registered = register_in_project_list(drafts, (drafts / "Lumarro").string(), drafts.string(), "Lumarro",
                                               "LU-p", 1000, notes);
    fuzz::check(registered ? notes.empty() : notes.size() == 1, "a failed registration leaves one note");
    if (registered) {
        std::ifstream in(drafts / "root_meta_info.json", std::ios::binary);
        std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        fuzz::check(capcut::parse_document(written).has_value(), "the written project list reads back");
    }
    return 0;
}

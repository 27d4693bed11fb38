#pragma once
// The CapCut installed for this user: its drafts folder (below the folder
// named by LOCALAPPDATA; without that variable CapCut counts as not
// installed) and its identity, read from the newest draft in that folder.

#include <filesystem>
#include <optional>

#include "capcut/draft.hpp"

namespace lumarro::capcut {

// "<LOCALAPPDATA>/CapCut/User Data/Projects/com.lveditor.draft" when it is a folder.
std::optional<std::filesystem::path> capcut_drafts_dir();

// The identity from the newest readable draft_content.json of the drafts
// folder's subfolders; defaults wherever a value is missing.
CapCutIdentity capcut_identity(const std::filesystem::path& drafts_dir);

// The identity fields that a parsed content document carries.
CapCutIdentity identity_from_document(const Doc& doc);

}  // namespace lumarro::capcut

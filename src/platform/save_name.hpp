// The name a save dialog answers. GTK's save dialog takes the typed name as it stands: a name typed without the
// extension of the only file type offered is saved without one, and only the typed name is checked for an existing
// file. The dialog's answer is completed here, and the caller asks before replacing a file under the final name.
#pragma once

#include <string>

#include "json/value.hpp"

namespace lumarro::platform {

// The save path with the extension of the dialog's single filter appended when the name lacks it (compared
// without regard to case). Options with no filter or several filters, or a filter of several types, leave the path
// as it is; a filter of one type with several extensions ("jpg", "jpeg") accepts any of them and appends the first.
std::string with_filter_extension(const std::string& path, const json::Value& options);

}  // namespace lumarro::platform

#pragma once
// The machine's video adapters as the encoder choice sees them: read from the
// kernel's DRM class folder (one "cardN" entry per adapter, with the PCI
// vendor and device numbers of the device behind it), named by "lspci -mm"
// when that program is installed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "encoders/status.hpp"

namespace lumarro::gpu {

// The vendor of an adapter told by its name: "nvidia", "amd", "intel",
// "apple" or "other".
std::string vendor_from_name(std::string_view name);

// The vendor of a PCI vendor number ("0x10de"), or nothing for a maker that
// makes no encoder the choice knows.
std::optional<std::string> vendor_from_pci_id(std::string_view vendor_id);

// The vendor and device names of the first line of "lspci -mm" output
// ("01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" \"GA104\" ..."),
// joined with a blank; nothing when the line has no such fields.
std::optional<std::string> lspci_name(std::string_view output);

struct AdapterSources {
    std::filesystem::path drm = "/sys/class/drm";
    // The lspci program; nothing: adapters are named by their numbers.
    std::optional<std::filesystem::path> lspci;
};

// The sources of this machine: the kernel's folder and lspci from $PATH.
AdapterSources system_adapter_sources();

// The adapters in card order. An adapter without PCI numbers (a firmware
// frame buffer) is left out; a folder that cannot be read gives no adapters.
std::vector<GpuInfo> list_video_adapters(const AdapterSources& sources);

}  // namespace lumarro::gpu

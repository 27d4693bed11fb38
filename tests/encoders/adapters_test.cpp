// The adapter listing from a fake DRM class folder, with and without a fake
// lspci, and the vendor rule on names.
#include <gtest/gtest.h>

#include "encoders/adapters.hpp"
#include "support/call.hpp"

namespace fs = std::filesystem;

namespace lumarro::gpu {
namespace {

void card(const fs::path& drm, const std::string& name, const std::string& vendor, const std::string& device) {
    fs::create_directories(drm / name / "device");
    if (!vendor.empty()) testing::write_file(drm / name / "device" / "vendor", vendor + "\n");
    if (!device.empty()) testing::write_file(drm / name / "device" / "device", device + "\n");
}

std::vector<std::string> shown(const std::vector<GpuInfo>& gpus) {
    std::vector<std::string> out;
    for (const auto& g : gpus) out.push_back(g.vendor + ": " + g.name);
    return out;
}

TEST(VideoAdapters, ReadFromTheDrmFolderAndNamedByLspci) {
    testing::TempDir dir;
    const fs::path drm = dir / "drm";
    card(drm, "card10", "0x1234", "0x0001");
    card(drm, "card0", "0x10de", "0x2484");
    card(drm, "card0-DP-1", "0x10de", "0x2484");  // a connector, not an adapter
    card(drm, "card1", "0x8086", "0x9a49");
    card(drm, "card2", "", "");  // a firmware frame buffer: no PCI numbers
    card(drm, "renderD128", "0x8086", "0x9a49");

    // lspci knows two of the three; asked by numbers, it prints one line.
    fs::path lspci = dir / "lspci";
    testing::write_file(lspci,
                        "#!/bin/sh\n"
                        "[ \"$1\" = -mm ] && [ \"$2\" = -d ] || exit 2\n"
                        "case \"$3\" in\n"
                        "  10de:2484) echo '01:00.0 \"VGA compatible controller\" \"NVIDIA Corporation\" "
                        "\"GA104 [GeForce RTX 3070]\" -ra1 \"Micron\" \"Device 1234\"' ;;\n"
                        "  1234:0001) echo '03:00.0 \"Display controller\" \"Matrox Electronics Systems Ltd.\" "
                        "\"MGA G200e\"' ;;\n"
                        "  *) exit 1 ;;\n"
                        "esac\n");
    fs::permissions(lspci, fs::perms::owner_all);

    EXPECT_EQ(shown(list_video_adapters({drm, lspci})),
              (std::vector<std::string>{"nvidia: NVIDIA Corporation GA104 [GeForce RTX 3070]",
                                        "intel: Intel graphics [8086:9a49]",
                                        "other: Matrox Electronics Systems Ltd. MGA G200e"}));
    // Without lspci the numbers name them; the vendor comes from the number.
    EXPECT_EQ(shown(list_video_adapters({drm, std::nullopt})),
              (std::vector<std::string>{"nvidia: NVIDIA graphics [10de:2484]", "intel: Intel graphics [8086:9a49]",
                                        "other: PCI graphics [1234:0001]"}));
    // A machine without the folder has no adapters.
    EXPECT_TRUE(list_video_adapters({dir / "missing", lspci}).empty());
}

TEST(VideoAdapters, VendorByName) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"NVIDIA GeForce RTX 3060", "nvidia"},
        {"Quadro P2000", "nvidia"},
        {"AMD Radeon RX 6600", "amd"},
        {"ATI Technologies Inc", "amd"},
        {"Intel(R) UHD Graphics 630", "intel"},
        {"Intel Arc A770", "intel"},
        {"Iris Xe", "intel"},
        {"Apple M2", "apple"},
        {"Microsoft Basic Display Adapter", "other"},
        // "arc " needs its blank: a name merely containing the letters is not Intel.
        {"Search Display", "other"},
    };
    for (auto [name, vendor] : cases) EXPECT_EQ(vendor_from_name(name), vendor) << name;
    EXPECT_EQ(vendor_from_pci_id("0x1002"), "amd");
    EXPECT_EQ(vendor_from_pci_id("0x1af4"), std::nullopt);
    EXPECT_EQ(lspci_name("00:02.0 \"VGA compatible controller\" \"Intel Corporation\" \"Alder Lake-P\"\n"),
              "Intel Corporation Alder Lake-P");
    EXPECT_EQ(lspci_name("garbage"), std::nullopt);
}

}  // namespace
}  // namespace lumarro::gpu

/*
 * Installs the build once into a scratch folder and tells the package tests what should be there.
 * The file names are put together from the application id and the icon sizes, so the expected list
 * and the tests that open single files agree. Parts belonging to the window are listed only when
 * CORVANE_WINDOW is set.
 */
#include "tests/package/InstalledTree.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {

const std::filesystem::path& InstalledPrefix() {
  static const std::unique_ptr<TTempFolder> Prefix = [] {
    auto Folder = std::make_unique<TTempFolder>();
    const TProcessResult Result =
        RunProcess({CORVANE_CMAKE, "--install", CORVANE_BUILD_DIR, "--prefix", Folder->Path("usr").string()});
    // A failed install is reported in the test that first asked for the prefix; later tests get
    // the same path without another try.
    if (Result.ExitCode != 0) ADD_FAILURE() << Describe(Result);
    return Folder;
  }();
  static const std::filesystem::path Path = Prefix->Path("usr");
  return Path;
}

const std::vector<int>& IconSizes() {
  static const std::vector<int> Sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return Sizes;
}

std::string DesktopFileName() { return std::string(CORVANE_APP_ID) + ".desktop"; }
std::string MetainfoFileName() { return std::string(CORVANE_APP_ID) + ".metainfo.xml"; }

std::vector<std::string> ExpectedInstalledFiles() {
  const std::string Id = CORVANE_APP_ID;
  std::vector<std::string> Files = {"bin/corvane-zip", "share/doc/corvane/changelog.gz",
                                    "share/doc/corvane/copyright", "share/man/man1/corvane-zip.1.gz",
                                    "share/bash-completion/completions/corvane-zip"};
  if (CORVANE_WINDOW) {
    Files.insert(Files.end(),
                 {"bin/corvane", "share/man/man1/corvane.1.gz", "share/applications/" + DesktopFileName(),
                  "share/metainfo/" + MetainfoFileName(), "share/icons/hicolor/scalable/apps/" + Id + ".svg"});
    for (const int Size : IconSizes()) {
      const std::string Square = std::to_string(Size) + "x" + std::to_string(Size);
      Files.push_back("share/icons/hicolor/" + Square + "/apps/" + Id + ".png");
    }
  }
  // Needed because the order is that of text, not of size: 128x128 comes before 16x16, unlike in
  // IconSizes.
  std::sort(Files.begin(), Files.end());
  return Files;
}

}  // namespace corvane::test

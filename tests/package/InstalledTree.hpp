// One `cmake --install` of this build into a scratch prefix, shared by the tests that look at it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace corvane::test {

// The prefix, usr/ of a scratch root as a package lays it out; installed on first use and removed
// when the test program ends.
const std::filesystem::path& InstalledPrefix();
// Every file the install puts below the prefix, relative and sorted, as TreeListing gives them.
std::vector<std::string> ExpectedInstalledFiles();
// The hicolor sizes of the application icon, in pixels.
const std::vector<int>& IconSizes();
// The name of the installed desktop entry, the metainfo and the icon, from the application id.
std::string DesktopFileName();
std::string MetainfoFileName();

}  // namespace corvane::test

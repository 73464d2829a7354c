// Files and trees on disk, read and written whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.hpp"

namespace corvane::test {

std::string ReadFile(const std::filesystem::path& File);
TBytes ReadFileBytes(const std::filesystem::path& File);
// Both create the folders above File.
void WriteFile(const std::filesystem::path& File, std::string_view Content);
void WriteFileBytes(const std::filesystem::path& File, const TBytes& Content);
void MakeFolder(const std::filesystem::path& Folder);
// Whether anything, a dangling link too, is at Path.
bool Exists(const std::filesystem::path& Path);

// Every file and folder below Root, relative, "/"-separated, sorted; folders end in "/".
std::vector<std::string> TreeListing(const std::filesystem::path& Root);
// The files alone of TreeListing; none when Folder does not exist.
std::vector<std::string> FilesBelow(const std::filesystem::path& Folder);
// Empty when the two trees hold the same folders and files with the same bytes, else the first
// difference.
std::string TreeDifference(const std::filesystem::path& Expected, const std::filesystem::path& Actual);

}  // namespace corvane::test

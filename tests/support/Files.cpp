/*
 * Reads, writes, lists and compares files and folder trees. Contents pass in binary mode, so line
 * ends stay as they are. TreeListing marks folders with a slash at the end, and FilesBelow and
 * TreeDifference rely on that mark to tell them from files.
 */
#include "tests/support/Files.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "tests/support/Data.hpp"

namespace corvane::test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  std::ostringstream Content;
  Content << In.rdbuf();
  return Content.str();
}

TBytes ReadFileBytes(const fs::path& File) { return BytesOf(ReadFile(File)); }

void WriteFile(const fs::path& File, std::string_view Content) {
  fs::create_directories(File.parent_path());
  std::ofstream Out(File, std::ios::binary | std::ios::trunc);
  Out.write(Content.data(), static_cast<std::streamsize>(Content.size()));
  if (!Out) throw std::runtime_error("cannot write " + File.string());
}

void WriteFileBytes(const fs::path& File, const TBytes& Content) {
  WriteFile(File, std::string_view(reinterpret_cast<const char*>(Content.data()), Content.size()));
}

void MakeFolder(const fs::path& Folder) { fs::create_directories(Folder); }

bool Exists(const fs::path& Path) {
  std::error_code Error;
  // Looks at the link itself, so a link whose target is gone still exists here. A status that
  // cannot be read counts as absent instead of throwing.
  return fs::exists(fs::symlink_status(Path, Error));
}

std::vector<std::string> TreeListing(const fs::path& Root) {
  std::vector<std::string> Listing;
  for (const fs::directory_entry& Entry : fs::recursive_directory_iterator(Root)) {
    std::string Relative = fs::relative(Entry.path(), Root).string();
    // is_directory follows links, so a link to a folder gets the slash as well, though the
    // iterator does not enter it.
    if (Entry.is_directory()) Relative += "/";
    Listing.push_back(Relative);
  }
  // The iterator's order is unspecified; sorting makes two listings comparable.
  std::sort(Listing.begin(), Listing.end());
  return Listing;
}

std::vector<std::string> FilesBelow(const fs::path& Folder) {
  std::vector<std::string> Files;
  // A missing folder gives an empty list, where TreeListing would throw.
  if (!fs::exists(Folder)) return Files;
  for (std::string& Name : TreeListing(Folder)) {
    if (!Name.ends_with('/')) Files.push_back(std::move(Name));
  }
  return Files;
}

std::string TreeDifference(const fs::path& Expected, const fs::path& Actual) {
  const std::vector<std::string> Want = TreeListing(Expected);
  const std::vector<std::string> Got = TreeListing(Actual);
  // Names come first, so each file read below is known to be in both trees. A file in place of a
  // folder shows here as well, as "a" against "a/".
  if (Want != Got) {
    std::string Text = "the trees differ; expected:";
    for (const std::string& Name : Want) Text += " " + Name;
    Text += "\nfound:";
    for (const std::string& Name : Got) Text += " " + Name;
    return Text;
  }
  for (const std::string& Name : Want) {
    if (Name.back() == '/') continue;
    if (ReadFile(Expected / Name) != ReadFile(Actual / Name)) return Name + " differs";
  }
  // Empty means the trees are equal in names and contents.
  return {};
}

}  // namespace corvane::test

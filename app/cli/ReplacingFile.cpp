/*
 * Picks an unused name in the target's folder; the caller writes the file there, and Commit
 * renames it over the target. Without a commit the destructor deletes it.
 */
#include "app/cli/ReplacingFile.hpp"

#include <filesystem>
#include <random>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

std::u16string UnusedNameBeside(const std::u16string& Target) {
  std::random_device Random;
  for (;;) {
    const std::string Suffix = ".partial-" + std::to_string(Random() % 1000000);
    std::u16string Name = Target + Utf8ToUtf16(Suffix);
    if (!FileExists(Name) && !DirectoryExists(Name)) return Name;
  }
}

}  // namespace

TReplacingFile::TReplacingFile(std::u16string Target) : FTarget(std::move(Target)) {
  // Refused before any data is written, as a rename cannot put a file over a folder.
  if (DirectoryExists(FTarget)) {
    throw EFCreateError("Cannot create file \"" + Utf16ToUtf8(FTarget) + "\". Is a directory");
  }
  FTemporaryName = UnusedNameBeside(FTarget);
}

TReplacingFile::~TReplacingFile() {
  if (FCommitted) return;
  try {
    DeleteFile(FTemporaryName);
  } catch (const Exception&) {
    // Nothing better to do on the way out of a failure already reported.
  }
}

void TReplacingFile::Commit() {
  std::filesystem::rename(std::filesystem::path(FTemporaryName), std::filesystem::path(FTarget));
  // Set only after the rename, which throws on failure, so that the destructor then still removes
  // the temporary file.
  FCommitted = true;
}

}  // namespace corvane

// Files, folders and links made below a folder without ever following a link on the way: each
// step is opened on its own, relative to the one above it, and a link met where a folder should
// be is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Descriptor.hpp"
#include "platform/FileTimes.hpp"
#include "platform/Stream.hpp"

namespace corvane {

// The steps of a path below a folder, without "." or "..".
using TPathSteps = std::vector<std::u16string>;

class TSafeFolder {
public:
  // Root is the caller's choice and is opened as named, links and all. A root that cannot be
  // opened makes every later call fail, saying why.
  explicit TSafeFolder(const std::u16string& Root);

  // The folder Steps below this one, each step made where missing when Make is set. EInOutError
  // naming the step that is a link or no folder.
  TSafeFolder Below(const TPathSteps& Steps, bool Make) const;
  // A new file in this folder under a temporary name (IsTemporaryFileName), returned with it, to
  // become the file For; EFCreateError naming For when it cannot be made.
  std::pair<std::u16string, std::unique_ptr<TFileStream>> CreateTemporaryFile(const std::u16string& For) const;
  // A symbolic link holding Target under a temporary name, which is returned.
  std::u16string MakeTemporaryLink(const std::u16string& Target) const;
  // Moves the file or link From over Name in this folder at once, replacing what stands there
  // (a link is replaced, never followed).
  void RenameOver(const std::u16string& From, const std::u16string& Name) const;
  // The file or link Name, if there is one.
  void Remove(const std::u16string& Name) const;
  // The link Name's own modification time.
  void SetLinkTime(const std::u16string& Name, const TFileTime& Modified) const;
  // This folder's own modification time and permission bits.
  void SetAttributes(std::optional<TFileTime> Modified, std::optional<uint32_t> Mode) const;

private:
  TSafeFolder(TDescriptor Handle, std::string Native) : FHandle(std::move(Handle)), FNative(std::move(Native)) {}
  std::string NativePathOf(const std::u16string& Name) const;
  void CheckOpen() const;

  TDescriptor FHandle;
  std::string FNative;
  int FOpenError = 0;  // why the root could not be opened
};

}  // namespace corvane

// Files, folders and links made below a folder without ever following a link on the way: each
// step is opened on its own, relative to the one above it, and a link met where a folder should
// be is refused. Paths are the steps below the folder, without "." or "..".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Descriptor.hpp"
#include "platform/FileTimes.hpp"
#include "platform/Stream.hpp"

namespace corvane {

using TPathSteps = std::vector<std::u16string>;

class TSafeFolder {
public:
  // Root is the caller's choice and is opened as named, links and all, by each call: EFCreateError
  // when it is no folder.
  explicit TSafeFolder(const std::u16string& Root);

  // Each folder of Steps in turn, made where missing. EInOutError naming the step that is a link
  // or no folder.
  void MakeFolders(const TPathSteps& Steps) const;
  // A new file at Steps, below folders that exist; a file or link standing there is removed
  // first, never written through. EFCreateError when it cannot be made.
  std::unique_ptr<TFileStream> CreateFile(const TPathSteps& Steps) const;
  // A symbolic link at Steps holding Target; a file or link standing there is removed first.
  void MakeLink(const TPathSteps& Steps, const std::u16string& Target) const;
  // The file or link at Steps, if there is one.
  void Remove(const TPathSteps& Steps) const;
  // Sets the modification time (a link's own for a link) and the permission bits (not on a link)
  // of what stands at Steps.
  void SetAttributes(const TPathSteps& Steps, std::optional<TFileTime> Modified, std::optional<uint32_t> Mode) const;

private:
  TDescriptor OpenRoot(const TPathSteps& Steps) const;
  // The folder that holds the last step, reached without following links.
  TDescriptor ParentOf(const TPathSteps& Steps) const;
  std::string NativePathOf(const TPathSteps& Steps) const;

  std::u16string FRoot;
};

}  // namespace corvane

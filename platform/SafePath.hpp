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

class TPendingFile;

class TSafeFolder {
public:
  // Root is the caller's choice and is opened as named, links and all. A root that cannot be
  // opened makes every later call fail, saying why.
  explicit TSafeFolder(const std::u16string& Root);

  // The folder Steps below this one, each step made where missing when Make is set. EInOutError
  // naming the step that is a link or no folder.
  TSafeFolder Below(const TPathSteps& Steps, bool Make) const;
  // A new file in this folder, to become the file For once written; EFCreateError naming For
  // when it cannot be made. The folder must outlive it.
  TPendingFile CreatePendingFile(const std::u16string& For) const;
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
  friend class TPendingFile;
  TSafeFolder(TDescriptor Handle, std::string Native) : FHandle(std::move(Handle)), FNative(std::move(Native)) {}
  std::string NativePathOf(const std::u16string& Name) const;
  void CheckOpen() const;

  TDescriptor FHandle;
  std::string FNative;
  int FOpenError = 0;  // why the root could not be opened
};

// A file written in a folder and seen at its name only once complete: made unnamed where the
// file system can (O_TMPFILE) and linked in at once, or else under a temporary name
// (IsTemporaryFileName) and moved over its name. Until Place, and when dropped unplaced, nothing
// of it stands at its name, and a file that stood there stays as it was.
class TPendingFile {
public:
  TPendingFile(TPendingFile&& Other) noexcept;
  TPendingFile& operator=(TPendingFile&&) = delete;
  ~TPendingFile();  // removes the temporary name of one not placed

  TFileStream& Stream() { return *FStream; }
  // Puts the file at its name at once, replacing what stands there (a link is replaced, never
  // followed); EFCreateError naming it.
  void Place();

private:
  friend class TSafeFolder;
  TPendingFile(const TSafeFolder& Folder, std::u16string Name) : FFolder(&Folder), FName(std::move(Name)) {}
  // Gives the unnamed file Name in the folder: 0, or the system's error number.
  [[nodiscard]] int LinkUnder(const std::u16string& Name) const;

  const TSafeFolder* FFolder;
  std::u16string FName;
  std::u16string FTemporary;  // empty while the file has no name
  std::unique_ptr<TFileStream> FStream;
  int FHandle = -1;  // FStream's
  bool FPlaced = false;
};

}  // namespace corvane

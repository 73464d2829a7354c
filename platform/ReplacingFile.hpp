// A file written under a temporary name beside its target and moved over it once complete, so
// that at every moment, through a kill or a power cut, the target is what it was or the whole
// new file.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/Stream.hpp"

namespace corvane {

// The names of the temporary files, which a folder walk leaves out: one left by a kill is
// recognised by its name alone.
bool IsTemporaryFileName(std::u16string_view FileName);
// A new name of that kind, not yet taken by anything made with it.
std::u16string NewTemporaryFileName();

// What becomes of a symbolic link standing at the target: replaced by the new file (what an
// extraction must do, never writing through a link), or followed, so that the file it leads to
// is replaced and the link stays (an archive changed where the user keeps a link to it).
enum TLinkAtTarget { laReplace, laFollow };

class TReplacingFile {
public:
  // Creates the temporary file, empty, under a name no other file has, in the folder of Target
  // (of the file it leads to, with laFollow), with the permissions of an existing Target;
  // EFCreateError when Target is a folder or the file cannot be made.
  explicit TReplacingFile(const std::u16string& Target, TLinkAtTarget Link = laReplace);
  ~TReplacingFile();  // removes the temporary file unless committed
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  TFileStream& Stream() { return *FStream; }
  const std::u16string& TemporaryName() const { return FTemporaryName; }
  // Moves the temporary file over the target.
  void Commit();
  // Syncs the temporary file, moves it over the target and syncs the folder: what a power cut
  // leaves is then the one file or the other.
  void CommitSynced();

private:
  std::u16string FTarget;
  std::u16string FTemporaryName;
  std::unique_ptr<TFileStream> FStream;
  bool FCommitted = false;
};

}  // namespace corvane

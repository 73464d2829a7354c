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

class TReplacingFile {
public:
  // Creates the temporary file, empty, in the folder of Target (of the file it links to, for a
  // symbolic link), with the permissions of an existing Target.
  explicit TReplacingFile(const std::u16string& Target);
  ~TReplacingFile();  // removes the temporary file unless committed
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  TFileStream& Stream() { return *FStream; }
  const std::u16string& TemporaryName() const { return FTemporaryName; }
  // Syncs the temporary file, moves it over the target and syncs the folder: what a power cut
  // leaves is then the one file or the other.
  void Commit();

private:
  std::u16string FTarget;
  std::u16string FTemporaryName;
  std::unique_ptr<TFileStream> FStream;
  bool FCommitted = false;
};

}  // namespace corvane

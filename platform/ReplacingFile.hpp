// A file written under a temporary name beside its target, so that a failure leaves the target
// as it was.
#pragma once

#include <string>

namespace corvane {

class TReplacingFile {
public:
  // Creates the temporary file, empty, in Target's folder under a name of ours no other file has
  // (".corvane-" and six characters); EFCreateError when Target is a folder or the file cannot
  // be made.
  explicit TReplacingFile(std::u16string Target);
  ~TReplacingFile();  // removes the temporary file unless committed
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  const std::u16string& TemporaryName() const { return FTemporaryName; }
  // Moves the finished temporary file over the target (a link standing there is replaced, never
  // written through); EFCreateError when it cannot.
  void Commit();

private:
  std::u16string FTarget;
  std::u16string FTemporaryName;
  bool FCommitted = false;
};

}  // namespace corvane

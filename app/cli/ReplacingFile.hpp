// A file written under a temporary name beside its target, so that a failure leaves the target
// as it was.
#pragma once

#include <string>

namespace corvane {

class TReplacingFile {
public:
  explicit TReplacingFile(std::u16string Target);
  ~TReplacingFile();  // removes the temporary file unless committed
  TReplacingFile(const TReplacingFile&) = delete;
  TReplacingFile& operator=(const TReplacingFile&) = delete;

  const std::u16string& TemporaryName() const { return FTemporaryName; }
  // Moves the finished temporary file over the target.
  void Commit();

private:
  std::u16string FTarget;
  std::u16string FTemporaryName;
  bool FCommitted = false;
};

}  // namespace corvane

// A POSIX file descriptor owned by one object and closed with it.
#pragma once

#include <unistd.h>

#include <utility>

namespace corvane {

class TDescriptor {
public:
  explicit TDescriptor(int Handle = -1) : FHandle(Handle) {}
  ~TDescriptor() {
    if (FHandle >= 0) ::close(FHandle);
  }
  TDescriptor(TDescriptor&& Other) noexcept : FHandle(Other.Release()) {}
  TDescriptor& operator=(TDescriptor&& Other) noexcept {
    std::swap(FHandle, Other.FHandle);
    return *this;
  }

  int Get() const { return FHandle; }
  int Release() { return std::exchange(FHandle, -1); }

private:
  int FHandle;
};

}  // namespace corvane

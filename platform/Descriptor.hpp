// A POSIX file descriptor owned by one object and closed with it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "platform/FileTimes.hpp"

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

// The modification time (the access time left alone) and the permission bits of the file or
// folder open as Handle; EInOutError naming Path.
void SetAttributesOf(int Handle, const std::string& Path, std::optional<TFileTime> Modified,
                     std::optional<uint32_t> Mode);

}  // namespace corvane

#include "platform/ReplacingFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

[[noreturn]] void RaiseCannotCreate(const std::u16string& Name, const std::string& Reason) {
  throw EFCreateError("Cannot create file \"" + Utf16ToUtf8(Name) + "\". " + Reason);
}

// Made at once with a name no other file has (O_EXCL), so that threads writing beside one another
// never share one; with the permissions any new file gets, which the target then keeps.
std::u16string NewFileBeside(const std::u16string& Target) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device Random;
  const std::string Folder = ToNativePath(ExtractFilePath(Target));
  for (;;) {
    std::string Name = Folder + ".corvane-";
    for (int I = 0; I < 6; ++I) Name += Letters[Random() % (sizeof Letters - 1)];
    const int Handle = open(Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Handle >= 0) {
      close(Handle);
      return FromNativePath(Name);
    }
    if (errno != EEXIST) RaiseCannotCreate(Target, std::strerror(errno));
  }
}

}  // namespace

TReplacingFile::TReplacingFile(std::u16string Target) : FTarget(std::move(Target)) {
  // A link is replaced, whatever it leads to.
  std::error_code Error;
  if (std::filesystem::symlink_status(std::filesystem::path(ToNativePath(FTarget)), Error).type() ==
      std::filesystem::file_type::directory) {
    RaiseCannotCreate(FTarget, "Is a directory");
  }
  FTemporaryName = NewFileBeside(FTarget);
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
  if (std::rename(ToNativePath(FTemporaryName).c_str(), ToNativePath(FTarget).c_str()) != 0) {
    RaiseCannotCreate(FTarget, std::strerror(errno));
  }
  FCommitted = true;
}

}  // namespace corvane

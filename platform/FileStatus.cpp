/*
 * Asks the system about a path through stat, lstat and readlink. A status query turns a failure
 * into the default result, while reading a link's target throws with the reason.
 */
#include "platform/FileStatus.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

TFileKind KindOf(mode_t Mode) {
  if (S_ISREG(Mode)) return fkFile;
  if (S_ISDIR(Mode)) return fkFolder;
  if (S_ISLNK(Mode)) return fkLink;
  return fkOther;
}

}  // namespace

TFileStatus FileStatusOf(const std::u16string& Path, bool FollowLinks) {
  if (HasInvalidPathChars(Path)) return {};
  const std::string Native = ToNativePath(Path);
  struct stat Info {};
  // The empty result holds fkMissing, so a path barred by missing rights looks the same as an
  // absent one.
  if ((FollowLinks ? ::stat(Native.c_str(), &Info) : ::lstat(Native.c_str(), &Info)) != 0) return {};
  return {KindOf(Info.st_mode),
          static_cast<uint32_t>(Info.st_mode),
          {static_cast<int64_t>(Info.st_mtim.tv_sec), static_cast<int32_t>(Info.st_mtim.tv_nsec)}};
}

std::u16string LinkTarget(const std::u16string& Path) {
  const std::string Native = ToNativePath(Path);
  std::vector<char> Target(4096);
  for (;;) {
    const ssize_t Got = ::readlink(Native.c_str(), Target.data(), Target.size());
    if (Got < 0) {
      throw EInOutError("Cannot read link \"" + Native + "\". " + std::generic_category().message(errno));
    }
    // readlink cuts a long target without an error, so a full buffer may hold only part of it:
    // 4096 bytes got into 4096 means another try with 8192.
    if (static_cast<size_t>(Got) < Target.size())
      return FromNativePath(std::string(Target.data(), static_cast<size_t>(Got)));
    Target.resize(Target.size() * 2);
  }
}

}  // namespace corvane

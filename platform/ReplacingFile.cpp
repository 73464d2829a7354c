/*
 * Writes a new file beside its target and renames it into place. The constructor settles the final
 * path, creates the temporary file and opens it as a stream; the caller fills that stream and then
 * commits. Destruction without a successful commit deletes the temporary file. Names are made and
 * recognised from the same constants, so changing those leaves earlier leftovers unrecognised.
 */
#include "platform/ReplacingFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

constexpr std::u16string_view TemporaryPrefix = u".corvane-";
constexpr size_t TemporaryTagLength = 10;
constexpr char16_t TagCharacters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";

[[noreturn]] void RaiseCannotCreate(const std::u16string& Name, const std::string& Reason) {
  throw EFCreateError("Cannot create file \"" + Utf16ToUtf8(Name) + "\". " + Reason);
}

// Made at once under a name no other file has (O_EXCL), so that threads writing beside one
// another never share one.
std::u16string NewFileIn(const std::u16string& Folder, const std::u16string& Target) {
  for (;;) {
    std::u16string Path = CombinePath(Folder, NewTemporaryFileName());
    const int Handle = ::open(ToNativePath(Path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (Handle >= 0) {
      ::close(Handle);
      return Path;
    }
    // Only a taken name is worth another draw; another error would come back on each try. The
    // message names the target, which the caller knows, not the random name.
    if (errno != EEXIST) RaiseCannotCreate(Target, std::generic_category().message(errno));
  }
}

// A symbolic link is replaced where it leads, not turned into a file.
std::u16string Resolved(const std::u16string& Target) {
  std::error_code Error;
  const std::filesystem::path Native(ToNativePath(Target));
  if (!std::filesystem::is_symlink(Native, Error)) return Target;
  const std::filesystem::path Real = std::filesystem::canonical(Native, Error);
  return Error ? Target : FromNativePath(Real.string());
}

void SyncFolder(const std::u16string& Folder) {
  const int Handle = ::open(ToNativePath(Folder.empty() ? u"." : Folder).c_str(), O_RDONLY | O_DIRECTORY);
  if (Handle < 0) return;  // a folder that cannot be opened cannot be synced either
  ::fsync(Handle);
  ::close(Handle);
}

}  // namespace

std::u16string NewTemporaryFileName() {
  thread_local std::random_device Random;
  std::u16string Name(TemporaryPrefix);
  // std::size counts the array's closing NUL, hence the - 1: the remainder runs from 0 to 35.
  for (size_t I = 0; I < TemporaryTagLength; ++I)
    Name += TagCharacters[Random() % (std::size(TagCharacters) - 1)];
  return Name;
}

bool IsTemporaryFileName(std::u16string_view FileName) {
  // The prefix has 9 characters and the tag 10, so only names of exactly 19 can match.
  if (FileName.size() != TemporaryPrefix.size() + TemporaryTagLength || !FileName.starts_with(TemporaryPrefix))
    return false;
  return FileName.substr(TemporaryPrefix.size()).find_first_not_of(TagCharacters) == std::u16string_view::npos;
}

TReplacingFile::TReplacingFile(const std::u16string& Target, TLinkAtTarget Link)
    : FTarget(Link == laFollow ? Resolved(Target) : Target) {
  std::error_code Error;
  // symlink_status looks at the link itself, so with laReplace a link to a folder is not refused
  // here.
  if (std::filesystem::symlink_status(ToNativePath(FTarget), Error).type() ==
      std::filesystem::file_type::directory)
    RaiseCannotCreate(FTarget, "Is a directory");
  FTemporaryName = NewFileIn(ExtractFilePath(FTarget), FTarget);
  FStream = std::make_unique<TFileStream>(FTemporaryName, fmOpenReadWrite);
  struct stat Info {};
  // The mask drops the file type bits and keeps the permissions: 0100644 becomes 0644.
  if (::lstat(ToNativePath(FTarget).c_str(), &Info) == 0 && S_ISREG(Info.st_mode))
    FStream->SetPermissions(Info.st_mode & 07777);
}

TReplacingFile::~TReplacingFile() {
  FStream.reset();
  if (FCommitted) return;
  try {
    DeleteFile(FTemporaryName);
  } catch (const Exception&) {
    // Nothing better to do on the way out of a failure already reported.
  }
}

void TReplacingFile::CommitSynced() {
  // The contents must be on disk before the rename, or a power cut could leave the target's name
  // on unfinished data. Syncing the folder afterwards makes the rename itself last.
  FStream->Sync();
  Commit();
  SyncFolder(ExtractFilePath(FTarget));
}

void TReplacingFile::Commit() {
  std::error_code Error;
  std::filesystem::rename(ToNativePath(FTemporaryName), ToNativePath(FTarget), Error);
  if (Error) throw EWriteError(Error.message());
  // Set only after the rename succeeded, so that after a failed one the destructor still removes
  // the temporary file.
  FCommitted = true;
}

}  // namespace corvane

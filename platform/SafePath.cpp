/*
 * Works below a folder through directory descriptors: each name is resolved against a folder
 * already held open, not against a whole path that could change meanwhile. Below walks down one
 * step at a time and returns a folder with a descriptor of its own. CreatePendingFile opens a file
 * there, the caller writes its stream, and Place then links or renames it to its final name. A
 * pending file keeps a plain pointer to its folder, so that folder object must stay at its address
 * until the file is placed or dropped.
 */
#include "platform/SafePath.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

namespace {

// O_NOFOLLOW guards only the last part of a path, which is enough as long as a step holds no
// slash.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string ReasonOf(int Error) { return std::generic_category().message(Error); }

// The root "/" already ends in a slash: "/" and "a" give "/a", while "/srv" and "a" give "/srv/a".
std::string NativeChild(const std::string& Folder, const std::string& Name) {
  return Folder.ends_with('/') ? Folder + Name : Folder + '/' + Name;
}

bool IsLinkAt(int Folder, const std::string& Name) {
  struct stat Info {};
  return ::fstatat(Folder, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Info.st_mode);
}

// The name is looked at again because O_DIRECTORY with O_NOFOLLOW may report a link as ENOTDIR,
// like a plain file. Error comes in by value, since that look may overwrite errno.
[[noreturn]] void RaiseStep(const std::string& Path, int Folder, const std::string& Name, int Error) {
  if (IsLinkAt(Folder, Name)) {
    throw EInOutError("Cannot write below \"" + Path + "\". It is a symbolic link, which is never followed");
  }
  throw EInOutError("Cannot create directory \"" + Path + "\". " + ReasonOf(Error));
}

// A folder is looked for first and made only when missing: most steps exist already.
int OpenStep(int Folder, const std::string& Name, const std::string& Path, bool Make) {
  int Handle = ::openat(Folder, Name.c_str(), FolderFlags);
  if (Handle < 0 && errno == ENOENT && Make) {
    // EEXIST is no failure here: another process may have made the folder since the first open,
    // and the open below judges what stands there now.
    if (::mkdirat(Folder, Name.c_str(), 0777) != 0 && errno != EEXIST) RaiseStep(Path, Folder, Name, errno);
    Handle = ::openat(Folder, Name.c_str(), FolderFlags);
  }
  if (Handle < 0) RaiseStep(Path, Folder, Name, errno);
  return Handle;
}

// Whatever stands at Name, unless it is a folder, which the caller's own call then refuses.
void RemoveAt(int Folder, const std::string& Name) { ::unlinkat(Folder, Name.c_str(), 0); }

}  // namespace

TSafeFolder::TSafeFolder(const std::u16string& Root) : FNative(ToNativePath(Root.empty() ? u"." : Root)) {
  FHandle = TDescriptor(::open(FNative.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Kept rather than thrown, so construction succeeds and the later call can raise the error that
  // suits it. 0 means the root is open.
  if (FHandle.Get() < 0) FOpenError = errno;
}

std::string TSafeFolder::NativePathOf(const std::u16string& Name) const {
  return NativeChild(FNative, ToNativePath(Name));
}

void TSafeFolder::CheckOpen() const {
  if (FOpenError != 0) throw EInOutError("Cannot open directory \"" + FNative + "\". " + ReasonOf(FOpenError));
}

TSafeFolder TSafeFolder::Below(const TPathSteps& Steps, bool Make) const {
  if (Steps.empty() && FOpenError != 0) {
    TSafeFolder Unopened(TDescriptor(), FNative);  // CreateFile says why, naming its file
    Unopened.FOpenError = FOpenError;
    return Unopened;
  }
  CheckOpen();
  // A duplicate descriptor, so that the result does not depend on this folder's staying open, even
  // when there are no steps.
  TSafeFolder Folder(TDescriptor(::fcntl(FHandle.Get(), F_DUPFD_CLOEXEC, 0)), FNative);
  // From "/srv" with steps a and b, a is opened in the root's descriptor and b in a's, while
  // FNative grows to "/srv/a" and then "/srv/a/b". A failing step throws, but folders made before
  // it stay.
  for (const std::u16string& Step : Steps) {
    const std::string Name = ToNativePath(Step);
    std::string Path = NativeChild(Folder.FNative, Name);
    TDescriptor Handle(OpenStep(Folder.FHandle.Get(), Name, Path, Make));
    Folder = TSafeFolder(std::move(Handle), std::move(Path));
  }
  return Folder;
}

TPendingFile TSafeFolder::CreatePendingFile(const std::u16string& For) const {
  const std::string Path = NativePathOf(For);
  // Not left to CheckOpen, whose EInOutError would name the folder instead of the file.
  if (FOpenError != 0) throw EFCreateError("Cannot create file \"" + Path + "\". " + ReasonOf(FOpenError));
  TPendingFile File(*this, For);
  // Linking an unnamed file in goes through its /proc entry; without /proc it gets a name at once.
  static const bool CanLinkUnnamed = ::access("/proc/self/fd", X_OK) == 0;
  // O_EXCL is left out on purpose: with O_TMPFILE it would forbid linking the file in later. A
  // failure, or -1 without /proc, leads into the loop below.
  int Handle = CanLinkUnnamed ? ::openat(FHandle.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666) : -1;
  while (Handle < 0) {
    // Where the file system has no unnamed files, or refuses this one, a temporary name says why.
    File.FTemporary = NewTemporaryFileName();
    Handle = ::openat(FHandle.Get(), ToNativePath(File.FTemporary).c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (Handle < 0 && errno != EEXIST) {
      // The name was not created by this call, so the destructor of File must not remove it.
      File.FTemporary.clear();
      throw EFCreateError("Cannot create file \"" + Path + "\". " + ReasonOf(errno));
    }
  }
  // The stream takes over the descriptor; this copy of the number only serves LinkUnder and must
  // not be closed.
  File.FHandle = Handle;
  File.FStream = TFileStream::Adopt(FromNativePath(Path), Handle);
  return File;
}

std::u16string TSafeFolder::MakeTemporaryLink(const std::u16string& Target) const {
  CheckOpen();
  for (;;) {
    const std::u16string Name = NewTemporaryFileName();
    // symlinkat refuses a name in use instead of replacing it, so EEXIST just means another name
    // is tried. Target is stored as text and need not exist.
    if (::symlinkat(ToNativePath(Target).c_str(), FHandle.Get(), ToNativePath(Name).c_str()) == 0) return Name;
    if (errno != EEXIST)
      throw EInOutError("Cannot create link \"" + NativePathOf(Name) + "\". " + ReasonOf(errno));
  }
}

void TSafeFolder::RenameOver(const std::u16string& From, const std::u16string& Name) const {
  CheckOpen();
  // Both names lie in the same folder, which lets the system swap them in one step, without a
  // moment when Name is missing.
  if (::renameat(FHandle.Get(), ToNativePath(From).c_str(), FHandle.Get(), ToNativePath(Name).c_str()) != 0) {
    throw EFCreateError("Cannot create file \"" + NativePathOf(Name) + "\". " + ReasonOf(errno));
  }
}

void TSafeFolder::Remove(const std::u16string& Name) const {
  // A failed removal is not reported, which suits the cleanup in the destructor of TPendingFile.
  if (FHandle.Get() >= 0) RemoveAt(FHandle.Get(), ToNativePath(Name));
}

void TSafeFolder::SetLinkTime(const std::u16string& Name, const TFileTime& Modified) const {
  CheckOpen();
  // The first entry is the access time, left as it is; the second is the modification time.
  const timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(Modified.Seconds), Modified.Nanoseconds}};
  if (::utimensat(FHandle.Get(), ToNativePath(Name).c_str(), Times, AT_SYMLINK_NOFOLLOW) != 0) {
    throw EInOutError("Cannot set the time of \"" + NativePathOf(Name) + "\". " + ReasonOf(errno));
  }
}

void TSafeFolder::SetAttributes(std::optional<TFileTime> Modified, std::optional<uint32_t> Mode) const {
  CheckOpen();
  SetAttributesOf(FHandle.Get(), FNative, Modified, Mode);
}

// A file that is still unnamed needs no removal, as it vanishes once its descriptor is closed.
TPendingFile::~TPendingFile() {
  if (!FPlaced && !FTemporary.empty()) {
    FStream.reset();
    FFolder->Remove(FTemporary);
  }
}

// The moved-from object has a null stream, so Stream must not be called on it again.
TPendingFile::TPendingFile(TPendingFile&& Other) noexcept
    : FFolder(Other.FFolder),
      FName(std::move(Other.FName)),
      FTemporary(std::move(Other.FTemporary)),
      FStream(std::move(Other.FStream)),
      FHandle(Other.FHandle),
      FPlaced(Other.FPlaced) {
  Other.FPlaced = true;  // nothing left for it to remove
}

int TPendingFile::LinkUnder(const std::u16string& Name) const {
  const std::string Unnamed = "/proc/self/fd/" + std::to_string(FHandle);
  // The /proc entry is itself a link, and AT_SYMLINK_FOLLOW makes linkat take the open file behind
  // it. linkat does not replace an existing name, hence the EEXIST that Place handles.
  const int Linked = ::linkat(AT_FDCWD, Unnamed.c_str(), FFolder->FHandle.Get(), ToNativePath(Name).c_str(),
                              AT_SYMLINK_FOLLOW);
  return Linked == 0 ? 0 : errno;
}

void TPendingFile::Place() {
  if (FTemporary.empty()) {
    int Error = LinkUnder(FName);
    if (Error == 0) {
      FPlaced = true;
      return;
    }
    // Something stands at the name: the file takes a temporary one, then moves over it at once.
    while (Error == EEXIST) {
      FTemporary = NewTemporaryFileName();
      Error = LinkUnder(FTemporary);
    }
    if (Error != 0) {
      // The link failed, so the file is unnamed again and the destructor has nothing to remove.
      FTemporary.clear();
      throw EFCreateError("Cannot create file \"" + FFolder->NativePathOf(FName) + "\". " + ReasonOf(Error));
    }
  }
  // If this throws, FPlaced is still false and the destructor removes the temporary name.
  FFolder->RenameOver(FTemporary, FName);
  FPlaced = true;
}

}  // namespace corvane

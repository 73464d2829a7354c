#include "platform/SafePath.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "platform/Exceptions.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string ReasonOf(int Error) { return std::generic_category().message(Error); }

bool IsLinkAt(int Folder, const std::string& Name) {
  struct stat Info {};
  return ::fstatat(Folder, Name.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(Info.st_mode);
}

[[noreturn]] void RaiseStep(const std::string& Path, int Folder, const std::string& Name, int Error) {
  if (IsLinkAt(Folder, Name)) {
    throw EInOutError("Cannot write below \"" + Path + "\". It is a symbolic link, which is never followed");
  }
  throw EInOutError("Cannot create directory \"" + Path + "\". " + ReasonOf(Error));
}

TDescriptor OpenStep(int Folder, const std::string& Name, const std::string& Path) {
  const int Handle = ::openat(Folder, Name.c_str(), FolderFlags);
  if (Handle < 0) RaiseStep(Path, Folder, Name, errno);
  return TDescriptor(Handle);
}

// Whatever stands at Name, unless it is a folder, which the caller's own call then refuses.
void RemoveAt(int Folder, const std::string& Name) { ::unlinkat(Folder, Name.c_str(), 0); }

}  // namespace

TSafeFolder::TSafeFolder(const std::u16string& Root) : FRoot(Root.empty() ? u"." : Root) {}

TDescriptor TSafeFolder::OpenRoot(const TPathSteps& Steps) const {
  TDescriptor Root(::open(ToNativePath(FRoot).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Root.Get() < 0) throw EFCreateError("Cannot create file \"" + NativePathOf(Steps) + "\". " + ReasonOf(errno));
  return Root;
}

std::string TSafeFolder::NativePathOf(const TPathSteps& Steps) const {
  std::u16string Path = FRoot;
  for (const std::u16string& Step : Steps) Path = CombinePath(Path, Step);
  return ToNativePath(Path);
}

void TSafeFolder::MakeFolders(const TPathSteps& Steps) const {
  TDescriptor Folder = OpenRoot(Steps);
  TPathSteps Done;
  for (const std::u16string& Step : Steps) {
    Done.push_back(Step);
    const std::string Name = ToNativePath(Step);
    if (::mkdirat(Folder.Get(), Name.c_str(), 0777) != 0 && errno != EEXIST) {
      RaiseStep(NativePathOf(Done), Folder.Get(), Name, errno);
    }
    Folder = OpenStep(Folder.Get(), Name, NativePathOf(Done));
  }
}

TDescriptor TSafeFolder::ParentOf(const TPathSteps& Steps) const {
  TDescriptor Folder = OpenRoot(Steps);
  TPathSteps Done;
  for (size_t I = 0; I + 1 < Steps.size(); ++I) {
    Done.push_back(Steps[I]);
    Folder = OpenStep(Folder.Get(), ToNativePath(Steps[I]), NativePathOf(Done));
  }
  return Folder;
}

std::unique_ptr<TFileStream> TSafeFolder::CreateFile(const TPathSteps& Steps) const {
  const TDescriptor Folder = ParentOf(Steps);
  const std::string Name = ToNativePath(Steps.back());
  RemoveAt(Folder.Get(), Name);
  const int Handle = ::openat(Folder.Get(), Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  const std::string Path = NativePathOf(Steps);
  if (Handle < 0) throw EFCreateError("Cannot create file \"" + Path + "\". " + ReasonOf(errno));
  return TFileStream::Adopt(FromNativePath(Path), Handle);
}

void TSafeFolder::MakeLink(const TPathSteps& Steps, const std::u16string& Target) const {
  const TDescriptor Folder = ParentOf(Steps);
  const std::string Name = ToNativePath(Steps.back());
  RemoveAt(Folder.Get(), Name);
  if (::symlinkat(ToNativePath(Target).c_str(), Folder.Get(), Name.c_str()) != 0) {
    throw EInOutError("Cannot create link \"" + NativePathOf(Steps) + "\". " + ReasonOf(errno));
  }
}

void TSafeFolder::Remove(const TPathSteps& Steps) const {
  try {
    const TDescriptor Folder = ParentOf(Steps);
    RemoveAt(Folder.Get(), ToNativePath(Steps.back()));
  } catch (const Exception&) {
    // Nothing stands there that could be reached.
  }
}

void TSafeFolder::SetAttributes(const TPathSteps& Steps, std::optional<TFileTime> Modified,
                                std::optional<uint32_t> Mode) const {
  const TDescriptor Folder = ParentOf(Steps);
  const std::string Name = ToNativePath(Steps.back());
  const std::string Path = NativePathOf(Steps);
  if (Mode) {
    // Opened without following, so a link put in its place is never changed through.
    const TDescriptor Item(::openat(Folder.Get(), Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (Item.Get() >= 0 && ::fchmod(Item.Get(), static_cast<mode_t>(*Mode)) != 0) {
      throw EInOutError("Cannot set the permissions of \"" + Path + "\". " + ReasonOf(errno));
    }
  }
  if (Modified) {
    const timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(Modified->Seconds), Modified->Nanoseconds}};
    if (::utimensat(Folder.Get(), Name.c_str(), Times, AT_SYMLINK_NOFOLLOW) != 0) {
      throw EInOutError("Cannot set the time of \"" + Path + "\". " + ReasonOf(errno));
    }
  }
}

}  // namespace corvane

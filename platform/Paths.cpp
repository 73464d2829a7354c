#include "platform/Paths.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/Exceptions.hpp"
#include "platform/ReplacingFile.hpp"
#include "platform/Text.hpp"

namespace corvane {

namespace {

bool IsDelimiter(char16_t C) {
#ifdef _WIN32
  return C == u'\\' || C == u'/' || C == u':';
#else
  return C == PathDelim;
#endif
}

// The native form of a path that is about to reach the system; EInvalidPath when it holds a
// character that would silently cut it short there.
std::string CheckedNativePath(const std::u16string& Path) {
  if (HasInvalidPathChars(Path)) throw EInvalidPath();
  return ToNativePath(Path);
}

std::string ReasonOf(int Error) { return std::generic_category().message(Error); }

[[noreturn]] void RaiseInOut(const char* What, const std::string& Path, int Error) {
  throw EInOutError(std::string(What) + " \"" + Path + "\". " + ReasonOf(Error));
}

bool IsFolder(const std::string& Native) {
  struct stat Info {};
  return ::stat(Native.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// The folder above Native, without trailing separators; empty above a relative path's first
// component. The root is its own parent.
std::string ParentOf(const std::string& Native) {
  const size_t Delim = Native.find_last_of('/');
  if (Delim == std::string::npos) return {};
  const size_t End = Native.find_last_not_of('/', Delim);
  return End == std::string::npos ? "/" : Native.substr(0, End + 1);
}

std::string WithoutTrailingDelims(const std::string& Native) {
  const size_t End = Native.find_last_not_of('/');
  if (End == std::string::npos) return Native.empty() ? Native : "/";
  return Native.substr(0, End + 1);
}

std::string NativeChild(const std::string& Native, const std::string& Name) {
  if (Native.empty()) return Name;
  return Native.back() == '/' ? Native + Name : Native + '/' + Name;
}

// Dir is the caller's form of the folder, Native the form the system knows it by; descending on
// the native names keeps working below a name that is not valid UTF-8.
void AppendTree(const std::u16string& Dir, const std::string& Native, bool KeepDanglingLinks,
                std::vector<TDirEntry>& Out) {
  namespace fs = std::filesystem;
  std::error_code Error;
  fs::directory_iterator It(Native.empty() ? "." : Native, Error);
  if (Error) RaiseInOut("Cannot list directory", Native, Error.value());

  struct TChild {
    std::string Name;
    bool IsDirectory;
    bool IsLink;
  };
  std::vector<TChild> Children;
  for (const fs::directory_iterator End; It != End; It.increment(Error)) {
    if (Error) break;
    const bool IsLink = It->is_symlink(Error);
    // The listing gives each entry's type; only a link's target needs a look of its own.
    const fs::file_type Target = IsLink ? It->status(Error).type()
                                        : (It->is_directory(Error)      ? fs::file_type::directory
                                           : It->is_regular_file(Error) ? fs::file_type::regular
                                                                        : fs::file_type::unknown);
    if (Error) {
      // A dangling or looping link has no target, and an entry removed meanwhile is gone.
      if (!IsLink && Error != std::errc::no_such_file_or_directory) break;
      Error.clear();
      if (IsLink && KeepDanglingLinks) Children.push_back({It->path().filename().native(), false, true});
      continue;
    }
    // Sockets, pipes and devices are no files to read: a pipe would block its reader for ever.
    if (Target != fs::file_type::regular && Target != fs::file_type::directory) continue;
    // What a kill left of a file being replaced is no one's file.
    if (Target == fs::file_type::regular && IsTemporaryFileName(FromNativePath(It->path().filename().native())))
      continue;
    Children.push_back({It->path().filename().native(), Target == fs::file_type::directory, IsLink});
  }
  if (Error) RaiseInOut("Cannot list directory", Native, Error.value());

  std::sort(Children.begin(), Children.end(), [](const TChild& A, const TChild& B) { return A.Name < B.Name; });
  for (const TChild& Child : Children) {
    const std::u16string Path = CombinePath(Dir, FromNativePath(Child.Name));
    Out.push_back({Path, Child.IsDirectory, Child.IsLink});
    if (Child.IsDirectory && !Child.IsLink)
      AppendTree(Path, NativeChild(Native, Child.Name), KeepDanglingLinks, Out);
  }
}

}  // namespace

std::u16string ExtractFileName(const std::u16string& Path) {
  const auto Last = std::find_if(Path.rbegin(), Path.rend(), IsDelimiter);
  return std::u16string(Last.base(), Path.end());
}

std::u16string ExtractFilePath(const std::u16string& Path) {
  const auto Last = std::find_if(Path.rbegin(), Path.rend(), IsDelimiter);
  return std::u16string(Path.begin(), Last.base());
}

std::u16string CombinePath(const std::u16string& Path, const std::u16string& Name) {
  if (HasInvalidPathChars(Path) || HasInvalidPathChars(Name)) throw EInvalidPath();
  if (Path.empty()) return Name;
  if (Name.empty()) return Path;
  if (IsDelimiter(Path.back())) return Path + Name;
  return Path + PathDelim + Name;
}

bool HasInvalidPathChars(const std::u16string& Path) {
#ifdef _WIN32
  return std::any_of(Path.begin(), Path.end(),
                     [](char16_t C) { return C < 0x20 || C == u'"' || C == u'<' || C == u'>' || C == u'|'; });
#else
  return Path.find(u'\0') != std::u16string::npos;
#endif
}

void ForceDirectories(const std::u16string& Dir) {
  // Walk up to the first folder that exists, then create the missing ones top down.
  std::vector<std::string> Missing;
  std::string Native = WithoutTrailingDelims(CheckedNativePath(Dir));
  while (!Native.empty()) {
    struct stat Info {};
    if (::stat(Native.c_str(), &Info) == 0) {
      if (S_ISDIR(Info.st_mode)) break;
      RaiseInOut("Cannot create directory", Native, EEXIST);
    }
    const int Error = errno;
    if (Error != ENOENT && Error != ENOTDIR) RaiseInOut("Cannot create directory", Native, Error);
    Missing.push_back(Native);
    Native = ParentOf(Native);
  }
  for (auto It = Missing.rbegin(); It != Missing.rend(); ++It) {
    if (::mkdir(It->c_str(), 0777) == 0) continue;
    const int Error = errno;
    // Someone else may have made it meanwhile.
    if (Error != EEXIST || !IsFolder(*It)) RaiseInOut("Cannot create directory", *It, Error);
  }
}

bool DirectoryExists(const std::u16string& Dir) {
  return !HasInvalidPathChars(Dir) && IsFolder(ToNativePath(Dir));
}

bool FileExists(const std::u16string& FileName) {
  if (HasInvalidPathChars(FileName)) return false;
  struct stat Info {};
  return ::stat(ToNativePath(FileName).c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

void DeleteFile(const std::u16string& FileName) {
  const std::string Native = CheckedNativePath(FileName);
  if (::unlink(Native.c_str()) != 0 && errno != ENOENT) RaiseInOut("Cannot delete file", Native, errno);
}

std::vector<TDirEntry> ListDirectoryTree(const std::u16string& Dir, bool KeepDanglingLinks) {
  std::vector<TDirEntry> Out;
  AppendTree(Dir, CheckedNativePath(Dir), KeepDanglingLinks, Out);
  return Out;
}

std::vector<std::u16string> ListFilesRecursive(const std::u16string& Dir) {
  std::vector<std::u16string> Files;
  for (TDirEntry& Entry : ListDirectoryTree(Dir)) {
    if (!Entry.IsDirectory) Files.push_back(std::move(Entry.Path));
  }
  return Files;
}

std::string ToNativePath(const std::u16string& Path) { return Utf16ToBytes(Path); }

std::u16string FromNativePath(const std::string& Path) { return BytesToUtf16(Path); }

std::u16string CurrentDirectory() {
  std::error_code Error;
  const std::filesystem::path Current = std::filesystem::current_path(Error);
  if (Error) throw EInOutError("Cannot read the current directory. " + ReasonOf(Error.value()));
  return FromNativePath(Current.native());
}

}  // namespace corvane

// Paths on the platform's own separator, folders and the recursive listing.
#pragma once

#include <string>
#include <vector>

namespace corvane {

#ifdef _WIN32
inline constexpr char16_t PathDelim = u'\\';
#else
inline constexpr char16_t PathDelim = u'/';
#endif

// The part after the last separator (and, on Windows, the last drive colon).
std::u16string ExtractFileName(const std::u16string& Path);
// Everything up to and including the last separator; empty when there is none.
std::u16string ExtractFilePath(const std::u16string& Path);
// Path, one separator unless Path already ends in one (or a drive colon), then Name. An empty
// Path gives Name, an empty Name gives Path. EInvalidPath when either holds a character a path
// may not hold (NUL on POSIX).
std::u16string CombinePath(const std::u16string& Path, const std::u16string& Name);
bool HasInvalidPathChars(const std::u16string& Path);

// Creates Dir and every missing folder above it; EInOutError naming the folder and the reason.
void ForceDirectories(const std::u16string& Dir);
bool DirectoryExists(const std::u16string& Dir);
bool FileExists(const std::u16string& FileName);
void DeleteFile(const std::u16string& FileName);  // silent when missing

struct TDirEntry {
  std::u16string Path;  // Dir joined with the relative path
  bool IsDirectory = false;
  bool IsLink = false;  // a symbolic link; IsDirectory tells what it points to
};
// Everything below Dir at every depth, hidden entries included, each folder's children sorted by
// name and a subfolder's contents listed right after the subfolder itself. Links are not
// followed into (a link counts as what it points to); dangling links (unless KeepDanglingLinks),
// pipes, sockets and devices are left out, and so are the temporary files of replacements a kill
// left behind (IsTemporaryFileName). EInOutError when Dir cannot be listed.
std::vector<TDirEntry> ListDirectoryTree(const std::u16string& Dir, bool KeepDanglingLinks = false);
// The files of ListDirectoryTree, in the same order.
std::vector<std::u16string> ListFilesRecursive(const std::u16string& Dir);

// The native (UTF-8 on POSIX) form of a path and back; a name that is not valid UTF-8 keeps its
// stray bytes as BytesToUtf16 maps them, so it reaches the system as it was listed.
std::string ToNativePath(const std::u16string& Path);
std::u16string FromNativePath(const std::string& Path);
std::u16string CurrentDirectory();

}  // namespace corvane

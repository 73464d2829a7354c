// What the user asked for on the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/ZipFile.hpp"
#include "platform/Exceptions.hpp"

namespace corvane {

// Wrong usage: an unknown command or option, a missing or surplus argument.
class EUsageError : public Exception {
public:
  using Exception::Exception;
};

// An operand or a file option's value that stands for standard input, or, as the archive that
// create writes, for standard output.
inline constexpr std::u16string_view StandardInputName = u"-";

struct TCommandRow;

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  const TCommandRow* Command = nullptr;  // a row of the command table; null with --help or --version
  std::u16string Archive;
  // The operands after the archive: DIR and then names for extract, the paths to add for create
  // and add, names for the others.
  std::vector<std::u16string> Paths;
  std::vector<std::u16string> Excludes;  // --exclude, each a pattern
  bool Tsv = false;
  bool Json = false;
  TZipCompression Method = DefaultCompression;  // for create and add
  std::optional<int> Level;    // the method's own; none: its default
  int Threads = 0;             // 0: one per core
  bool Symlinks = false;       // a symbolic link stored as a link, not followed
  // --password-file: its first line is the password; empty when not given, "-" for standard input.
  std::u16string PasswordFile;
  bool Encrypt = false;
  // Extract: what becomes of a file already at an entry's place; unset: asked at a terminal,
  // replaced otherwise.
  enum TExisting { exUnset, exReplace, exKeep } Existing = exUnset;
  // Create and add: paths to add, one a line (NUL-separated with NulSeparated), besides the
  // operands; "-" for standard input.
  std::u16string NamesFrom;
  bool NulSeparated = false;
  bool JunkPaths = false;  // each file under its last name component
  bool Update = false;     // add: only files newer than their entry, or new
  bool Freshen = false;    // add: only files newer than their entry
};

// Args are the arguments after the program's name, in the system's encoding. EUsageError when
// they do not form a command; with --help or --version nothing else is checked.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

}  // namespace corvane

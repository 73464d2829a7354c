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

struct TCommandSpec;

struct TCommandLine {
  bool Help = false;
  bool Version = false;
  const TCommandSpec* Command = nullptr;  // a row of the command table; null with --help or --version
  std::u16string Archive;
  // The operands after the archive: DIR for extract, the paths to add for create and add.
  std::vector<std::u16string> Paths;
  bool Tsv = false;
  TZipCompression Method = DefaultCompression;  // for create and add
  std::optional<int> Level;    // the method's own; none: its default
  int Threads = 0;             // 0: one per core
  bool Symlinks = false;       // a symbolic link stored as a link, not followed
  // --password-file: its first line is the password; empty when not given, "-" for standard input.
  std::u16string PasswordFile;
  bool Encrypt = false;
};

// Args are the arguments after the program's name, in the system's encoding. EUsageError when
// they do not form a command; with --help or --version nothing else is checked.
TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

}  // namespace corvane

#include "app/cli/CommandLine.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <string_view>
#include <system_error>

#include "platform/Paths.hpp"

namespace corvane {

const char* const UsageText =
    "Usage: corvane-zip COMMAND ARCHIVE [ARGUMENT...] [OPTION...]\n"
    "\n"
    "Commands:\n"
    "  list ARCHIVE [--tsv]    the entries with their sizes, date and name; --tsv: name,\n"
    "                          compressed size, size, method, CRC-32, modified, comment\n"
    "  test ARCHIVE            read every entry and check its size and CRC-32\n"
    "  extract ARCHIVE [DIR]   every entry below DIR (default: the current folder)\n"
    "  create ARCHIVE PATH...  a new archive: a file under its own name, a folder with\n"
    "                          everything below it under the folder's own name\n"
    "  add ARCHIVE FILE...     append files (or folders) to an existing archive\n"
    "\n"
    "Options:\n"
    "  --method NAME  compress with NAME: store, deflate (the default), bzip2, xz or zstd\n"
    "             (create, add)\n"
    "  --level N  the method's own level: 1-12 for deflate (default 6; 1 the fastest,\n"
    "             12 the smallest, 10-12 far slower than 9 for a few per cent less),\n"
    "             1-9 for bzip2 (default 9), 0-9 for xz (default 6),\n"
    "             1-19 for zstd (default 3)\n"
    "             (create, add)\n"
    "  --store    the same as --method store\n"
    "  --password-file FILE  the password is FILE's first line (test, extract, create, add);\n"
    "             without it, at a terminal, it is asked for when an entry is encrypted\n"
    "  --encrypt  encrypt new entries with AES-256 under that password (create, add)\n"
    "  --symlinks store a symbolic link as a link instead of following it (create, add)\n"
    "  --threads N  work on N threads at once (all but list; default: one per core)\n"
    "  --tsv      tab-separated listing (list)\n"
    "  --help     show this help\n"
    "  --version  show the version\n"
    "  --         take every later argument as a name\n"
    "\n"
    "Exit status: 0 success, 1 the operation failed, 2 wrong usage.\n";

namespace {

struct TCommandRule {
  const char* Name;
  TCommand Command;
  const char* SecondOperand;  // what the operand after ARCHIVE is called; null when none is taken
  bool SecondRequired;
  bool Repeats;
  bool TakesTsv;
  bool TakesMethod;
  bool TakesThreads;
  bool TakesPassword;
  bool TakesEncrypt;
};

constexpr std::array<TCommandRule, 5> CommandRules{{
    {"list", cmList, nullptr, false, false, true, false, false, false, false},
    {"test", cmTest, nullptr, false, false, false, false, true, true, false},
    {"extract", cmExtract, "DIR", false, false, false, false, true, true, false},
    {"create", cmCreate, "PATH", true, true, false, true, true, true, true},
    {"add", cmAdd, "FILE", true, true, false, true, true, true, true},
}};

constexpr std::string_view ThreadsOption = "--threads";
constexpr std::string_view MethodOption = "--method";
constexpr std::string_view LevelOption = "--level";
constexpr std::string_view PasswordFileOption = "--password-file";
// Options whose value may come as the next argument.
constexpr std::array<std::string_view, 4> ValueOptions = {ThreadsOption, MethodOption, LevelOption,
                                                          PasswordFileOption};

// The methods corvane-zip compresses with, and the levels each takes (the engine's own ranges).
struct TMethodRule {
  std::string_view Name;
  TZipCompression Method;
  int MinLevel;
  int MaxLevel;  // below MinLevel: takes no level
};

constexpr std::array<TMethodRule, 5> MethodRules{{
    {"store", 0, 0, -1},
    {"deflate", 8, 1, 12},
    {"bzip2", 12, 1, 9},
    {"xz", 95, 0, 9},
    {"zstd", 93, 1, 19},
}};

struct TSplitArgs {
  std::vector<std::string> Options;
  std::vector<std::string> Operands;
};

// "--" ends the options; a lone "-" is an operand. "--threads N" becomes "--threads=N", and so
// do the other options that take a value.
TSplitArgs SplitArgs(const std::vector<std::string>& Args) {
  TSplitArgs Split;
  bool OptionsEnded = false;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (!OptionsEnded && Arg == "--") {
      OptionsEnded = true;
    } else if (!OptionsEnded && I + 1 < Args.size() &&
               std::find(ValueOptions.begin(), ValueOptions.end(), Arg) != ValueOptions.end()) {
      Split.Options.push_back(Arg + "=" + Args[++I]);
    } else if (!OptionsEnded && Arg.size() > 1 && Arg[0] == '-') {
      Split.Options.push_back(Arg);
    } else {
      Split.Operands.push_back(Arg);
    }
  }
  return Split;
}

// The whole number Text gives, if it is one from Min to Max.
std::optional<int> NumberIn(const std::string& Text, int Min, int Max) {
  int Number = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Number);
  if (Error != std::errc() || End != Text.data() + Text.size() || Number < Min || Number > Max)
    return std::nullopt;
  return Number;
}

int ThreadCount(const std::string& Text) {
  const std::optional<int> Count = NumberIn(Text, 1, 1024);
  if (!Count) {
    throw EUsageError(std::string(ThreadsOption) + " takes a number of threads from 1 to 1024, not '" + Text +
                      "'");
  }
  return *Count;
}

const TMethodRule& FindMethod(const std::string& Name) {
  const auto It = std::find_if(MethodRules.begin(), MethodRules.end(), [&](const TMethodRule& Rule) {
    return Name == Rule.Name;
  });
  if (It == MethodRules.end()) {
    throw EUsageError(std::string(MethodOption) + " takes store, deflate, bzip2, xz or zstd, not '" + Name + "'");
  }
  return *It;
}

// The level, given before or after the method, must be one of the method's own.
void CheckLevel(const TMethodRule& Method, const std::optional<std::string>& Level, TCommandLine& Line) {
  if (!Level) return;
  const std::string Prefix = std::string(LevelOption) + " ";
  if (Method.MaxLevel < Method.MinLevel)
    throw EUsageError(Prefix + "does not apply to " + std::string(Method.Name));
  Line.Level = NumberIn(*Level, Method.MinLevel, Method.MaxLevel);
  if (!Line.Level) {
    throw EUsageError(Prefix + "of " + std::string(Method.Name) + " takes " + std::to_string(Method.MinLevel) +
                      " to " + std::to_string(Method.MaxLevel) + ", not '" + *Level + "'");
  }
}

// The value of "--name=value", or EUsageError when it has none.
std::string ValueOf(const std::string& Option, std::string_view Name, const char* What) {
  if (Option.size() == Name.size() || Option[Name.size()] != '=') {
    throw EUsageError(std::string(Name) + " takes " + What);
  }
  return Option.substr(Name.size() + 1);
}

bool IsOption(const std::string& Option, std::string_view Name) {
  return Option.starts_with(Name) && (Option.size() == Name.size() || Option[Name.size()] == '=');
}

const TCommandRule& FindRule(const std::string& Name) {
  const auto It = std::find_if(CommandRules.begin(), CommandRules.end(), [&](const TCommandRule& Rule) {
    return Name == Rule.Name;
  });
  if (It == CommandRules.end()) throw EUsageError("unknown command '" + Name + "'");
  return *It;
}

// What the options give that is checked once all are in.
struct TMethodChoice {
  const TMethodRule* Method = &MethodRules[1];
  std::optional<std::string> Level;
};

void ApplyOption(const TCommandRule& Rule, const std::string& Option, TCommandLine& Line, TMethodChoice& Choice) {
  auto Refuse = [&](std::string_view Name) {
    throw EUsageError(std::string(Rule.Name) + ": " + std::string(Name) + " does not apply");
  };
  if (Option == "--tsv") {
    if (!Rule.TakesTsv) Refuse(Option);
    Line.Tsv = true;
  } else if (Option == "--store") {
    if (!Rule.TakesMethod) Refuse(Option);
    Choice.Method = &FindMethod("store");
  } else if (IsOption(Option, ThreadsOption)) {
    if (!Rule.TakesThreads) Refuse(ThreadsOption);
    Line.Threads = ThreadCount(ValueOf(Option, ThreadsOption, "a number of threads"));
  } else if (IsOption(Option, MethodOption)) {
    if (!Rule.TakesMethod) Refuse(MethodOption);
    Choice.Method = &FindMethod(ValueOf(Option, MethodOption, "a method's name"));
  } else if (IsOption(Option, LevelOption)) {
    if (!Rule.TakesMethod) Refuse(LevelOption);
    Choice.Level = ValueOf(Option, LevelOption, "a level");
  } else if (IsOption(Option, PasswordFileOption)) {
    if (!Rule.TakesPassword) Refuse(PasswordFileOption);
    Line.PasswordFile = FromNativePath(ValueOf(Option, PasswordFileOption, "a file"));
  } else if (Option == "--encrypt") {
    if (!Rule.TakesEncrypt) Refuse(Option);
    Line.Encrypt = true;
  } else if (Option == "--symlinks") {
    if (!Rule.TakesMethod) Refuse(Option);
    Line.Symlinks = true;
  } else {
    throw EUsageError("unknown option '" + Option + "'");
  }
}

void TakeOperands(const TCommandRule& Rule, const std::vector<std::string>& Operands, TCommandLine& Line) {
  const std::string Prefix = std::string(Rule.Name) + ": ";
  if (Operands.size() < 2) throw EUsageError(Prefix + "missing ARCHIVE");
  if (Rule.SecondRequired && Operands.size() < 3) {
    throw EUsageError(Prefix + "missing " + Rule.SecondOperand);
  }
  const size_t MaxOperands = Rule.Repeats ? SIZE_MAX : (Rule.SecondOperand ? 3 : 2);
  if (Operands.size() > MaxOperands) {
    throw EUsageError(Prefix + "unexpected argument '" + Operands[MaxOperands] + "'");
  }
  Line.Archive = FromNativePath(Operands[1]);
  for (size_t I = 2; I < Operands.size(); ++I) Line.Paths.push_back(FromNativePath(Operands[I]));
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  const TSplitArgs Split = SplitArgs(Args);
  TCommandLine Line;
  Line.Help = std::find(Split.Options.begin(), Split.Options.end(), "--help") != Split.Options.end();
  Line.Version = std::find(Split.Options.begin(), Split.Options.end(), "--version") != Split.Options.end();
  if (Line.Help || Line.Version) return Line;

  if (Split.Operands.empty()) throw EUsageError("missing command");
  const TCommandRule& Rule = FindRule(Split.Operands[0]);
  Line.Command = Rule.Command;
  TMethodChoice Choice;
  for (const std::string& Option : Split.Options) ApplyOption(Rule, Option, Line, Choice);
  Line.Method = Choice.Method->Method;
  CheckLevel(*Choice.Method, Choice.Level, Line);
  if (Line.Encrypt && Line.PasswordFile.empty()) {
    throw EUsageError(std::string(Rule.Name) + ": --encrypt needs " + std::string(PasswordFileOption));
  }
  TakeOperands(Rule, Split.Operands, Line);
  return Line;
}

}  // namespace corvane

#include "app/cli/CommandLine.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/Paths.hpp"

namespace corvane {

const char* const UsageText =
    "Usage: corvane-zip COMMAND ARCHIVE [ARGUMENT...] [OPTION...]\n"
    "\n"
    "Commands:\n"
    "  list ARCHIVE [--tsv]    the entries with their sizes, date and name (a * after the\n"
    "                          method: encrypted); --tsv: name, compressed size, size,\n"
    "                          method, CRC-32, modified, comment, encryption\n"
    "  test ARCHIVE            read every entry and check its size and CRC-32\n"
    "  extract ARCHIVE [DIR]   every entry below DIR (default: the current folder)\n"
    "  create ARCHIVE PATH...  a new archive: a file under its own name, a folder with\n"
    "                          everything below it under the folder's own name\n"
    "  add ARCHIVE FILE...     append files (or folders) to an existing archive\n"
    "\n"
    "Options:\n"
    "  --store    store entries uncompressed (create, add)\n"
    "  --password-file FILE  the password is FILE's first line (test, extract, create, add);\n"
    "             without it, at a terminal, it is asked for when an entry is encrypted\n"
    "  --encrypt  encrypt new entries with AES-256 under that password (create, add)\n"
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
  bool TakesStore;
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
constexpr std::string_view PasswordFileOption = "--password-file";

struct TSplitArgs {
  std::vector<std::string> Options;
  std::vector<std::string> Operands;
};

// "--" ends the options; a lone "-" is an operand. "--threads N" becomes "--threads=N", and so
// does "--password-file FILE".
TSplitArgs SplitArgs(const std::vector<std::string>& Args) {
  TSplitArgs Split;
  bool OptionsEnded = false;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (!OptionsEnded && Arg == "--") {
      OptionsEnded = true;
    } else if (!OptionsEnded && (Arg == ThreadsOption || Arg == PasswordFileOption) && I + 1 < Args.size()) {
      Split.Options.push_back(Arg + "=" + Args[++I]);
    } else if (!OptionsEnded && Arg.size() > 1 && Arg[0] == '-') {
      Split.Options.push_back(Arg);
    } else {
      Split.Operands.push_back(Arg);
    }
  }
  return Split;
}

// A whole number from 1 to 1024.
int ThreadCount(const std::string& Text) {
  int Count = 0;
  const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Count);
  if (Error != std::errc() || End != Text.data() + Text.size() || Count < 1 || Count > 1024) {
    throw EUsageError(std::string(ThreadsOption) + " takes a number of threads from 1 to 1024, not '" + Text + "'");
  }
  return Count;
}

const TCommandRule& FindRule(const std::string& Name) {
  const auto It = std::find_if(CommandRules.begin(), CommandRules.end(),
                               [&](const TCommandRule& Rule) { return Name == Rule.Name; });
  if (It == CommandRules.end()) throw EUsageError("unknown command '" + Name + "'");
  return *It;
}

[[noreturn]] void RaiseDoesNotApply(const TCommandRule& Rule, std::string_view Option) {
  throw EUsageError(std::string(Rule.Name) + ": " + std::string(Option) + " does not apply");
}

// The value of "NAME=VALUE" when Option is the option Name; nothing when it is not.
std::optional<std::string> ValueOf(const TCommandRule& Rule, const std::string& Option, std::string_view Name,
                                   bool Accepted, const char* Takes) {
  if (!Option.starts_with(Name)) return std::nullopt;
  if (!Accepted) RaiseDoesNotApply(Rule, Name);
  if (Option.size() == Name.size()) throw EUsageError(std::string(Name) + " takes " + Takes);
  if (Option[Name.size()] != '=') return std::nullopt;
  return Option.substr(Name.size() + 1);
}

void ApplyOption(const TCommandRule& Rule, const std::string& Option, TCommandLine& Line) {
  if (Option == "--tsv" || Option == "--store" || Option == "--encrypt") {
    const bool Accepted = Option == "--tsv" ? Rule.TakesTsv : Option == "--store" ? Rule.TakesStore : Rule.TakesEncrypt;
    if (!Accepted) RaiseDoesNotApply(Rule, Option);
    (Option == "--tsv" ? Line.Tsv : Option == "--store" ? Line.Store : Line.Encrypt) = true;
    return;
  }
  if (const auto File = ValueOf(Rule, Option, PasswordFileOption, Rule.TakesPassword, "a file")) {
    Line.PasswordFile = FromNativePath(*File);
    return;
  }
  if (const auto Count = ValueOf(Rule, Option, ThreadsOption, Rule.TakesThreads, "a number of threads")) {
    Line.Threads = ThreadCount(*Count);
    return;
  }
  throw EUsageError("unknown option '" + Option + "'");
}

void TakeOperands(const TCommandRule& Rule, const std::vector<std::string>& Operands,
                  TCommandLine& Line) {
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
  Line.Version =
      std::find(Split.Options.begin(), Split.Options.end(), "--version") != Split.Options.end();
  if (Line.Help || Line.Version) return Line;

  if (Split.Operands.empty()) throw EUsageError("missing command");
  const TCommandRule& Rule = FindRule(Split.Operands[0]);
  Line.Command = Rule.Command;
  for (const std::string& Option : Split.Options) ApplyOption(Rule, Option, Line);
  TakeOperands(Rule, Split.Operands, Line);
  if (Line.Encrypt && Line.PasswordFile.empty()) {
    throw EUsageError(std::string(Rule.Name) + ": --encrypt needs " + std::string(PasswordFileOption));
  }
  return Line;
}

}  // namespace corvane

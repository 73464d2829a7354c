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
    "  --store    store entries uncompressed (create, add)\n"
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
  bool TakesStore;
  bool TakesThreads;
};

constexpr std::array<TCommandRule, 5> CommandRules{{
    {"list", cmList, nullptr, false, false, true, false, false},
    {"test", cmTest, nullptr, false, false, false, false, true},
    {"extract", cmExtract, "DIR", false, false, false, false, true},
    {"create", cmCreate, "PATH", true, true, false, true, true},
    {"add", cmAdd, "FILE", true, true, false, true, true},
}};

constexpr std::string_view ThreadsOption = "--threads";

struct TSplitArgs {
  std::vector<std::string> Options;
  std::vector<std::string> Operands;
};

// "--" ends the options; a lone "-" is an operand. "--threads N" becomes "--threads=N".
TSplitArgs SplitArgs(const std::vector<std::string>& Args) {
  TSplitArgs Split;
  bool OptionsEnded = false;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (!OptionsEnded && Arg == "--") {
      OptionsEnded = true;
    } else if (!OptionsEnded && Arg == ThreadsOption && I + 1 < Args.size()) {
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

void ApplyOption(const TCommandRule& Rule, const std::string& Option, TCommandLine& Line) {
  if (Option == "--tsv" || Option == "--store" || Option == "--symlinks") {
    const bool Accepted = Option == "--tsv" ? Rule.TakesTsv : Rule.TakesStore;
    if (!Accepted) throw EUsageError(std::string(Rule.Name) + ": " + Option + " does not apply");
    (Option == "--tsv" ? Line.Tsv : Option == "--store" ? Line.Store : Line.Symlinks) = true;
    return;
  }
  if (Option.starts_with(ThreadsOption)) {
    if (!Rule.TakesThreads) throw EUsageError(std::string(Rule.Name) + ": " + std::string(ThreadsOption) + " does not apply");
    if (Option.size() == ThreadsOption.size()) throw EUsageError(std::string(ThreadsOption) + " takes a number of threads");
    if (Option[ThreadsOption.size()] == '=') {
      Line.Threads = ThreadCount(Option.substr(ThreadsOption.size() + 1));
      return;
    }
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
  return Line;
}

}  // namespace corvane

/*
 * Turns the argument strings into a TCommandLine or raises EUsageError. SplitArgs first sorts the
 * words into options, with their values joined on, and operands; the first operand then picks the
 * command's row, against which the rest is checked. Options are applied in the order typed, and
 * what depends on several of them waits until all are in. Operands after the command come last,
 * because their checks read NamesFrom and PasswordFile, which the options set.
 */
#include "app/cli/CommandLine.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <system_error>

#include "app/cli/CommandTable.hpp"
#include "app/cli/MethodOptions.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

// Spelled as in the option table. ApplyOption compares with these after the table has accepted the
// name, so a spelling that differs would leave the option accepted but without effect.
constexpr std::string_view ThreadsOption = "--threads";
constexpr std::string_view MethodOption = "--method";
constexpr std::string_view LevelOption = "--level";
constexpr std::string_view PasswordFileOption = "--password-file";

struct TSplitArgs {
  std::vector<std::string> Options;
  std::vector<std::string> Operands;
};

// An option's name, without the value that "--name=value" gives it.
std::string_view NameOf(std::string_view Option) { return Option.substr(0, Option.find('=')); }

// Looks up the whole word, so "--threads" is found but "--threads=4" is not, and the latter does
// not swallow the word after it.
bool TakesValue(const std::string& Arg) {
  const TOptionRow* Option = FindOption(Arg);
  return Option && !Option->Value.empty();
}

// "--" ends the options; a lone "-" is an operand. "--threads N" becomes "--threads=N", and so
// do the other options that take a value.
TSplitArgs SplitArgs(const std::vector<std::string>& Args) {
  TSplitArgs Split;
  bool OptionsEnded = false;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& Arg = Args[I];
    if (!OptionsEnded && Arg == "--") {
      OptionsEnded = true;
    } else if (!OptionsEnded && I + 1 < Args.size() && TakesValue(Arg)) {
      // The next word is taken whatever it looks like, so "--password-file -" becomes
      // "--password-file=-". A valued option that is the last word has nothing to take; it goes on
      // bare to the branch below, and ValueOf raises when it is applied.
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
  // from_chars stops at the first character that does not belong to the number, so "4x" leaves End
  // short of the text's end; an empty text or a number too large for int sets Error.
  if (Error != std::errc() || End != Text.data() + Text.size() || Number < Min || Number > Max)
    return std::nullopt;
  return Number;
}

int ThreadCount(const std::string& Text) {
  // Zero is refused, so the 0 in Threads that stands for one per core comes only from leaving the
  // option out.
  const std::optional<int> Count = NumberIn(Text, 1, 1024);
  if (!Count) {
    throw EUsageError(std::string(ThreadsOption) + " takes a number of threads from 1 to 1024, not '" + Text +
                      "'");
  }
  return *Count;
}

// ApplyOption keeps the address of the row returned, so the method rows must outlive the parse.
const TNamedMethod& MethodNamed(const std::string& Name) {
  const TNamedMethod* Method = FindMethod(Name);
  if (!Method) throw EUsageError(std::string(MethodOption) + " takes " + MethodNames() + ", not '" + Name + "'");
  return *Method;
}

// The level, given before or after the method, must be one of the method's own.
void CheckLevel(const TNamedMethod& Method, const std::optional<std::string>& Level, TCommandLine& Line) {
  if (!Level) return;
  const std::string Prefix = std::string(LevelOption) + " ";
  if (!Method.Levels) throw EUsageError(Prefix + "does not apply to " + std::string(Method.Name));
  // The range is the method's own, so the same text may pass for one method and raise for another.
  // A value outside it leaves Level unset, which is what the next line tests.
  Line.Level = NumberIn(*Level, Method.Levels->Min, Method.Levels->Max);
  if (!Line.Level) {
    throw EUsageError(Prefix + "of " + std::string(Method.Name) + " takes " + std::to_string(Method.Levels->Min) +
                      " to " + std::to_string(Method.Levels->Max) + ", not '" + *Level + "'");
  }
}

// The value of "--name=value", or EUsageError when it has none.
std::string ValueOf(const std::string& Option, std::string_view Name, const char* What) {
  // Name must be the start of Option, as NameOf gives it. "--level" is as long as the name and
  // raises; "--level=6" has its "=" at index 7 and gives "6". "--level=" gives an empty text,
  // which NumberIn then refuses.
  if (Option.size() == Name.size() || Option[Name.size()] != '=') {
    throw EUsageError(std::string(Name) + " takes " + What);
  }
  return Option.substr(Name.size() + 1);
}

// What the options give that is checked once all are in.
struct TMethodChoice {
  const TNamedMethod* Method = nullptr;  // none: the engine's default
  std::optional<std::string> Level;
};

// The option's row says whether the command takes it; its value is read here.
void ApplyOption(const TCommandRow& Command, const std::string& Option, TCommandLine& Line, TMethodChoice& Choice) {
  const std::string_view Name = NameOf(Option);
  const TOptionRow* Row = FindOption(Name);
  // Plain --help and --version end the parse before this, and SplitArgs consumes "--", so a row
  // taken everywhere turns up here only in a form such as "--help=x". The last test refuses a
  // value on an option that takes none, such as "--tsv=1".
  if (!Row || Row->Everywhere || (Row->Value.empty() && Name.size() < Option.size())) {
    throw EUsageError("unknown option '" + Option + "'");
  }
  if (!Takes(Command, Name)) {
    throw EUsageError(std::string(Command.Name) + ": " + std::string(Name) + " does not apply");
  }
  if (Name == "--tsv") {
    Line.Tsv = true;
  } else if (Name == "--store") {
    // Sets the same choice as --method, so the later of the two on the line wins.
    Choice.Method = &MethodNamed("store");
  } else if (Name == ThreadsOption) {
    Line.Threads = ThreadCount(ValueOf(Option, ThreadsOption, "a number of threads"));
  } else if (Name == MethodOption) {
    Choice.Method = &MethodNamed(ValueOf(Option, MethodOption, "a method's name"));
  } else if (Name == LevelOption) {
    Choice.Level = ValueOf(Option, LevelOption, "a level");
  } else if (Name == PasswordFileOption) {
    Line.PasswordFile = FromNativePath(ValueOf(Option, PasswordFileOption, "a file"));
  } else if (Name == "--encrypt") {
    Line.Encrypt = true;
  } else if (Name == "--symlinks") {
    Line.Symlinks = true;
  } else if (Name == "--json") {
    Line.Json = true;
  } else if (Name == "--exclude") {
    Line.Excludes.push_back(FromNativePath(ValueOf(Option, Name, "a pattern")));
  } else if (Name == "--overwrite") {
    Line.Existing = TCommandLine::exReplace;
  } else if (Name == "--skip-existing") {
    Line.Existing = TCommandLine::exKeep;
  } else if (Name == "--names-from") {
    Line.NamesFrom = FromNativePath(ValueOf(Option, Name, "a file"));
  } else if (Name == "-@") {
    Line.NamesFrom = std::u16string(StandardInputName);
  } else if (Name == "-0") {
    Line.NulSeparated = true;
  } else if (Name == "--junk-paths") {
    Line.JunkPaths = true;
  } else if (Name == "--update") {
    Line.Update = true;
  } else if (Name == "--freshen") {
    Line.Freshen = true;
  }
}

// Options that ask for opposite things, or for standard input twice.
void CheckTogether(const TCommandRow& Command, const std::vector<std::string>& Options, const TCommandLine& Line) {
  const std::string Prefix = std::string(Command.Name) + ": ";
  // Looks at the options as typed rather than at Line, because Line.Existing, for one, keeps only
  // the later of --overwrite and --skip-existing.
  const auto Given = [&](std::string_view Name) {
    return std::any_of(Options.begin(), Options.end(), [&](const std::string& Option) { return NameOf(Option) == Name; });
  };
  for (const auto& [One, Other] : {std::pair{"--tsv", "--json"}, {"--overwrite", "--skip-existing"},
                                   {"--update", "--freshen"}}) {
    if (Given(One) && Given(Other)) throw EUsageError(Prefix + One + " and " + Other + " do not go together");
  }
  if (Line.PasswordFile == StandardInputName && Line.NamesFrom == StandardInputName) {
    throw EUsageError(Prefix + "the password and the names cannot both come from standard input");
  }
  if (Line.NulSeparated && Line.NamesFrom.empty()) throw EUsageError(Prefix + "-0 needs --names-from or -@");
}

// The operands after ARCHIVE fill the command's in order; one that takes more takes all left.
void TakeOperands(const TCommandRow& Command, const std::vector<std::string>& Operands, TCommandLine& Line) {
  const std::string Prefix = std::string(Command.Name) + ": ";
  if (Operands.size() < 2) throw EUsageError(Prefix + "missing ARCHIVE");
  Line.Archive = FromNativePath(Operands[1]);
  // Operands[0] is the command and [1] the archive. For "extract a.zip out x y", DIR takes "out"
  // and moves Next from 2 to 3, NAME takes the other two, and Paths is out, x, y.
  size_t Next = 2;
  for (const TOperand& Operand : Command.Operands) {
    // Names read from a file stand for the paths that would follow.
    const bool Filled = Operand.Count == ocOneOrMore && !Line.NamesFrom.empty();
    if ((Operand.Count == ocOne || Operand.Count == ocOneOrMore) && Next == Operands.size() && !Filled) {
      throw EUsageError(Prefix + "missing " + std::string(Operand.Name));
    }
    const size_t Taken = Operand.Count == ocOptional ? std::min(Next + 1, Operands.size()) : Operands.size();
    for (; Next < Taken; ++Next) Line.Paths.push_back(FromNativePath(Operands[Next]));
  }
  if (Next < Operands.size()) throw EUsageError(Prefix + "unexpected argument '" + Operands[Next] + "'");
  if (Line.Archive == StandardInputName && !Command.Streams) {
    throw EUsageError(Prefix + "the archive cannot be '-': " + std::string(Command.NotStreamed));
  }
  if (Line.Archive == StandardInputName && Line.PasswordFile == StandardInputName) {
    throw EUsageError(Prefix + "the archive and the password cannot both come from standard input");
  }
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& Args) {
  const TSplitArgs Split = SplitArgs(Args);
  TCommandLine Line;
  // The bare word is looked for before the command is known, so "--help" wins over an unknown
  // command. A "--help" taken as a value does not count: "--exclude --help" is the one option
  // "--exclude=--help".
  Line.Help = std::find(Split.Options.begin(), Split.Options.end(), "--help") != Split.Options.end();
  Line.Version = std::find(Split.Options.begin(), Split.Options.end(), "--version") != Split.Options.end();
  if (Line.Help || Line.Version) return Line;

  if (Split.Operands.empty()) throw EUsageError("missing command");
  const TCommandRow* Command = FindCommand(Split.Operands[0]);
  if (!Command) throw EUsageError("unknown command '" + Split.Operands[0] + "'");
  Line.Command = Command;
  TMethodChoice Choice;
  for (const std::string& Option : Split.Options) ApplyOption(*Command, Option, Line, Choice);
  // A level given without a method is checked against the default method's range.
  const TNamedMethod& Method = Choice.Method ? *Choice.Method : DefaultMethod();
  Line.Method = Method.Number;
  CheckLevel(Method, Choice.Level, Line);
  if (Line.Encrypt && Line.PasswordFile.empty()) {
    throw EUsageError(std::string(Command->Name) + ": --encrypt needs " + std::string(PasswordFileOption));
  }
  CheckTogether(*Command, Split.Options, Line);
  TakeOperands(*Command, Split.Operands, Line);
  return Line;
}

}  // namespace corvane

#include "app/cli/Usage.hpp"

#include <string_view>

#include "app/cli/CommandTable.hpp"

namespace corvane {

namespace {

// Where the text beside a command or an option starts, and the widest a line grows.
constexpr size_t CommandTextColumn = 26;
constexpr size_t OptionTextColumn = 13;
constexpr size_t LineWidth = 96;

// "  Label  Text", the text's later lines indented to Column; Label is padded to Column, or
// followed by two spaces when it reaches it.
std::string Entry(std::string Label, std::string_view Text, size_t Column) {
  std::string Lines = "  " + Label;
  Lines.append(Lines.size() >= Column ? 2 : Column - Lines.size(), ' ');
  for (const char Char : Text) {
    Lines += Char;
    if (Char == '\n') Lines.append(Column, ' ');
  }
  return Lines + '\n';
}

std::string Synopsis(const TCommandRow& Command) {
  std::string Text = std::string(Command.Name) + " ARCHIVE";
  for (const TOperand& Operand : Command.Operands) {
    const std::string Name(Operand.Name);
    switch (Operand.Count) {
      case ocOptional: Text += " [" + Name + "]"; break;
      case ocOne: Text += " " + Name; break;
      case ocOneOrMore: Text += " " + Name + "..."; break;
      case ocAny: Text += " [" + Name + "...]"; break;
    }
  }
  return Text;
}

// "(create, add)": the commands that take Option.
std::string TakenBy(const TOptionRow& Option) {
  std::string Names;
  for (const TCommandRow& Command : CommandTable()) {
    if (Takes(Command, Option.Name)) Names += (Names.empty() ? "" : ", ") + std::string(Command.Name);
  }
  return "(" + Names + ")";
}

// The commands that take an option follow its text, on its last line if they fit there.
std::string OptionEntry(const TOptionRow& Option) {
  std::string Label(Option.Name);
  if (!Option.Value.empty()) Label += " " + std::string(Option.Value);
  std::string Lines = Entry(Label, Option.Help, OptionTextColumn);
  if (Option.Everywhere) return Lines;
  const std::string Commands = TakenBy(Option);
  Lines.pop_back();
  const size_t LastLineWidth = Lines.size() - (Lines.rfind('\n') + 1);
  Lines += LastLineWidth + 1 + Commands.size() > LineWidth ? "\n" + std::string(OptionTextColumn, ' ') : " ";
  return Lines + Commands + '\n';
}

}  // namespace

std::string UsageText() {
  std::string Text = "Usage: corvane-zip COMMAND ARCHIVE [ARGUMENT...] [OPTION...]\n\nCommands:\n";
  for (const TCommandRow& Command : CommandTable()) Text += Entry(Synopsis(Command), Command.Summary, CommandTextColumn);
  Text += "\nOptions:\n";
  for (const TOptionRow& Option : OptionTable()) Text += OptionEntry(Option);
  return Text + "\nExit status: 0 success, 1 the operation failed, 2 wrong usage.\n";
}

}  // namespace corvane

/*
 * Builds the script as one string in two halves: variables and case functions generated from the
 * command, option and method rows, and a fixed text that walks the words typed. The fixed half
 * calls the generated functions by name, and they answer through shell variables: _corvane_zip
 * declares options, completers and cur as locals, and bash lets the functions it calls read and
 * set them. A name changed in one half therefore has to change in the other. The walk counts the
 * operands after the archive, and that count picks the completer.
 */
#include "app/cli/BashCompletion.hpp"

#include <string_view>

#include "app/cli/CommandTable.hpp"
#include "archive/Methods.hpp"

namespace corvane {

namespace {

// The shell function that offers what an operand of that kind names.
std::string_view CompleterOf(TOperandKind Kind) {
  switch (Kind) {
    case okEntry: return "_corvane_zip_entries";
    case okFolder: return "_corvane_zip_folders";
    case okArchive: return "_corvane_zip_archives";
    case okFile: return "_corvane_zip_files";
  }
  // Reached only by a value outside the enumerators, since each case returns; files are the
  // fallback.
  return "_corvane_zip_files";
}

// Joins what Take gives for the rows, with Separator between. A row for which Take gives an empty
// text is left out with its separator, which is how the callers below filter: "--help", "" and
// "--version" join to "--help --version".
std::string Words(std::string_view Separator, const auto& Rows, const auto& Take) {
  std::string Text;
  for (const auto& Row : Rows) {
    const std::string Word(Take(Row));
    if (Word.empty()) continue;
    Text += (Text.empty() ? "" : std::string(Separator)) + Word;
  }
  return Text;
}

// "    list) options='--tsv ...' completers=(_corvane_zip_entries) ;;" for each command.
std::string CommandCases() {
  std::string Text;
  for (const TCommandRow& Command : CommandTable()) {
    // The names go between single quotes in the script, so they must hold no such quote and no
    // space. The completers keep the operands' order, because the script indexes that array by the
    // operand's position. The repair row gives "repair) options=''
    // completers=(_corvane_zip_archives) ;;".
    const std::string Options = Words(" ", Command.Options, [](std::string_view Name) { return Name; });
    const std::string Completers =
        Words(" ", Command.Operands, [](const TOperand& Operand) { return CompleterOf(Operand.Kind); });
    Text += "    " + std::string(Command.Name) + ") options='" + Options + "' completers=(" + Completers + ") ;;\n";
  }
  return Text;
}

// The part of the script that the tables decide.
std::string TableFunctions() {
  const std::string Commands = Words(" ", CommandTable(), [](const TCommandRow& Row) { return Row.Name; });
  // No command's row names these, so the script adds them to whatever options the command has.
  const std::string Everywhere = Words(" ", OptionTable(), [](const TOptionRow& Row) {
    return Row.Everywhere ? Row.Name : std::string_view();
  });
  // Joined with "|" to form one case pattern, --method|--level|--password-file and so on. At least
  // one row must have a value, because an empty pattern is a syntax error in bash.
  const std::string WithValue = Words("|", OptionTable(), [](const TOptionRow& Row) {
    return Row.Value.empty() ? std::string_view() : Row.Name;
  });
  // Picked by the value's label in the table: a row whose Value is spelled other than "FILE" gets
  // no file names offered.
  const std::string FileValued = Words("|", OptionTable(), [](const TOptionRow& Row) {
    return Row.Value == "FILE" ? Row.Name : std::string_view();
  });
  const std::string Methods = Words(" ", NamedMethods(), [](const TNamedMethod& Row) { return Row.Name; });
  return "_corvane_zip_commands='" + Commands + "'\n"
         "_corvane_zip_everywhere='" + Everywhere + "'\n"
         "\n"
         "# Whether the option takes the next word as its value.\n"
         "_corvane_zip_takes_value() {\n"
         "  case $1 in " + WithValue + ") return 0 ;; esac\n"
         "  return 1\n"
         "}\n"
         "\n"
         "# What completes the value of option $1 (nothing for a number or a pattern).\n"
         "_corvane_zip_value() {\n"
         "  case $1 in\n"
         "    --method) COMPREPLY=($(compgen -W '" + Methods + "' -- \"$cur\")) ;;\n"
         "    " + FileValued + ") _corvane_zip_files ;;\n"
         "  esac\n"
         "}\n"
         "\n"
         "# The options of command $1, and the completers of its operands after the archive, in order.\n"
         "_corvane_zip_command() {\n"
         "  options= completers=()\n"
         "  case $1 in\n" + CommandCases() +
         "  esac\n"
         "}\n";
}

// The part that only walks the words typed.
constexpr std::string_view WordFunctions = R"(
_corvane_zip_files() {
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -- "$cur"))
}

_corvane_zip_folders() {
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -d -- "$cur"))
}

# ZIP archives, and the folders on the way to one.
_corvane_zip_archives() {
  compopt -o filenames 2>/dev/null
  local IFS=$'\n'
  COMPREPLY=($(compgen -f -X '!*.[zZ][iI][pP]' -- "$cur") $(compgen -d -- "$cur"))
}

# The names of the archive's entries, as its listing gives them.
_corvane_zip_entries() {
  compopt -o filenames 2>/dev/null
  local name rest
  COMPREPLY=()
  while IFS=$'\t' read -r name rest; do
    if [[ $name == "$cur"* ]]; then COMPREPLY+=("$name"); fi
  done < <("${COMP_WORDS[0]}" list --tsv -- "${archive/#\~/$HOME}" 2>/dev/null)
}

_corvane_zip() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  local command= archive= have_archive=0 operand=0 ended=0 i word options completers
  COMPREPLY=()
  # The words before the cursor: options (and their values), the command, the archive, and the
  # operands after it.
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if ((!ended)) && [[ $word == -- ]]; then
      ended=1
    elif ((!ended)) && [[ $word == -?* ]]; then
      if _corvane_zip_takes_value "$word"; then
        ((i + 1 == COMP_CWORD)) && { _corvane_zip_value "$word"; return; }
        i=$((i + 1))
      fi
    elif [[ -z $command ]]; then
      command=$word
    elif ((!have_archive)); then
      archive=$word have_archive=1
    else
      operand=$((operand + 1))
    fi
  done
  _corvane_zip_command "$command"
  if ((!ended)) && [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options $_corvane_zip_everywhere" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$_corvane_zip_commands" -- "$cur"))
  elif ((!have_archive)); then
    _corvane_zip_archives
  elif ((${#completers[@]} > 0)); then
    # The last operand takes every word left.
    ((operand >= ${#completers[@]})) && operand=$((${#completers[@]} - 1))
    "${completers[operand]}"
  fi
}

complete -F _corvane_zip corvane-zip
)";

}  // namespace

// The complete line stands last in the fixed half, so the functions it leads to are defined before
// bash can call them.
std::string BashCompletionScript() {
  return "# bash completion for corvane-zip, written from its command table.\n\n" + TableFunctions() +
         std::string(WordFunctions);
}

}  // namespace corvane

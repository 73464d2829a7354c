// Every command and option of corvane-zip, one row each. Parsing, --help, the manual page's
// test and the shell completion all read these rows: a command is its row and its file.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "app/cli/Commands.hpp"

namespace corvane {

// How many arguments an operand after ARCHIVE takes; one that takes more takes all that are left.
enum TOperandCount { ocOptional, ocOne, ocOneOrMore, ocAny };

// What an operand names, which the shell completion offers: entries of the archive, a folder,
// an archive, or any file.
enum TOperandKind { okEntry, okFolder, okArchive, okFile };

struct TOperand {
  std::string_view Name;
  TOperandCount Count;
  TOperandKind Kind;
};

struct TCommandRow {
  std::string_view Name;
  std::vector<TOperand> Operands;         // those after ARCHIVE, in order
  std::vector<std::string_view> Options;  // those of OptionTable it takes
  std::string_view Summary;               // for --help; each line break starts a line of its own
  TExitStatus (*Run)(const TCommandLine& Line);
  // Whether ARCHIVE may be "-": standard input for a command that reads it, standard output for
  // one that writes it anew.
  bool Streams = false;
  // Why not, where it may not.
  std::string_view NotStreamed = "it is changed in place";
};

struct TOptionRow {
  std::string_view Name;
  std::string_view Value;  // what its value is called; empty when it takes none
  std::string_view Help;   // for --help, as Summary
  bool Everywhere = false;  // taken by every command and named by none (--help, --version, --)
};

std::span<const TCommandRow> CommandTable();
std::span<const TOptionRow> OptionTable();

// Null when there is no such row.
const TCommandRow* FindCommand(std::string_view Name);
const TOptionRow* FindOption(std::string_view Name);

bool Takes(const TCommandRow& Command, std::string_view Option);

}  // namespace corvane

#include "app/cli/CommandTable.hpp"

#include <algorithm>
#include <string>

#include "app/cli/MethodOptions.hpp"

namespace corvane {

namespace {

const std::vector<std::string_view> CompressingOptions = {
    "--method", "--level", "--store", "--threads", "--password-file", "--encrypt", "--symlinks"};
const std::vector<std::string_view> ReadingOptions = {"--threads", "--password-file"};

const std::vector<TCommandSpec> Commands = {
    {"list", {}, {"--tsv"},
     "the entries with their sizes, date and name; --tsv: name,\n"
     "compressed size, size, method, CRC-32, modified, comment",
     ListArchive, true},
    {"test", {}, ReadingOptions, "read every entry and check its size and CRC-32", TestArchive, true},
    {"extract", {{"DIR", ocOptional}}, ReadingOptions, "every entry below DIR (default: the current folder)",
     ExtractArchive, true},
    {"create", {{"PATH", ocOneOrMore}}, CompressingOptions,
     "a new archive: a file under its own name, a folder with\n"
     "everything below it under the folder's own name",
     CreateArchive, true},
    {"add", {{"FILE", ocOneOrMore}}, CompressingOptions, "append files (or folders) to an existing archive",
     AddToArchive},
    {"repair", {{"OUT", ocOne}}, {},
     "a new archive OUT of the entries that are whole, with a central\n"
     "directory, from an archive cut short or without one",
     RepairArchive, true},
};

// From the engine's method rows.
const std::string MethodHelpText = MethodHelp();
const std::string LevelHelpText = LevelHelp();

const std::vector<TOptionSpec> Options = {
    {"--method", "NAME", MethodHelpText},
    {"--level", "N", LevelHelpText},
    {"--store", "", "the same as --method store"},
    {"--password-file", "FILE",
     "the password is FILE's first line (- reads standard input); without it,\n"
     "at a terminal, it is asked for when an entry is encrypted"},
    {"--encrypt", "", "encrypt new entries with AES-256 under that password"},
    {"--symlinks", "", "store a symbolic link as a link instead of following it"},
    {"--threads", "N", "work on N threads at once (default: one per core)"},
    {"--tsv", "", "tab-separated listing"},
    {"--help", "", "show this help", true},
    {"--version", "", "show the version", true},
    {"--", "", "take every later argument as a name", true},
};

template <typename TRow>
const TRow* FindRow(const std::vector<TRow>& Rows, std::string_view Name) {
  const auto It = std::find_if(Rows.begin(), Rows.end(), [&](const TRow& Row) { return Row.Name == Name; });
  return It == Rows.end() ? nullptr : &*It;
}

}  // namespace

std::span<const TCommandSpec> CommandTable() { return Commands; }
std::span<const TOptionSpec> OptionTable() { return Options; }

const TCommandSpec* FindCommand(std::string_view Name) { return FindRow(Commands, Name); }
const TOptionSpec* FindOption(std::string_view Name) { return FindRow(Options, Name); }

bool Takes(const TCommandSpec& Command, std::string_view Option) {
  return std::find(Command.Options.begin(), Command.Options.end(), Option) != Command.Options.end();
}

}  // namespace corvane

/*
 * Holds the tables as constant vectors built at start-up, and finds rows in them by exact name.
 * Parsing asks FindOption whether an option exists and then Takes whether the command lists it, so
 * a command's option needs both its own row and a mention in the command's. Callers get spans and
 * pointers into these vectors. Other files must not read them while their own static objects are
 * being initialised, since the order across files is not fixed.
 */
#include "app/cli/CommandTable.hpp"

#include <algorithm>
#include <string>

#include "app/cli/MethodOptions.hpp"

namespace corvane {

namespace {

// Each name must match an Options row letter for letter: one that does not is refused as unknown
// before this list is consulted.
const std::vector<std::string_view> CreatingOptions = {
    "--method",  "--level",   "--store",      "--threads", "--password-file", "--encrypt",
    "--symlinks", "--names-from", "-@", "-0", "--junk-paths"};
const std::vector<std::string_view> AddingOptions = {
    "--method",  "--level",   "--store",      "--threads", "--password-file", "--encrypt",   "--symlinks",
    "--names-from", "-@", "-0", "--junk-paths", "--update", "--freshen"};
const std::vector<std::string_view> ReadingOptions = {"--threads", "--password-file", "--exclude"};

// In extract, DIR comes first, so in "extract a.zip x" the x is the folder, not an entry. Rows
// that end after the function keep the defaults, no streaming and "it is changed in place" as the
// reason, which fits add and delete; repair spells out false only to reach the field after it.
const std::vector<TCommandRow> Commands = {
    {"list", {{"NAME", ocAny, okEntry}}, {"--tsv", "--json", "--exclude"},
     "the entries with their sizes, date and name; --tsv: name,\n"
     "compressed size, size, method, CRC-32, modified, comment;\n"
     "--json: one object per entry with every field",
     ListArchive, true},
    {"test", {{"NAME", ocAny, okEntry}}, ReadingOptions, "read every entry and check its size and CRC-32", TestArchive, true},
    {"extract", {{"DIR", ocOptional, okFolder}, {"NAME", ocAny, okEntry}},
     {"--threads", "--password-file", "--exclude", "--overwrite", "--skip-existing"},
     "every entry below DIR (default: the current folder)", ExtractArchive, true},
    {"print", {{"NAME", ocOneOrMore, okEntry}}, {"--password-file", "--exclude"},
     "the entries' bytes to standard output, one after another", PrintEntries, true},
    {"create", {{"PATH", ocOneOrMore, okFile}}, CreatingOptions,
     "a new archive: each file under the path it is named by,\n"
     "a folder with everything below it",
     CreateArchive, true},
    {"add", {{"FILE", ocOneOrMore, okFile}}, AddingOptions,
     "add files (or folders) to an existing archive, replacing\n"
     "entries of the same name",
     AddToArchive},
    {"delete", {{"NAME", ocOneOrMore, okEntry}}, {"--exclude"}, "remove the entries named from the archive", DeleteEntries},
    {"repair", {{"OUT", ocOne, okArchive}}, {},
     "a new archive OUT of the entries that are whole, with a central\n"
     "directory, from an archive cut short or without one",
     RepairArchive, false, "it is read again to be copied"},
};

// From the engine's method rows.
const std::string MethodHelpText = MethodHelp();
// An option row holds only a view of its help, so both built texts need objects of their own. They
// stand above Options because the objects of one file are initialised in the order they are
// defined.
const std::string LevelHelpText = LevelHelp();

// An empty second field means the option takes no value, and SplitArgs relies on it: a value name
// added there makes the option swallow the next word.
const std::vector<TOptionRow> Options = {
    {"--method", "NAME", MethodHelpText},
    {"--level", "N", LevelHelpText},
    {"--store", "", "the same as --method store"},
    {"--password-file", "FILE",
     "the password is FILE's first line (- reads standard input); without it,\n"
     "at a terminal, it is asked for when an entry is encrypted"},
    {"--encrypt", "", "encrypt new entries with AES-256 under that password"},
    {"--symlinks", "", "store a symbolic link as a link instead of following it"},
    {"--names-from", "FILE", "add the paths FILE holds, one a line, too (- reads standard input)"},
    {"-@", "", "the same as --names-from -"},
    {"-0", "", "the paths of --names-from end with a NUL byte instead of a line end"},
    {"--junk-paths", "", "store each file under its own name alone, without its folders"},
    {"--update", "", "add only files newer than their entry, or not in the archive yet"},
    {"--freshen", "", "only replace entries with files newer than them; add no new ones"},
    {"--exclude", "PATTERN", "leave out the entries PATTERN chooses; may be given again"},
    {"--overwrite", "", "replace files that exist already, without asking"},
    {"--skip-existing", "", "keep files that exist already, without asking"},
    {"--threads", "N", "work on N threads at once (default: one per core)"},
    {"--tsv", "", "tab-separated listing"},
    {"--json", "", "a listing of JSON objects, one a line"},
    {"--help", "", "show this help", true},
    {"--version", "", "show the version", true},
    {"--", "", "take every later argument as a name", true},
};

// Serves both tables, as both row types have a Name. The first match wins, and the pointer leads
// into the table itself, so it lasts as long as the table does.
template <typename TRow>
const TRow* FindRow(const std::vector<TRow>& Rows, std::string_view Name) {
  const auto It = std::find_if(Rows.begin(), Rows.end(), [&](const TRow& Row) { return Row.Name == Name; });
  return It == Rows.end() ? nullptr : &*It;
}

}  // namespace

std::span<const TCommandRow> CommandTable() { return Commands; }
std::span<const TOptionRow> OptionTable() { return Options; }

const TCommandRow* FindCommand(std::string_view Name) { return FindRow(Commands, Name); }
const TOptionRow* FindOption(std::string_view Name) { return FindRow(Options, Name); }

// Option must come without its "=value", as the row lists bare names. The options taken everywhere
// are in no command's list, so for them this is false.
bool Takes(const TCommandRow& Command, std::string_view Option) {
  return std::find(Command.Options.begin(), Command.Options.end(), Option) != Command.Options.end();
}

}  // namespace corvane

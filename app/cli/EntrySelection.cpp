/*
 * Matches entry names against the names and excludes of a command line. ChooseEntries runs
 * SelectEntries over the archive's headers, hands the names that matched nothing to
 * ReportUnmatched, which may throw, and returns one flag per entry in entry order. One test,
 * Chooses, serves names and excludes alike, and an exclude wins over any name.
 */
#include "app/cli/EntrySelection.hpp"

#include <algorithm>

#include "app/cli/Console.hpp"
#include "app/cli/Formatting.hpp"
#include "app/cli/NamePattern.hpp"

namespace corvane {

namespace {

bool Chooses(std::u16string_view Name, std::u16string_view Entry) {
  if (Entry == Name || MatchesPattern(Name, Entry)) return true;
  // A pattern of one step, such as "*.tmp", is for a name in any folder.
  const bool OneStep = Name.find(u'/') == std::u16string_view::npos;
  // Only a pattern reaches into folders: "*.tmp" chooses "a/b.tmp" by its last step "b.tmp", while
  // the plain name "b.tmp" does not.
  if (OneStep && Name.find_first_of(u"*?[") != std::u16string_view::npos) {
    std::u16string_view Last = Entry;
    // Without this the last step of the folder entry "a/b/" would be empty instead of "b".
    if (Last.ends_with(u'/')) Last.remove_suffix(1);
    if (MatchesPattern(Name, Last.substr(Last.find_last_of(u'/') + 1))) return true;
  }
  // A folder: everything below it, as named or as a pattern for the folder.
  if (Name.ends_with(u'/')) Name.remove_suffix(1);
  // For "a/b/c" this tries "a", then "a/b". The folder entry "a/" is tried as "a" too, so the name
  // "a" chooses it.
  for (size_t Slash = Entry.find(u'/'); Slash != std::u16string_view::npos; Slash = Entry.find(u'/', Slash + 1)) {
    const std::u16string_view Folder = Entry.substr(0, Slash);
    if (Folder == Name || MatchesPattern(Name, Folder)) return true;
  }
  return false;
}

std::string Quoted(const std::vector<std::u16string>& Names) {
  std::string Text;
  for (const std::u16string& Name : Names) Text += (Text.empty() ? "'" : ", '") + PrintableText(Name) + "'";
  return Text;
}

}  // namespace

TSelection SelectEntries(const std::vector<TZipHeader>& Entries, const std::vector<std::u16string>& Names,
                         const std::vector<std::u16string>& Excludes) {
  TSelection Selection;
  // With no names every flag starts true, so excludes alone take away from the whole archive.
  Selection.Chosen.assign(Entries.size(), Names.empty());
  if (Names.empty() && Excludes.empty()) return Selection;  // every entry, no name decoded
  std::vector<bool> Used(Names.size());
  for (size_t I = 0; I < Entries.size(); ++I) {
    const std::u16string Entry = Entries[I].FileName.Text();
    for (size_t N = 0; N < Names.size(); ++N) {
      // The loop goes on after a match, since every name that matches must be marked used, not
      // just the first.
      if (!Chooses(Names[N], Entry)) continue;
      Selection.Chosen[I] = true;
      Used[N] = true;
    }
    if (std::any_of(Excludes.begin(), Excludes.end(), [&](const std::u16string& Exclude) {
          return Chooses(Exclude, Entry);
        })) {
      // Used stays set, so a name whose entries are all excluded is not reported as unmatched.
      Selection.Chosen[I] = false;
    }
  }
  for (size_t N = 0; N < Names.size(); ++N) {
    if (!Used[N]) Selection.Unmatched.push_back(Names[N]);
  }
  return Selection;
}

void ReportUnmatched(const std::vector<std::u16string>& Unmatched, const std::vector<std::u16string>& Names) {
  if (Unmatched.empty()) return;
  if (Unmatched.size() == Names.size()) throw Exception("nothing matches " + Quoted(Unmatched));
  WriteError("warning: nothing matches " + Quoted(Unmatched));
}

std::vector<bool> ChooseEntries(const TZipFile& Zip, const std::vector<std::u16string>& Names,
                                const TCommandLine& Line) {
  TSelection Selection = SelectEntries(*Zip.SharedFileInfos(), Names, Line.Excludes);
  ReportUnmatched(Selection.Unmatched, Names);
  // A member of a local is not moved by a plain return, so the move is spelled out.
  return std::move(Selection.Chosen);
}

}  // namespace corvane

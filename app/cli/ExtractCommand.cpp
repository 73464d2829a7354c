#include <atomic>
#include <exception>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/Commands.hpp"
#include "app/cli/EntryThreads.hpp"
#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

namespace {

// The steps of the path an entry's name leads to, "." and empty steps left out and ".." taken back.
std::vector<std::u16string_view> StepsOf(std::u16string_view Name) {
  std::vector<std::u16string_view> Steps;
  while (!Name.empty()) {
    const size_t Slash = std::min(Name.find(u'/'), Name.size());
    const std::u16string_view Step = Name.substr(0, Slash);
    if (Step == u"..") {
      if (!Steps.empty()) Steps.pop_back();
    } else if (!Step.empty() && Step != u".") {
      Steps.push_back(Step);
    }
    Name.remove_prefix(std::min(Slash + 1, Name.size()));
  }
  return Steps;
}

// Whether every file entry leads to a path of its own that no other entry needs as a folder, so
// that extracting the entries in any order leaves what extracting them in turn leaves.
bool TargetsApart(const std::vector<TZipHeader>& Entries) {
  std::set<std::u16string> Files;
  std::set<std::u16string> Folders;
  for (const TZipHeader& Entry : Entries) {
    const std::u16string Name = Entry.FileName.Text();
    const std::vector<std::u16string_view> Steps = StepsOf(Name);
    std::u16string Path;
    for (size_t I = 0; I < Steps.size(); ++I) {
      if (I > 0) Path += u'/';
      Path += Steps[I];
      const bool Last = I + 1 == Steps.size();
      if (Last && !Name.ends_with(u'/')) {
        if (!Files.insert(Path).second) return false;
      } else {
        Folders.insert(Path);
      }
    }
  }
  for (const std::u16string& Folder : Folders) {
    if (Files.contains(Folder)) return false;
  }
  return true;
}

// Each entry into its own file on Threads threads. The first failure in entry order is raised, as
// extracting in turn would raise it; entries after it are no longer begun.
void ExtractAtOnce(const std::u16string& Archive, const TZipFile& Zip, const std::vector<TZipHeader>& Entries,
                   const std::u16string& Folder, int Threads, TProgressLine& Progress) {
  std::vector<std::exception_ptr> Failures(Entries.size());
  std::atomic<size_t> FirstFailure{Entries.size()};
  ForEachEntryAtOnce(Archive, Zip, Entries, Threads, Progress,
                     [&](TZipFile& Reader, size_t Index, std::atomic<int64_t>& Done) {
                       if (Index > FirstFailure.load()) return;
                       try {
                         Reader.Extract(static_cast<int>(Index), Folder, true);
                       } catch (...) {
                         Failures[Index] = std::current_exception();
                         size_t Seen = FirstFailure.load();
                         while (Index < Seen && !FirstFailure.compare_exchange_weak(Seen, Index)) {
                         }
                       }
                       Done += Entries[Index].UncompressedSize;
                     });
  if (FirstFailure < Entries.size()) std::rethrow_exception(Failures[FirstFailure]);
}

}  // namespace

TExitStatus ExtractArchive(const TCommandLine& Line) {
  TProgressLine Progress;
  TFileStream Archive(Line.Archive, SharedRead);
  TZipFile Zip;
  Zip.Open(Archive, zmRead);
  const std::u16string Folder = Line.Paths.empty() ? std::u16string() : Line.Paths.front();
  const std::vector<TZipHeader> Entries = Zip.FileInfos();
  const int Threads = ThreadsFor(Entries.size(), Line.Threads);
  if (Threads > 1 && TargetsApart(Entries)) {
    ExtractAtOnce(Line.Archive, Zip, Entries, Folder, Threads, Progress);
  } else {
    Zip.SetOnProgress(Progress.Handler());
    Zip.ExtractAll(Folder);
  }
  Zip.Close();
  return esSuccess;
}

}  // namespace corvane

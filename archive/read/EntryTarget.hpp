// Where an entry goes below a target folder, and writing it there: folders, the file or link,
// then its time and mode. Nothing is ever written through a link. Internal to the engine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/read/EntryReader.hpp"
#include "archive/ZipFile.hpp"
#include "platform/SafePath.hpp"

namespace corvane {

class TProgressTally;

// One extraction of many entries: while an entry of it is written on a thread (inside an
// TEntryScope), it goes in the folder the thread's entry before went in, when that is the same,
// without walking to it again. Extraction never replaces a folder, so it is still the folder the
// walk reached, links refused and all.
class TFolderReuse {
public:
  TFolderReuse();
  // Closes the calling thread's folder; those of other threads close as their threads end.
  ~TFolderReuse();
  TFolderReuse(const TFolderReuse&) = delete;
  TFolderReuse& operator=(const TFolderReuse&) = delete;

  class TEntryScope {
  public:
    explicit TEntryScope(const TFolderReuse& Reuse);
    ~TEntryScope();
    TEntryScope(const TEntryScope&) = delete;
    TEntryScope& operator=(const TEntryScope&) = delete;

  private:
    const uint64_t FOuter;
  };

private:
  const uint64_t FCall;
};

class TEntryTarget {
public:
  // Checks the entry's name: EZipException "Entry name leaves the target folder: NAME" when it is
  // absolute or climbs above the target folder. Nothing is created yet.
  TEntryTarget(const TZipHeader& Central, const std::u16string& Path, bool CreateSubdirs);

  // The name leads to the target folder itself: nothing to write.
  bool Empty() const { return FSteps.empty(); }
  // Makes the folders, then the file, folder or link, with its time and mode. Nothing is left of
  // a file or link that fails, and what stood at its target stays. A link whose target, read from the link's own
  // folder, may lead out of the target folder is refused with EZipException "Link leads out of the target folder:
  // NAME".
  void Write(TEntryReader& Entry, TProgressTally* Progress) const;
  // A folder's time and mode once its contents are written; nothing for other entries.
  void SetFolderAttributes() const;

private:
  // The folder the entry goes in, made with CreateSubdirs; the folder itself for a folder entry.
  std::shared_ptr<const TSafeFolder> Place() const;
  // Writes the file and puts it at the target once complete.
  void WriteFile(TEntryReader& Entry, TProgressTally* Progress, const TSafeFolder& Folder) const;
  // Makes the link under a temporary name in Folder and returns that name.
  std::u16string WriteLink(TEntryReader& Entry, TProgressTally* Progress, const TSafeFolder& Folder) const;
  std::optional<uint32_t> ModeToSet() const;

  const TZipHeader& FCentral;
  std::u16string FPath;
  bool FCreateSubdirs;
  bool FIsFolder = false;
  TPathSteps FSteps;
};

// Once entries are extracted below Path: the time and mode of the folders among them, deepest
// first, since every entry written inside a folder changed its time. A folder that could not be
// made has been reported, or raised, with its entry, and is passed over.
void SetFolderAttributes(const std::vector<const TZipHeader*>& Entries, const std::u16string& Path);

}  // namespace corvane

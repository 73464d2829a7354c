// Reading an archive that can be read only once from start to end, such as standard input: entry
// after entry from the local headers, the central directory, where it comes, checked against them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

class TZipForwardReader {
public:
  // Source is read from its position on, forwards only, a few MiB of it held at most. Zip lends
  // its passwords (SetPassword, SetOnPassword) to the encrypted entries; it need not be open.
  TZipForwardReader(TStream& Source, TZipFile& Zip);
  ~TZipForwardReader();
  TZipForwardReader(const TZipForwardReader&) = delete;
  TZipForwardReader& operator=(const TZipForwardReader&) = delete;

  // Goes to the next entry, past what is left of the one at hand; false once the entries end, at
  // the central directory, at the end of the stream or where the local headers stop making
  // sense (Recovery). EZipException "Not a zip archive: no local header found" where the stream
  // holds none.
  bool Next();
  // The entry at hand as a central header made from its local one; where a data descriptor
  // follows its data, its CRC-32 and sizes are there once the data has been read or skipped.
  const TZipHeader& Entry() const;
  // Reads what is left of the entry's data, handing it to nobody; false where its end cannot be
  // found, which ends the walk (Next then gives false).
  bool Skip();

  // The entry at hand, once, as TZipFile's Extract (into Path, making folders), Test and Read do
  // it, with their messages. One that fails where the entry's end cannot be found raises the
  // walk's fault, EZipException "the entry is cut short" or "no data descriptor agrees with the
  // entry's data", and ends the walk. The stream of Data checks the entry at its end and lasts
  // until Next.
  void Extract(const std::u16string& Path);
  void Test();
  TStream& Data();

  // Once Next has given false. FromLocalHeaders is true; StopFault and BrokenEntry say where the
  // local headers stopped making sense, and are empty where the entries ended at a directory or
  // at the stream's end.
  const TZipRecovery& Recovery() const;
  // Whether the central directory followed the entries.
  bool DirectoryFound() const;
  // Where it did: how it differs from what the local headers gave (count, names, CRC-32s,
  // sizes), one sentence each; empty where it agrees.
  const std::vector<std::string>& DirectoryDifferences() const;

private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace corvane

// One pass over a stream: each entry's data is read once, by whoever takes it or by the walk
// itself, and only then is its end known and the next local header read. The walk's rules for
// where an entry ends are those of LocalWalk, on a TForwardStream.
#include "archive/ForwardReader.hpp"

#include <optional>

#include "archive/format/ZipFormat.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/io/ForwardStream.hpp"
#include "archive/read/EntryReader.hpp"
#include "archive/read/EntryTarget.hpp"
#include "archive/read/LocalWalk.hpp"

namespace corvane {

namespace {

// The fields the directory is checked on, besides the name, each with how it is written.
struct TCheckedField {
  const char* Name;
  std::string (*Text)(const TZipHeader& Header);
};

// Each field is compared as the text the message shows, so a listed difference can be seen in the
// message itself.
const TCheckedField CheckedFields[] = {
    {"CRC-32", [](const TZipHeader& Header) { return Hex32(Header.CRC32); }},
    {"size", [](const TZipHeader& Header) { return std::to_string(Header.UncompressedSize); }},
    {"compressed size", [](const TZipHeader& Header) { return std::to_string(Header.CompressedSize); }},
};

}  // namespace

// Next fills Start and clears what belonged to the entry before; ReaderOf makes the reader on
// demand; Finish finds the entry's end and moves At. The reader refers to the headers inside Start
// and, for a scanned entry, to Scan, so it is of use only while both stand.
struct TZipForwardReader::TState {
  TState(TStream& Source, TZipFile& Zip) : Stream(Source), Zip(Zip) {}

  TForwardStream Stream;
  TZipFile& Zip;
  bool Started = false;
  bool Ended = false;
  int64_t At = 0;  // where the next record begins, once the entry at hand is done
  std::optional<TLocalStart> Start;
  // Also set where looking for the end failed; Ended tells the two apart.
  bool Done = false;  // the entry at hand's end is found
  std::unique_ptr<TDescriptorScan> Scan;
  // A value here tells Finish that decoding has already reached the end.
  std::optional<TDataEnd> Decoded;
  std::unique_ptr<TEntryReader> Reader;
  bool Taken = false;
  std::vector<TZipHeader> Entries;
  TZipRecovery Recovery;
  bool DirectoryFound = false;
  std::vector<std::string> Differences;
  // The folders extracted, whose times are set once the entries end, and where they went.
  std::vector<TZipHeader> Folders;
  std::u16string FolderPath;

  // Where the entries end.
  bool End() {
    std::vector<const TZipHeader*> Extracted;
    for (const TZipHeader& Folder : Folders) Extracted.push_back(&Folder);
    SetFolderAttributes(Extracted, FolderPath);
    // Next may be called again after the end; with the list empty, no folder is set twice.
    Folders.clear();
    return false;
  }

  // Where the walk stops at the entry at hand.
  void Break(std::string Fault) {
    Recovery.StopFault = std::move(Fault);
    Recovery.BrokenEntry = Start->Name;
    Recovery.StopOffset = static_cast<int64_t>(Start->Central.LocalHeaderOffset);
    Ended = true;
  }

  // Unlike Break, for a place where no entry has begun: there is no name to give, and the offset
  // is At.
  void Stop(std::string Fault) {
    Recovery.StopFault = std::move(Fault);
    Recovery.StopOffset = At;
    Ended = true;
  }

  TEntryReader& ReaderOf(TFaultStyle Style) {
    // The first caller's Style holds for the entry: Finish asks for fsTest, but gets the reader
    // that an extraction or Data has already made.
    if (Reader) return *Reader;
    TLocalStart& Entry = *Start;
    switch (DataEndRule(Entry.Local)) {
      case erSize:
        Reader = std::make_unique<TEntryReader>(Stream, Entry.DataStart, Entry.Central, Entry.Local, Zip, Style);
        break;
      case erDecoding:
        Reader = std::make_unique<TEntryReader>(Stream, Entry.DataStart, Entry.Central, Entry.Local, Zip, Style,
                                                DecodedEnd(Stream, Entry.DataStart, Decoded));
        break;
      case erScan:
        // The scan stands in for the archive here, so the entry's data is read through it and it
        // sees each byte the reader takes.
        Reader = std::make_unique<TEntryReader>(*Scan, Entry.DataStart, Entry.Central, Entry.Local, Zip, Style,
                                                ScannedEnd(*Scan));
        break;
    }
    return *Reader;
  }

  void TakeDescriptor(const TDataEnd& End) {
    // This is the header that Entry() hands out, so a caller sees the final sizes and CRC-32 only
    // once the entry is finished.
    TZipHeader& Central = Start->Central;
    Central.CRC32 = End.Descriptor.CRC32;
    Central.CompressedSize = End.Descriptor.CompressedSize;
    Central.UncompressedSize = End.Descriptor.UncompressedSize;
    At = End.Next;
  }

  // Reads the entry to its end where nobody has, and finds where the next record begins.
  bool Finish() {
    // A second call only repeats the first one's answer, so the entry is not added to Entries
    // twice.
    if (Done) return !Ended;
    Done = true;
    TLocalStart& Entry = *Start;
    try {
      switch (DataEndRule(Entry.Local)) {
        case erSize: {
          At = Entry.DataStart + AsPosition(Entry.Central.CompressedSize);
          uint8_t Last = 0;
          // The header gives the end, so nothing is decoded; reading the last byte shows that the
          // source reaches that far. With data at 40 and a compressed size of 100, At becomes 140
          // and byte 139 is read. Empty data has no last byte and skips the check.
          if (At > Entry.DataStart && (Stream.Seek(At - 1, soBeginning), Stream.Read(&Last, 1)) != 1) {
            Break(CutShort);
            return false;
          }
          break;
        }
        case erDecoding:
          // A stream that a caller has read in part goes on from where it stood, its size and
          // CRC-32 so far included.
          if (!Decoded) DrainEntry(ReaderOf(fsTest).Stream(), nullptr, nullptr);
          TakeDescriptor(*Decoded);
          break;
        case erScan: {
          uint8_t Rest[4096];
          // The bytes are dropped: reading on is what brings the scan to the descriptor, whether
          // or not a reader took some of the data before.
          while (Scan->Read(Rest, sizeof Rest) > 0) {
          }
          if (!Scan->End()) {
            Break(NoDescriptor);
            return false;
          }
          TakeDescriptor(*Scan->End());
          break;
        }
      }
    } catch (const ENoDescriptor& Error) {
      Break(Error.Message());
      return false;
    } catch (const std::exception& Error) {
      Break(DamagedData(Error));
      return false;
    }
    // Only now does the header hold the values the directory is compared with. An entry whose data
    // failed its checks is counted too, as long as its end was found.
    Entries.push_back(Entry.Central);
    Recovery.WholeEntries = static_cast<int>(Entries.size());
    return true;
  }

  // Runs Work on the entry's data; where it fails and the entry's end cannot be found, the walk's
  // fault is raised instead.
  template <typename TWork>
  void Take(TFaultStyle Style, TWork&& Work) {
    if (Taken) throw EZipException("The entry has been read");
    // Set before the work, so an attempt that fails still uses up the entry.
    Taken = true;
    try {
      Work(ReaderOf(Style));
    } catch (const EZipAborted&) {
      throw;
    } catch (const std::exception&) {
      // Where the end is found all the same, as with a wrong CRC-32 in an entry of known size, the
      // entry's own fault is raised and the walk can go on with Next.
      if (!Finish()) throw EZipException(Recovery.StopFault);
      throw;
    }
    if (!Finish()) throw EZipException(Recovery.StopFault);
  }

  void CheckDirectory() {
    DirectoryFound = true;
    size_t Count = 0;
    try {
      for (;;) {
        TSignatureBytes Signature{};
        Stream.Seek(At, soBeginning);
        if (ReadAvailable(Stream, Signature.data(), SignatureSize) != SignatureSize ||
            UnpackSignature(Signature) != CentralHeaderSignature)
          break;
        // The signature has been read, and the header is read from its start, so the stream goes
        // back to At.
        Stream.Seek(At, soBeginning);
        const TZipHeader Central = ReadCentralHeader(Stream);
        At = Stream.Position();
        // Headers are paired by position, not by name. Those beyond the walked entries are only
        // counted: with 3 walked and 5 listed, three pairs are compared and the counts are
        // reported as different.
        if (Count < Entries.size()) Compare(Central, Entries[Count]);
        ++Count;
      }
    } catch (const EZipException& Error) {
      Differences.push_back("the central directory cannot be read: " + Error.Message());
    }
    if (Count != Entries.size()) {
      Differences.push_back("the central directory lists " + std::to_string(Count) + " entries, the local headers " +
                            std::to_string(Entries.size()));
    }
  }

  void Compare(const TZipHeader& Central, const TZipHeader& Walked) {
    const std::string Name = Utf16ToUtf8(Walked.FileName.Text());
    if (Central.FileName.Bytes != Walked.FileName.Bytes) {
      Differences.push_back(Name + ": the central directory names it " + Utf16ToUtf8(Central.FileName.Text()));
      // Under another name the other fields may belong to a different entry, so comparing them
      // would tell nothing.
      return;
    }
    for (const TCheckedField& Field : CheckedFields) {
      const std::string Listed = Field.Text(Central);
      const std::string Found = Field.Text(Walked);
      if (Listed != Found) {
        Differences.push_back(Name + ": the central directory gives " + Field.Name + " " + Listed +
                              ", the local header and data " + Found);
      }
    }
  }
};

TZipForwardReader::TZipForwardReader(TStream& Source, TZipFile& Zip)
    : FState(std::make_unique<TState>(Source, Zip)) {
  FState->Recovery.FromLocalHeaders = true;
}

TZipForwardReader::~TZipForwardReader() = default;

bool TZipForwardReader::Next() {
  TState& State = *FState;
  // An entry that the caller left alone or read in part is finished here, since the next header's
  // place depends on its end.
  if (State.Start && !State.Finish()) return State.End();
  if (State.Ended) return State.End();
  State.Start.reset();
  State.Reader.reset();
  State.Scan.reset();
  State.Decoded.reset();
  State.Done = false;
  State.Taken = false;
  if (!State.Started) {
    State.Started = true;
    // Where no header stands at the very start, the first one further on is looked for; a negative
    // result means there is none.
    State.At = LocalHeaderAt(State.Stream, 0) ? 0 : FirstLocalHeader(State.Stream, 0);
    if (State.At < 0) throw EZipException("Not a zip archive: no local header found");
  }
  State.Recovery.StopOffset = State.At;
  switch (WalkRecordAt(State.Stream, State.At)) {
    case wrOther:
      State.Stop("no local header");
      return State.End();
    case wrEntriesEnd: {
      State.Ended = true;
      uint8_t First = 0;
      State.Stream.Seek(State.At, soBeginning);
      // The entries may also end with the source itself; with no byte left there is no directory
      // to check, and DirectoryFound stays false.
      if (State.Stream.Read(&First, 1) == 1) State.CheckDirectory();
      return State.End();
    }
    case wrLocalHeader:
      break;
  }
  State.Start = ReadLocalStart(State.Stream, State.At);
  if (!State.Start->Whole) {
    // Break takes its offset from this field, so it is set first for a header that was not read
    // whole.
    State.Start->Central.LocalHeaderOffset = static_cast<uint64_t>(State.At);
    State.Break(CutShort);
    return State.End();
  }
  // Made before anyone asks for a reader: both ReaderOf and Finish rely on it being there.
  if (DataEndRule(State.Start->Local) == erScan) {
    State.Scan = std::make_unique<TDescriptorScan>(State.Stream, State.Start->DataStart, PlainStored(State.Start->Local));
  }
  return true;
}

const TZipHeader& TZipForwardReader::Entry() const { return FState->Start->Central; }

bool TZipForwardReader::Skip() { return FState->Finish(); }

void TZipForwardReader::Extract(const std::u16string& Path) {
  FState->Take(fsFile, [&](TEntryReader& Reader) {
    // Made inside Take, so that a refused name still lets the entry be finished and the walk go
    // on.
    const TEntryTarget Target(Entry(), Path, true);
    if (!Target.Empty()) Target.Write(Reader, nullptr);
  });
  // Reached only where Take raised nothing. The header is copied, because Next discards Start long
  // before the folder times are set.
  if (Entry().FileName.Text().ends_with(u'/')) {
    FState->Folders.push_back(Entry());
    FState->FolderPath = Path;
  }
}

void TZipForwardReader::Test() {
  FState->Take(fsTest, [](TEntryReader& Reader) { Reader.Drain(nullptr, nullptr); });
}

TStream& TZipForwardReader::Data() {
  TState& State = *FState;
  if (State.Taken) throw EZipException("The entry has been read");
  // The end is not looked for here, as the caller has yet to read; Skip or Next does that. The
  // stream lasts until Next drops the reader.
  State.Taken = true;
  return State.ReaderOf(fsStream).Stream();
}

const TZipRecovery& TZipForwardReader::Recovery() const { return FState->Recovery; }

bool TZipForwardReader::DirectoryFound() const { return FState->DirectoryFound; }

const std::vector<std::string>& TZipForwardReader::DirectoryDifferences() const { return FState->Differences; }

}  // namespace corvane

/*
 * Builds a table of damaged, misleading or merely unusual zip archives, each row pairing a
 * function that makes the bytes with the results expected from opening, reading and extracting
 * them. Helpers fill whole rows: some patch fields of a freshly built one entry archive, some run
 * the zip and Python tools, and one family cuts a sample archive at the boundaries found by
 * walking its records. The table is put together once, on first use, and shared after that, while
 * a row's archive is made only when its function is called. The endless zeros behind the oversized
 * entry are made here too, by repeating one compressed block.
 */
#include "tests/hostile/HostileArchives.hpp"

#include <zlib.h>

#include <stdexcept>

#include "archive/ZipFile.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane::test {

namespace {

// Sizes and offsets in bytes, each offset counted from the first byte of its record's signature.
// The end record is 22 bytes long only while it has no comment.
constexpr size_t EndRecordSize = 22;
constexpr size_t CentralNameLength = 28;
constexpr size_t CentralLocalHeaderOffset = 42;
constexpr size_t LocalNameLength = 26;
constexpr size_t LocalExtraLength = 28;
constexpr size_t EndTotalEntries = 10;
constexpr size_t EndDirectoryOffset = 16;

// Where the records of an archive from BuildArchive, without a comment, begin.
struct TLayout {
  // Both are offsets from the archive's first byte, so a field to patch is found by adding its own
  // offset, as in Directory + 42.
  size_t End;        // the end record
  size_t Directory;  // the first central record
};

TLayout LayoutOf(const TBytes& Archive) {
  // Without a comment the end record is simply the last 22 bytes, so it is not searched for. With
  // a comment, both positions would come out of the wrong bytes.
  const size_t End = Archive.size() - EndRecordSize;
  return {End, U32At(Archive, End + EndDirectoryOffset)};
}

// One entry archive, changed by Change.
std::function<TBytes()> Changed(TRawEntry Entry, std::function<void(TBytes&, const TLayout&)> Change) {
  // Each call builds a new archive, so a change made for one test does not reach another.
  return [Entry = std::move(Entry), Change = std::move(Change)] {
    TBytes Archive = BuildArchive({Entry});
    // The layout is taken before Change runs, so it keeps the true positions even when Change
    // overwrites the directory's offset in the end record.
    Change(Archive, LayoutOf(Archive));
    return Archive;
  };
}

// The name is the only thing that can be wrong here: the rest is one ordinary stored entry.
std::function<TBytes()> Sound(const std::string& Name) {
  return [Name] { return BuildArchive({RawEntry(Name, BytesOf("evil"), 0)}); };
}

// Method 0 stores the data as it is, so both sizes are 4 until a row overwrites them.
TRawEntry Evil(const std::string& Name) { return RawEntry(Name, BytesOf("evil"), 0); }

TOutcome Zip(const std::string& Message) { return {&typeid(EZipException), Message}; }
// Extraction that runs out of data raises the stream's own error, where reading the same entry
// into bytes raises EZipException. Rows therefore give the two steps separate outcomes.
TOutcome ReadError() { return {&typeid(EReadError), "Stream read error"}; }
const TOutcome Fine{};

// Refused as it is opened, by the engine and by both commands of the tool alike.
THostileArchive Refused(std::string Name, std::function<TBytes()> Make, const std::string& Message) {
  // Nothing is read or extracted after a failed opening, so the two Fine values are not compared
  // with anything.
  return {std::move(Name), std::move(Make), Zip(Message), Fine, Fine, Message, {}};
}

// An entry whose name leaves the target folder: refused by the extraction alone.
THostileArchive Escaping(const std::string& Name) {
  return {
      "Escaping " + Name, Sound(Name), Fine, Fine, Zip("Entry name leaves the target folder: " + Name), "", {}};
}

// The same made on MS-DOS, where "\" separates.
THostileArchive MsDosEscaping(const std::string& Name) {
  // The expected outcomes are those of Escaping; only the label and the bytes are replaced.
  THostileArchive Row = Escaping(Name);
  Row.Name = "MsDos" + Row.Name;
  Row.Make = [Name] {
    TRawEntry Entry = Evil(Name);
    // The high byte of this field names the system the entry was made on: 0 is MS-DOS, so "\" in
    // the name counts as a separator.
    Entry.MadeBy = 0x0014;
    return BuildArchive({Entry});
  };
  return Row;
}

// A name that would leave the folder only where "\" separates, made on Unix, where "\" is part
// of a name: one file name here. Made on MS-DOS, the same name is Escaping.
THostileArchive Backslashed(const std::string& Name) {
  // Every step succeeds, and the name itself is the one file expected: "..\x" comes out as a file
  // of that very name directly in the target folder.
  return {"Backslashed " + Name,
          [Name] {
            TRawEntry Entry = Evil(Name);
            // High byte 3 is Unix, which is what keeps "\" an ordinary character.
            Entry.MadeBy = 0x031E;
            return BuildArchive({Entry});
          },
          Fine,
          Fine,
          Fine,
          "",
          {Name}};
}

// The archive Python's zipfile or zip writes for Script, a shell command run in a scratch folder
// that leaves z.zip behind.
std::function<TBytes()> Written(const std::string& Script) {
  // The script runs at each call, so two calls may give different bytes, as the row with random
  // data does. A test has to make the archive once and compare with that copy. A failing command
  // throws with its report, before any z.zip is read.
  return [Script] {
    TTempFolder Scratch;
    const TProcessResult Run = RunProcess({"sh", "-c", Script}, {Scratch.Path(), ""});
    if (Run.ExitCode != 0) throw std::runtime_error(Describe(Run));
    return ReadFileBytes(Scratch.Path("z.zip"));
  };
}

}  // namespace

const TBytes& TruncationSample() {
  static const TBytes Archive = [] {
    TBytes Bytes =
        BuildArchive({RawEntry("a.txt", BytesOf("alpha"), 0), RawEntry("b.txt", MixedData(3000, 5), 8)});
    const std::string Comment = "the archive's comment";
    // The comment's length is the last field of the end record, so it is the final 2 bytes only
    // until the comment is appended. It is set to 21 first; afterwards the same expression would
    // point into the text.
    SetU16(Bytes, Bytes.size() - 2, static_cast<uint16_t>(Comment.size()));
    Bytes.insert(Bytes.end(), Comment.begin(), Comment.end());
    return Bytes;
  }();
  return Archive;
}

std::vector<TBoundary> RecordBoundaries() {
  const TBytes& A = TruncationSample();
  std::vector<TBoundary> Boundaries;
  size_t At = 0;
  // Goes from one local header to the next until another signature turns up, that of the first
  // central record. The step relies on the compressed size in the local header, so it would not
  // work for an entry that leaves its sizes to a data descriptor.
  for (int Entry = 1; U32At(A, At) == 0x04034b50; ++Entry) {
    const std::string Name = "Entry" + std::to_string(Entry);
    const size_t NameAt = At + 30;
    // The data follows the name and the extra field, both of varying length. For a.txt without an
    // extra field that is 30 + 5 = 35, and its 5 stored bytes put the next header at 40.
    const size_t DataAt = NameAt + U16At(A, At + 26) + U16At(A, At + 28);
    Boundaries.insert(Boundaries.end(), {{Name + "LocalHeader", At},
                                         {Name + "LocalFields", At + 4},
                                         {Name + "LocalName", NameAt},
                                         {Name + "Data", DataAt}});
    At = DataAt + U32At(A, At + 18);
  }
  // The numbering starts again at 1, so Entry1 names the same entry in both loops and only the
  // suffix tells the records apart.
  for (int Entry = 1; U32At(A, At) == 0x02014b50; ++Entry) {
    const std::string Name = "Entry" + std::to_string(Entry);
    Boundaries.insert(Boundaries.end(), {{Name + "CentralHeader", At},
                                         {Name + "CentralFields", At + 4},
                                         {Name + "CentralName", At + 46}});
    // A central record is 46 fixed bytes, then name, extra field and comment. Leaving out one of
    // the three lengths could miss the next signature and end the loop before the end record.
    At += 46 + U16At(A, At + 28) + U16At(A, At + 30) + U16At(A, At + 32);
  }
  // At has reached the end record. Truncations finds the record's end as the second boundary from
  // the back, so these last two must stay last. The cut at At + 30 leaves 8 of the comment's 21
  // bytes.
  Boundaries.insert(Boundaries.end(), {{"EndRecord", At},
                                       {"EndRecordFields", At + 4},
                                       {"EndRecordComment", At + 22},
                                       {"MiddleOfTheComment", At + 30}});
  return Boundaries;
}

namespace {

// The sample cut at each boundary: refused at opening while its end record is not whole, read
// in full once it is, with as much of the comment as is there.
std::vector<THostileArchive> Truncations() {
  std::vector<THostileArchive> Rows;
  const std::vector<TBoundary> Boundaries = RecordBoundaries();
  // A cut here keeps all 22 fixed bytes of the end record, though its length field still announces
  // 21 bytes of comment.
  const size_t Whole = Boundaries[Boundaries.size() - 2].At;  // the end record's comment
  for (const TBoundary& Cut : Boundaries) {
    // Only the offset is captured; the bytes are copied from the shared sample when the row is
    // used.
    const auto Make = [At = Cut.At] {
      return TBytes(TruncationSample().begin(), TruncationSample().begin() + static_cast<ptrdiff_t>(At));
    };
    const std::string Name = "CutAt" + Cut.Name;
    // No bytes at all: opening fails on its first read, before there is anything to search, hence
    // the different message.
    if (Cut.At == 0) {
      Rows.push_back(Refused(Name, Make, "Stream read error"));
    } else if (Cut.At < Whole) {
      // Cut after its first signature, the file is seen for what it is: an archive cut short.
      Rows.push_back(Refused(Name, Make,
                             Cut.At < 4 ? "Not a zip archive: no end of central directory record found"
                                        : "truncated or damaged: no end of central directory record found"));
    } else {
      Rows.push_back({Name, Make, Fine, Fine, Fine, "", {"a.txt", "b.txt"}});
    }
  }
  return Rows;
}

}  // namespace

TRawEntry BombEntry() {
  TRawEntry Bomb;
  Bomb.Name = "bomb";
  Bomb.Method = 8;
  Bomb.Data = DeflateBomb(uint64_t{5} << 30);
  // Only this size is false. The compressed size below is the true length of the data, so the
  // entry's data ends where the archive says it does.
  Bomb.UncompressedSize = 1 << 20;
  Bomb.CompressedSize = static_cast<uint32_t>(Bomb.Data.size());
  // The checksum is that of exactly the declared MiB of zeros. It agrees with the first MiB that
  // comes out, so only the data going on beyond it gives the entry away.
  Bomb.Crc = Crc32Of(TBytes(*Bomb.UncompressedSize, 0));
  return Bomb;
}

TBytes DeflateBomb(uint64_t Total) {
  constexpr uInt BlockData = 1 << 20;
  const TBytes Zeros(BlockData, 0);
  z_stream Z{};
  // Negative window bits ask for raw deflate without the zlib header and trailer, the form in
  // which a zip entry holds its data.
  if (deflateInit2(&Z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // The lambda below calls deflate once for each input, so the buffer has to take the whole
  // compressed MiB and the flush marker behind it.
  TBytes Block(deflateBound(&Z, BlockData) + 64);
  // A full flush ends the block on a byte boundary and keeps it from looking back, so the same
  // bytes can follow themselves any number of times.
  const auto Deflate = [&](const TBytes& In, int Flush) {
    Z.next_in = const_cast<Bytef*>(In.data());
    Z.avail_in = static_cast<uInt>(In.size());
    Z.next_out = Block.data();
    Z.avail_out = static_cast<uInt>(Block.size());
    deflate(&Z, Flush);
    // next_out stands just past the last byte written, so the copy holds this call's output alone
    // and Block can be filled again from its start.
    return TBytes(Block.data(), Z.next_out);
  };
  const TBytes Repeated = Deflate(Zeros, Z_FULL_FLUSH);
  // Finishing without input gives just the closing part of the stream. It has to be kept apart
  // from the repeated block, because decompression ends at the final block.
  const TBytes Last = Deflate({}, Z_FINISH);
  deflateEnd(&Z);
  TBytes Bomb;
  // Works in whole blocks of 1 MiB: 5 GiB takes 5120 copies, and a Total that is no multiple of a
  // MiB is rounded up.
  for (uint64_t Done = 0; Done < Total; Done += BlockData)
    Bomb.insert(Bomb.end(), Repeated.begin(), Repeated.end());
  Bomb.insert(Bomb.end(), Last.begin(), Last.end());
  return Bomb;
}

std::string Named(const std::string& Entry, const std::string& Message) {
  // "Size mismatch in entry bomb" already ends with bomb and stays as it is; "Stream read error"
  // for the entry long becomes "long: Stream read error". An empty Entry adds no prefix.
  return Entry.empty() || Message.ends_with(Entry) ? Message : Entry + ": " + Message;
}

const std::vector<THostileArchive>& HostileArchives() {
  static const std::vector<THostileArchive> Table = [] {
    // The data is a short deflate stream that ends properly after 10 bytes; only the size it
    // should unpack to is false.
    TRawEntry ClaimsFourGiB = RawEntry("claims", BytesOf("ten bytes!"), 8);
    ClaimsFourGiB.UncompressedSize = 0xFFFFFFFF;
    TRawEntry StoredClaimsFourGiB = RawEntry("claims", BytesOf("ten bytes!"), 0);
    // Stored data is as long packed as unpacked, so both sizes have to claim the same.
    StoredClaimsFourGiB.CompressedSize = StoredClaimsFourGiB.UncompressedSize = 0xFFFFFFFF;
    TRawEntry LongerThanItsData = Evil("long");
    LongerThanItsData.CompressedSize = LongerThanItsData.UncompressedSize = 1000;
    TRawEntry StoredBeyondItsSize = Evil("beyond");
    // The uncompressed size stays 4, so here the two sizes of a stored entry contradict each
    // other.
    StoredBeyondItsSize.CompressedSize = 1000;

    // Sets the total count alone; the count for this disk, 2 bytes before it, stays as built.
    const auto EntryCount = [](uint16_t Count) {
      return [Count](TBytes& B, const TLayout& L) { SetU16(B, L.End + EndTotalEntries, Count); };
    };
    const std::string Truncated = "Error reading zip file";
    const std::string BadCentral = "Invalid Zip Central Header signature";
    // Where a stored size reaches past the data, the tool's test line counts everything up to the
    // end of the stream. For "claims" that is 10 bytes of data, a central record of 46 + 6 and the
    // end record of 22, 84 in all; for "long" it is 4 + 50 + 22 = 76.
    std::vector<THostileArchive> Rows = {
        Escaping("../x"),
        Escaping("a/../../x"),
        Escaping("/abs/x"),
        Escaping("./../x"),
        Escaping("a//..//..//x"),
        Escaping("a/b/../../../x"),
        Escaping("../"),
        Backslashed("..\\x"),
        Backslashed("a\\..\\..\\x"),
        MsDosEscaping("..\\x"),
        MsDosEscaping("a\\..\\..\\x"),
        MsDosEscaping("a\\..\\..\\x\\"),
        Refused("DirectoryOffsetBeyondTheStream",
                Changed(Evil("a"),
                        [](TBytes& B, const TLayout& L) { SetU32(B, L.End + EndDirectoryOffset, 0x7FFFFFFF); }),
                BadCentral),
        Refused("DirectoryOffsetInsideAnEntry",
                Changed(Evil("a"), [](TBytes& B, const TLayout& L) { SetU32(B, L.End + EndDirectoryOffset, 4); }),
                BadCentral),
        Refused("CountBeyondTheRecords", Changed(Evil("a"), EntryCount(2)), BadCentral),
        Refused("CountOf65535", Changed(Evil("a"), EntryCount(0xFFFF)), BadCentral),
        Refused("CentralNameBeyondTheData",
                Changed(Evil("a"),
                        [](TBytes& B, const TLayout& L) { SetU16(B, L.Directory + CentralNameLength, 0xFFFF); }),
                Truncated),
        {"LocalNameAndExtraBeyondTheData",
         Changed(Evil("a"),
                 [](TBytes& B, const TLayout&) {
                   // Together the two lengths put the start of the data at 30 + 65535 + 65535 =
                   // 131100, far past the end of this small archive, so the data gives 0 bytes.
                   SetU16(B, LocalNameLength, 0xFFFF);
                   SetU16(B, LocalExtraLength, 0xFFFF);
                 }),
         Fine,
         Zip(Truncated),
         ReadError(),
         "a: size mismatch (archive says 4 bytes, data gives 0)",
         {}},
        {"LocalHeaderBeyondTheStream",
         Changed(Evil("a"),
                 [](TBytes& B, const TLayout& L) {
                   // The directory itself stays readable, so opening succeeds and the false offset
                   // shows only when the entry is read or extracted.
                   SetU32(B, L.Directory + CentralLocalHeaderOffset, 0x7FFFFFF0);
                 }),
         Fine,
         Zip("Invalid Zip Local Header signature"),
         Zip("Invalid Zip Local Header signature"),
         "a: Invalid Zip Local Header signature",
         {}},
        {"StoredSizesBeyondTheData",
         [LongerThanItsData] { return BuildArchive({LongerThanItsData}); },
         Fine,
         Zip(Truncated),
         ReadError(),
         "long: size mismatch (archive says 1000 bytes, data gives 76)",
         {}},
        {"StoredDataSizeBeyondItsSize",
         [StoredBeyondItsSize] { return BuildArchive({StoredBeyondItsSize}); },
         Fine,
         Zip("Size mismatch in entry beyond"),
         Zip("Size mismatch in entry beyond"),
         "beyond: size mismatch (archive says 4 bytes, data gives more)",
         {}},
        {"TenBytesClaimingFourGiB",
         [ClaimsFourGiB] { return BuildArchive({ClaimsFourGiB}); },
         Fine,
         Zip(Truncated),
         ReadError(),
         "claims: size mismatch (archive says 4294967295 bytes, data gives 10)",
         {}},
        {"TenStoredBytesClaimingFourGiB",
         [StoredClaimsFourGiB] { return BuildArchive({StoredClaimsFourGiB}); },
         Fine,
         Zip(Truncated),
         ReadError(),
         "claims: size mismatch (archive says 4294967295 bytes, data gives 84)",
         {}},
        {"DeflateBombOfFiveGiBDeclaringOneMiB",
         [] { return BuildArchive({BombEntry()}); },
         Fine,
         Zip("Size mismatch in entry bomb"),
         Zip("Size mismatch in entry bomb"),
         "bomb: size mismatch (archive says 1048576 bytes, data gives more)",
         {}},
        Refused("Zip64EscapesInTheEndRecord",
                Changed(Evil("a"),
                        [](TBytes& B, const TLayout& L) {
                          // These are the values that send a reader to a ZIP64 end record. None is
                          // added here, so opening has to fail instead of finding a directory.
                          SetU16(B, L.End + EndTotalEntries, 0xFFFF);
                          SetU32(B, L.End + EndDirectoryOffset, 0xFFFFFFFF);
                        }),
                BadCentral),
        // Its end record escapes the directory's offset to its ZIP64 end record.
        {"Zip64FromZip",
         Written("printf 'hello zip64\\n' >f.txt && zip -q -fz z.zip f.txt"),
         Fine,
         Fine,
         Fine,
         "",
         {"f.txt"}},
        // A self-extractor whose offsets were not adjusted to its stub: offsets shift by the stub.
        {"StubBeforeUnadjustedOffsets",
         Written("printf 'stubbed\\n' >f.txt && zip -q a.zip f.txt && head -c 4096 /dev/zero | tr '\\0' S >z.zip"
                 " && cat a.zip >>z.zip"),
         Fine,
         Fine,
         Fine,
         "",
         {"f.txt"}},
        Refused("LastPartOfASplitArchive",
                Written("head -c 300000 /dev/urandom >r.bin && zip -q -s 64k z.zip r.bin"),
                "Split or spanned archives are not supported"),
        {"Zip64FromPython",
         Written("python3 -c \"import zipfile\nwith zipfile.ZipFile('z.zip', 'w') as z:\n"
                 "  with z.open('f.txt', 'w', force_zip64=True) as e: e.write(b'hello zip64\\\\n')\""),
         Fine,
         Fine,
         Fine,
         "",
         {"f.txt"}},
    };
    const std::vector<THostileArchive> Cut = Truncations();
    Rows.insert(Rows.end(), Cut.begin(), Cut.end());
    return Rows;
  }();
  return Table;
}

}  // namespace corvane::test

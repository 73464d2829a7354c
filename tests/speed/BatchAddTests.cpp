// Adding many files in one call: with any number of threads the archive holds the bytes that
// adding the files in turn writes, and a batch fails where and as adding them in turn fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "archive/ZipFile.hpp"
#include "platform/Paths.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/EngineArchive.hpp"
#include "tests/support/ExpectError.hpp"
#include "tests/support/Files.hpp"
#include "tests/support/Process.hpp"
#include "tests/support/TempFolder.hpp"

namespace corvane {
namespace {

using test::TTempFolder;

constexpr TZipCompression Stored = 0;
constexpr TZipCompression Deflate = 8;
constexpr int64_t SmallPieces = 64 * 1024;

struct TFileSpec {
  std::string Name;
  size_t Size;
  TZipCompression Method;
};

// Sizes around the engine's copy piece and below the default piece size, of both methods.
const std::vector<TFileSpec>& SmallFiles() {
  static const std::vector<TFileSpec> Files = {
      {"empty.txt", 0, Deflate},          {"one.txt", 1, Deflate},
      {"short.txt", 700, Deflate},        {"piece-1.bin", 61439, Deflate},
      {"piece.bin", 61440, Deflate},      {"piece+1.bin", 61441, Deflate},
      {"sub/mixed.bin", 200000, Deflate}, {"sub/kept.bin", 90000, Stored},
      {"sub/empty.bin", 0, Stored},       {"sub/deep/big.bin", 900000, Deflate},
  };
  return Files;
}

void WriteFiles(const TTempFolder& Temp, const std::vector<TFileSpec>& Files) {
  uint32_t Seed = 1;
  for (const TFileSpec& File : Files) {
    std::filesystem::create_directories(Temp.Path(File.Name).parent_path());
    test::WriteFileBytes(Temp.Path(File.Name), test::MixedData(File.Size, Seed++));
  }
}

// A batch built against the archive it goes into, as FileItem needs.
using TBatch = std::function<std::vector<TAddItem>(const TZipFile&)>;

TBatch FilesOf(const TTempFolder& Temp, const std::vector<TFileSpec>& Files) {
  return [&Temp, Files](const TZipFile& Zip) {
    std::vector<TAddItem> Items;
    for (const TFileSpec& File : Files)
      Items.push_back(Zip.FileItem(Temp(File.Name), Utf8ToUtf16(File.Name), File.Method));
    return Items;
  };
}

// A folder entry among the files: no data, its own date.
TBatch WithFolderEntry(TBatch Batch) {
  return [Batch](const TZipFile& Zip) {
    std::vector<TAddItem> Items = Batch(Zip);
    TAddItem Folder;
    Folder.Header.Flag = 0x0800;
    Folder.Header.ModifiedDateTime = 0x5A2B3C4D;
    Folder.Header.FileName = MakeRawByteString(u"sub/", CP_UTF8);
    Folder.Header.FileNameLength = 4;
    Folder.Header.ExternalAttributes = 0x10;
    Items.insert(Items.begin() + 3, Folder);
    return Items;
  };
}

// Pieces larger than any file here: every entry is compressed whole, as one thread does it.
constexpr int64_t WholeFiles = TAddOptions::MaxPieceSize;

TAddOptions Threads(int Count, int64_t PieceSize = TAddOptions::DefaultPieceSize) {
  TAddOptions Options;
  Options.Threads = Count;
  Options.PieceSize = PieceSize;
  return Options;
}

// What adding a batch leaves: the error it raised, if any, and the archive once closed.
struct TOutcome {
  std::string ErrorClass;
  std::string Error;
  TBytes Archive;
};

// Fills up like a disk at its limit: the first write that reaches beyond it is cut there, a call
// that goes on from there is refused, and then there is room again.
class TFillingStream : public TMemoryStream {
public:
  explicit TFillingStream(int64_t Limit) : FLimit(Limit) {}
  int32_t Write(const void* Buffer, int32_t Count) override {
    const int64_t At = Position();
    if (FState == fsRoom && At + Count > FLimit) {
      FState = fsFull;
      return TMemoryStream::Write(Buffer, static_cast<int32_t>(std::max<int64_t>(FLimit - At, 0)));
    }
    if (FState == fsFull) {
      FState = fsRoomAgain;
      if (At == FLimit) return 0;
    }
    return TMemoryStream::Write(Buffer, Count);
  }

private:
  enum { fsRoom, fsFull, fsRoomAgain } FState = fsRoom;
  int64_t FLimit;
};

TOutcome AddBatch(const TBatch& Batch, const TAddOptions& Options, int64_t RefuseBeyond = INT64_MAX) {
  TFillingStream Stream(RefuseBeyond);
  TOutcome Outcome;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  try {
    Zip.Add(Batch(Zip), Options);
  } catch (const Exception& Error) {
    Outcome.ErrorClass = typeid(Error).name();
    Outcome.Error = Error.Message();
  }
  Zip.Close();
  Outcome.Archive = Stream.Bytes();
  return Outcome;
}

std::vector<std::u16string> NamesIn(const TBytes& Archive) {
  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  return Zip.FileNames();
}

std::vector<std::u16string> NamesOf(const std::vector<TFileSpec>& Files) {
  std::vector<std::u16string> Names;
  for (const TFileSpec& File : Files) Names.push_back(Utf8ToUtf16(File.Name));
  return Names;
}

TEST(BatchAdd, WritesTheBytesOfTheFileOverloadWithAnyNumberOfThreads) {
  TTempFolder Temp;
  WriteFiles(Temp, SmallFiles());
  const TBatch Batch = WithFolderEntry(FilesOf(Temp, SmallFiles()));
  const TBytes InTurn = test::WriteArchive([&](TZipFile& Zip) {
    for (const TAddItem& Item : Batch(Zip)) {
      if (Item.FileName.empty()) {
        TMemoryStream NoData;
        Zip.Add(NoData, Item.Header);
      } else {
        Zip.Add(Item.FileName, Item.Header.FileName.Text(),
                static_cast<TZipCompression>(Item.Header.CompressionMethod));
      }
    }
  });
  for (const int Count : {1, 2, 3, 8}) {
    SCOPED_TRACE(Count);
    const TOutcome Outcome = AddBatch(Batch, Threads(Count, WholeFiles));
    EXPECT_EQ(Outcome.Error, "");
    EXPECT_TRUE(Outcome.Archive == InTurn);
  }
  EXPECT_EQ(test::ReadEntry(InTurn, u"sub/mixed.bin"), test::MixedData(200000, 7));
}

TEST(BatchAdd, CutsLargeFilesIntoPiecesThatDependOnThePieceSizeOnly) {
  TTempFolder Temp;
  const std::vector<TFileSpec> Files = {{"large.bin", 3 << 20, Deflate},
                                        {"small.txt", 5000, Deflate},
                                        {"odd.bin", 10 * SmallPieces + 17, Deflate},
                                        {"kept.bin", 400000, Stored}};
  WriteFiles(Temp, Files);
  const TBatch Batch = FilesOf(Temp, Files);
  const TOutcome Two = AddBatch(Batch, Threads(2, SmallPieces));
  EXPECT_EQ(Two.Error, "");
  for (const int Count : {3, 8}) {
    SCOPED_TRACE(Count);
    EXPECT_TRUE(AddBatch(Batch, Threads(Count, SmallPieces)).Archive == Two.Archive);
  }
  const TOutcome One = AddBatch(Batch, Threads(1, SmallPieces));
  EXPECT_FALSE(One.Archive == Two.Archive);  // one thread writes each file as one stream
  uint32_t Seed = 1;
  for (const TFileSpec& File : Files) {
    SCOPED_TRACE(File.Name);
    const TBytes Data = test::MixedData(File.Size, Seed++);
    EXPECT_TRUE(test::ReadEntry(Two.Archive, Utf8ToUtf16(File.Name)) == Data);
    EXPECT_TRUE(test::ReadEntry(One.Archive, Utf8ToUtf16(File.Name)) == Data);
  }
}

// Stored data is checksummed in pieces on the workers and joined: nothing in the bytes depends
// on how it was cut.
TEST(BatchAdd, StoredFilesInPiecesAreWhatOneThreadWrites) {
  TTempFolder Temp;
  const std::vector<TFileSpec> Files = {{"kept.bin", 10 * SmallPieces + 5, Stored},
                                        {"small.txt", 5000, Deflate},
                                        {"exact.bin", 4 * SmallPieces, Stored}};
  WriteFiles(Temp, Files);
  const TBatch Batch = FilesOf(Temp, Files);
  const TOutcome One = AddBatch(Batch, Threads(1, SmallPieces));
  for (const int Count : {2, 8}) {
    SCOPED_TRACE(Count);
    const TOutcome Many = AddBatch(Batch, Threads(Count, SmallPieces));
    EXPECT_EQ(Many.Error, "");
    EXPECT_TRUE(Many.Archive == One.Archive);
  }
}

TEST(BatchAdd, PiecedEntriesPassEveryPeer) {
  TTempFolder Temp;
  const std::vector<TFileSpec> Files = {
      {"large.bin", 3 << 20, Deflate}, {"odd.bin", 5 * SmallPieces + 1, Deflate}, {"kept.bin", 300000, Stored}};
  WriteFiles(Temp, Files);
  const TOutcome Outcome = AddBatch(FilesOf(Temp, Files), Threads(4, SmallPieces));
  ASSERT_EQ(Outcome.Error, "");
  test::WriteFileBytes(Temp.Path("pieces.zip"), Outcome.Archive);
  const std::string Archive = Temp.Path("pieces.zip").string();
  const std::vector<std::string> Peers[] = {
      {"unzip", "-tq", Archive},
      {"python3", "-m", "zipfile", "-t", Archive},
      {"7zz", "t", Archive},
      {"bsdtar", "-xOf", Archive},
  };
  for (const std::vector<std::string>& Argv : Peers) {
    if (!test::HasTool(Argv[0])) continue;
    const test::TProcessResult Result = test::RunProcess(Argv);
    EXPECT_EQ(Result.ExitCode, 0) << test::Describe(Result);
  }
  if (test::HasTool("unzip")) {
    const test::TProcessResult Result = test::RunProcess({"unzip", "-q", Archive, "-d", Temp.Path("out")});
    ASSERT_EQ(Result.ExitCode, 0) << test::Describe(Result);
    EXPECT_TRUE(test::ReadFileBytes(Temp.Path("out/large.bin")) == test::MixedData(3 << 20, 1));
  }
}

// Where the archive fills up: nowhere, or inside the local header or the data of an entry.
enum TRefusal { rfNone, rfHeader, rfData };

// A batch that goes wrong at its fourth entry (c.txt), or at the large one before it.
struct TFailureCase {
  const char* Title;
  std::function<void(TTempFolder&, std::vector<TAddItem>&)> Spoil;
  std::string Error;  // "{}" stands for the scratch folder
  TRefusal Refusal = rfNone;
  std::u16string RefusedEntry;
  bool HeldByAWriter = false;  // c.txt
  size_t EntriesBefore = 3;
};

void Unspoilt(TTempFolder&, std::vector<TAddItem>&) {}

// The offset of the first write to refuse, taken from the archive written without refusals.
int64_t RefusalOffset(const TFailureCase& Case, const TBytes& Good) {
  if (Case.Refusal == rfNone) return INT64_MAX;
  TMemoryStream Stream(Good);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  const TZipHeader Entry = Zip.GetFileInfo(Zip.IndexOf(Case.RefusedEntry));
  const int64_t Header = Entry.LocalHeaderOffset;
  return Case.Refusal == rfHeader ? Header + 10 : Header + 30 + Entry.FileNameLength + Entry.CompressedSize / 2;
}

const std::vector<TFileSpec>& FilesAroundALargeOne() {
  static const std::vector<TFileSpec> Files = {
      {"a.txt", 3000, Deflate},   {"b.bin", 70000, Stored}, {"large.bin", 1 << 20, Deflate},
      {"c.txt", 100000, Deflate}, {"d.txt", 10, Deflate},   {"e.bin", 5 * SmallPieces, Stored},
      {"f.txt", 0, Deflate},
  };
  return Files;
}

std::string InFolder(std::string Text, const TTempFolder& Temp) {
  const size_t At = Text.find("{}");
  if (At != std::string::npos) Text.replace(At, 2, Temp.Path().string());
  return Text;
}

class BatchFailure : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(BatchFailure, StopsAndSkipsAsAddingInTurnDoes) {
  const TFailureCase& Case = GetParam();
  TTempFolder Temp;
  WriteFiles(Temp, FilesAroundALargeOne());
  std::unique_ptr<TFileStream> Writer;
  if (Case.HeldByAWriter) Writer = std::make_unique<TFileStream>(Temp("c.txt"), fmOpenReadWrite);
  const TBatch Batch = [&](const TZipFile& Zip) {
    std::vector<TAddItem> Items = FilesOf(Temp, FilesAroundALargeOne())(Zip);
    Case.Spoil(Temp, Items);
    return Items;
  };
  // Without pieces every thread count writes the same bytes. With them every count above one
  // does; one thread lays the large entry out otherwise, so a refusal at an offset meets it
  // elsewhere.
  for (const int64_t PieceSize : {TAddOptions::MaxPieceSize, SmallPieces}) {
    const bool Pieces = PieceSize == SmallPieces;
    const int ReferenceThreads = Pieces && Case.Refusal != rfNone ? 2 : 1;
    const int64_t RefuseBeyond = RefusalOffset(
        Case, AddBatch(FilesOf(Temp, FilesAroundALargeOne()), Threads(ReferenceThreads, PieceSize)).Archive);
    for (const bool Skip : {false, true}) {
      SCOPED_TRACE(std::string(Skip ? "skipping" : "stopping") + ", pieces of " + std::to_string(PieceSize));
      TAddOptions Options = Threads(ReferenceThreads, PieceSize);
      Options.SkipFailures = Skip;
      const TOutcome Reference = AddBatch(Batch, Options, RefuseBeyond);
      EXPECT_EQ(Reference.Error, Skip ? "" : InFolder(Case.Error, Temp));
      // Stopping keeps the entries before the failing one; skipping leaves out that one alone.
      EXPECT_EQ(NamesIn(Reference.Archive).size(), Skip ? FilesAroundALargeOne().size() - 1 : Case.EntriesBefore);
      for (const int Count : {2, 4}) {
        SCOPED_TRACE(Count);
        Options.Threads = Count;
        const TOutcome AtOnce = AddBatch(Batch, Options, RefuseBeyond);
        EXPECT_EQ(AtOnce.ErrorClass, Reference.ErrorClass);
        EXPECT_EQ(AtOnce.Error, Reference.Error);
        EXPECT_EQ(NamesIn(AtOnce.Archive), NamesIn(Reference.Archive));
        if (!Pieces || ReferenceThreads > 1) {
          EXPECT_TRUE(AtOnce.Archive == Reference.Archive);
        }
      }
    }
  }
}

// Item 3 (c.txt) or the large one before it spoilt in some way.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchFailure,
    ::testing::Values(
        TFailureCase{"MissingFile",
                     [](TTempFolder& Temp, std::vector<TAddItem>& Items) {
                       Items[3].FileName = Temp("gone.txt");
                     },
                     "Cannot open file \"{}/gone.txt\". No such file or directory", rfNone, u""},
        TFailureCase{"FolderForAFile",
                     [](TTempFolder& Temp, std::vector<TAddItem>& Items) {
                       std::filesystem::create_directories(Temp.Path("folder"));
                       Items[3].FileName = Temp("folder");
                     },
                     "Cannot open file \"{}/folder\". Is a directory", rfNone, u""},
        TFailureCase{"HeldByAWriter", Unspoilt,
                     "Cannot open file \"{}/c.txt\". The file is in use by another process", rfNone, u"", true},
        TFailureCase{"UnregisteredMethod",
                     [](TTempFolder&, std::vector<TAddItem>& Items) { Items[3].Header.CompressionMethod = 98; },
                     "Support for compression method not registered: PPMd version I, Rev 1", rfNone, u""},
        TFailureCase{"LargeEntryWithTooLongAName",
                     [](TTempFolder&, std::vector<TAddItem>& Items) {
                       Items[2].Header.FileName = MakeRawByteString(std::u16string(70000, u'n'), CP_UTF8);
                       Items[2].Header.FileNameLength = 0xFFFF;
                     },
                     "Entry name longer than 65535 bytes", rfNone, u"", false, 2},
        TFailureCase{"ArchiveFillsUpInALocalHeader", Unspoilt, "Error writing zip file", rfHeader, u"c.txt"},
        TFailureCase{"ArchiveFillsUpInData", Unspoilt, "Stream write error", rfData, u"c.txt"},
        TFailureCase{"ArchiveFillsUpInTheLargeEntry", Unspoilt, "Stream write error", rfData, u"large.bin", false,
                     2}),
    [](const ::testing::TestParamInfo<TFailureCase>& Info) { return std::string(Info.param.Title); });

TEST(BatchAdd, ChecksTheModeAndItsOptionsBeforeAnything) {
  TZipFile Closed;
  test::ExpectError<EZipException>([&] { Closed.Add(std::vector<TAddItem>{}); }, "File must be open for writing");
  TMemoryStream Stream;
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  const std::vector<TAddItem> Items = {Zip.FileItem(u"/nonexistent/file")};
  for (const TAddOptions& Options : {Threads(-1), Threads(2, 0), Threads(2, TAddOptions::MaxPieceSize + 1)}) {
    test::ExpectError<EArgumentOutOfRange>([&] { Zip.Add(Items, Options); }, "Argument out of range");
  }
  EXPECT_EQ(Zip.FileCount(), 0);
  EXPECT_EQ(Stream.Size(), 0);
}

// More data than the batch holds in memory at once: workers wait for room in turn, and every
// entry still comes out as one thread writes it.
TEST(BatchAdd, WritesMoreThanItHoldsAtOnce) {
  TTempFolder Temp;
  std::vector<TFileSpec> Files;
  for (int I = 0; I < 72; ++I) Files.push_back({"noise" + std::to_string(I) + ".bin", 600000, Deflate});
  uint32_t Seed = 1;
  for (const TFileSpec& File : Files)
    test::WriteFileBytes(Temp.Path(File.Name), test::RandomBytes(File.Size, Seed++));
  const TOutcome AtOnce = AddBatch(FilesOf(Temp, Files), Threads(4, WholeFiles));
  EXPECT_EQ(AtOnce.Error, "");
  EXPECT_TRUE(AtOnce.Archive == AddBatch(FilesOf(Temp, Files), Threads(1)).Archive);
}

TEST(BatchAdd, ReadsOneFileTwiceInOneBatch) {
  TTempFolder Temp;
  WriteFiles(Temp, {{"twice.bin", 300000, Deflate}});
  const TBatch Batch = [&](const TZipFile& Zip) {
    return std::vector<TAddItem>{Zip.FileItem(Temp("twice.bin")), Zip.FileItem(Temp("twice.bin"), u"again.bin")};
  };
  const TOutcome Outcome = AddBatch(Batch, Threads(4, SmallPieces));
  EXPECT_EQ(Outcome.Error, "");
  EXPECT_EQ(NamesIn(Outcome.Archive), (std::vector<std::u16string>{u"twice.bin", u"again.bin"}));
  EXPECT_TRUE(Outcome.Archive == AddBatch(Batch, Threads(8, SmallPieces)).Archive);
}

// A method of the caller's own may look at anything it is given, so it is added in turn, on the
// calling thread.
TEST(BatchAdd, AddsAMethodOfTheCallersOwnInTurn) {
  constexpr TZipCompression Reversed = 99;
  static std::vector<std::thread::id> Constructing;
  TZipFile::RegisterCompressionHandler(
      Reversed,
      [](TStream& InStream, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        Constructing.push_back(std::this_thread::get_id());
        return std::make_unique<TStoredStream>(InStream);
      },
      [](TStream& InStream, TZipFile&, const TZipHeader&) -> std::unique_ptr<TStream> {
        return std::make_unique<TStoredStream>(InStream);
      });
  TTempFolder Temp;
  std::vector<TFileSpec> Files;
  for (const char* Name : {"1", "2", "3", "4", "5", "6"}) Files.push_back({Name, 5000, Reversed});
  Files.push_back({"deflated", 5000, Deflate});
  WriteFiles(Temp, Files);
  const TOutcome InTurn = AddBatch(FilesOf(Temp, Files), Threads(1));
  const TOutcome AtOnce = AddBatch(FilesOf(Temp, Files), Threads(4, WholeFiles));
  EXPECT_TRUE(AtOnce.Archive == InTurn.Archive);
  EXPECT_EQ(NamesIn(AtOnce.Archive), NamesOf(Files));
  ASSERT_EQ(Constructing.size(), 12u);
  for (const std::thread::id Id : Constructing) EXPECT_EQ(Id, std::this_thread::get_id());
}

// As Info-ZIP does: what its method does not make smaller is stored, an empty file among them,
// on one thread as on several. A file cut into pieces keeps its method.
TEST(BatchAdd, StoresWhatItsMethodDoesNotShrinkWhereAskedTo) {
  TTempFolder Temp;
  const struct {
    const char* Name;
    TBytes Data;
    bool Shrinks;
  } Files[] = {
      {"empty", {}, false},
      {"tiny", test::BytesOf("bee"), false},
      {"noise", test::RandomBytes(100000, 2), false},
      {"mixed", test::MixedData(100000, 3), true},
      {"large-noise", test::RandomBytes(700000, 4), false},  // in pieces, for deflate
  };
  for (const auto& File : Files) test::WriteFileBytes(Temp.Path(File.Name), File.Data);
  for (const TZipCompression Method : {Deflate, TZipCompression{12}, TZipCompression{93}, TZipCompression{95}}) {
    SCOPED_TRACE(Method);
    const auto AddAll = [&](int Count, bool Storing) {
      return test::WriteArchive([&](TZipFile& Zip) {
        std::vector<TAddItem> Items;
        for (const auto& File : Files)
          Items.push_back(Zip.FileItem(Temp(File.Name), Utf8ToUtf16(File.Name), Method));
        // A link's target, its data held by the item.
        TAddItem Link = Zip.FileItem(u"", u"link", Method);
        Link.FileName.clear();
        Link.Data = test::BytesOf("target");
        Items.push_back(Link);
        TAddOptions Options = Threads(Count);
        Options.StoreUnlessSmaller = Storing;
        Zip.Add(Items, Options);
      });
    };
    // One thread deflates the large file whole, several in pieces: only the small ones agree.
    const TBytes Four = AddAll(4, true);
    EXPECT_TRUE(AddAll(8, true) == Four);
    for (const TBytes& Added : {AddAll(1, true), Four}) {
      test::TOpenArchive Archive(Added);
      for (const auto& File : Files) {
        const TZipHeader Entry = Archive.Zip.GetFileInfo(Archive.Zip.IndexOf(Utf8ToUtf16(File.Name)));
        const bool Cut = Method == Deflate && File.Data.size() > TAddOptions::DefaultPieceSize;
        EXPECT_EQ(Entry.CompressionMethod, File.Shrinks || Cut ? Method : Stored) << File.Name;
        if (!File.Shrinks && !Cut) {
          EXPECT_EQ(Entry.CompressedSize, File.Data.size()) << File.Name;
          EXPECT_EQ(Entry.RequiredVersion, 20) << File.Name;
        }
        EXPECT_TRUE(test::ReadEntry(Added, Utf8ToUtf16(File.Name)) == File.Data) << File.Name;
      }
      EXPECT_EQ(Archive.Zip.GetFileInfo(Archive.Zip.IndexOf(u"link")).CompressionMethod, Stored);
      EXPECT_EQ(test::ReadEntry(Added, u"link"), test::BytesOf("target"));
    }
    test::TOpenArchive Asked(AddAll(4, false));
    for (const TZipHeader& Entry : Asked.Zip.FileInfos()) EXPECT_EQ(Entry.CompressionMethod, Method);
  }
}

}  // namespace
}  // namespace corvane

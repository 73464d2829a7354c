// Central records read a block at a time: across the blocks' seams they are what the stream
// reader reads, each handed on as it comes, and a directory cut anywhere fails as the stream
// reader fails on the record cut, the records before it kept.
#include <gtest/gtest.h>

#include "archive/format/CentralRecords.hpp"
#include "archive/format/ZipRecords.hpp"
#include "tests/support/ArchiveBuilder.hpp"
#include "tests/support/Data.hpp"
#include "tests/support/ExpectError.hpp"

namespace corvane {
namespace {

using test::BytesOf;
using test::ExpectError;

// Records of every length up to a long one, so that some of them cross each 1 MiB block's end.
TBytes DirectoryOf(size_t Count) {
  std::vector<test::TRawEntry> Entries;
  for (size_t I = 0; I < Count; ++I) {
    Entries.push_back({.Name = std::string(1 + I % 300, static_cast<char>('a' + I % 26)) + std::to_string(I),
                       .Data = {},
                       .Extra = BytesOf(std::string(I % 7, 'x')),
                       .Comment = std::string(I % 5, 'c')});
  }
  const test::TRawArchive Archive = test::LayOutArchive(Entries);
  return TBytes(Archive.Bytes.begin() + Archive.DirOffset, Archive.Bytes.begin() + Archive.EndOffset);
}

const size_t Count = 14000;
const TBytes Directory = DirectoryOf(Count);

std::vector<TZipHeader> ReadByStream(const TBytes& Bytes, size_t Records) {
  TReadOnlyBytesStream Stream(Bytes);
  std::vector<TZipHeader> Headers;
  for (size_t I = 0; I < Records; ++I) Headers.push_back(ReadCentralHeader(Stream));
  return Headers;
}

TEST(CentralRecords, AreWhatTheStreamReaderReadsAcrossTheBlocks) {
  ASSERT_GT(Directory.size(), size_t{2} << 20);
  TReadOnlyBytesStream Stream(Directory);
  std::vector<TZipHeader> Headers;
  size_t Handed = 0;
  const int64_t Held = ReadCentralRecords(Stream, Count, Headers, [&](TZipHeader& Header) {
    EXPECT_EQ(&Header, &Headers.back());
    ++Handed;
  });
  EXPECT_EQ(Held, static_cast<int64_t>(Directory.size()));
  EXPECT_EQ(Handed, Count);
  EXPECT_TRUE(Headers == ReadByStream(Directory, Count));
}

TEST(CentralRecords, ACutDirectoryFailsAsTheStreamReaderDoes) {
  // Cut in the signature, the fixed part and the name of a record in the second
  // block, and a count beyond the records there are.
  const TBytes& Whole = Directory;
  const std::vector<TZipHeader> All = ReadByStream(Whole, Count);
  size_t Start = 0;  // of the first record after 1 MiB
  size_t Before = 0;
  while (Start < (size_t{1} << 20)) {
    Start += 46 + All[Before].FileNameLength + All[Before].ExtraFieldLength + All[Before].FileCommentLength;
    ++Before;
  }
  const struct {
    const char* What;
    size_t Keep;
    uint64_t Count;
    const char* Message;
  } Cases[] = {{"InTheSignature", Start + 2, Count, "Invalid Zip Central Header signature"},
               {"InTheFixedPart", Start + 30, Count, "Error reading zip file"},
               {"InTheName", Start + 47, Count, "Error reading zip file"},
               {"CountBeyond", Whole.size(), Count + 1, "Invalid Zip Central Header signature"}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.What);
    const TBytes Cut(Whole.begin(), Whole.begin() + static_cast<ptrdiff_t>(Case.Keep));
    TReadOnlyBytesStream Stream(Cut);
    std::vector<TZipHeader> Headers;
    ExpectError<EZipException>([&] { ReadCentralRecords(Stream, Case.Count, Headers, [](TZipHeader&) {}); },
                               Case.Message);
    EXPECT_EQ(Headers.size(), Case.Count > Count ? Count : Before);
  }
  TBytes Foreign = Whole;
  Foreign[Start + 2] = 3;  // PK\3\4, a local header's signature
  TReadOnlyBytesStream Stream(Foreign);
  std::vector<TZipHeader> Headers;
  ExpectError<EZipException>([&] { ReadCentralRecords(Stream, Count, Headers, [](TZipHeader&) {}); },
                             "Invalid Zip Central Header signature");
  EXPECT_EQ(Headers.size(), Before);
}

}  // namespace
}  // namespace corvane

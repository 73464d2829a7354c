/*
 * Builds ZIP archives byte by byte for the tests, and runs shell commands and whole-file reads and
 * writes for them. The builder writes its fields with the little-endian helpers and not with the
 * archive code under test, so a mistake there cannot hide in both places. It makes two passes over
 * the entries, first local headers with data and then the central directory, which needs the
 * offsets noted in the first pass. The end record closes the archive.
 */
#include "tests/zipfile/ZipTestSupport.hpp"

#include <stdio.h>
#include <sys/wait.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace corvane::test {

TBytes ToBytes(std::string_view Text) { return TBytes(Text.begin(), Text.end()); }

std::string ToString(const TBytes& Bytes) { return std::string(Bytes.begin(), Bytes.end()); }

// Splitting by shifts gives low byte first on any host, as ZIP requires.
void PutU16(TBytes& Bytes, uint16_t Value) {
  Bytes.push_back(static_cast<uint8_t>(Value & 0xFF));
  Bytes.push_back(static_cast<uint8_t>(Value >> 8));
}

// The low half goes first, so 0x04034b50 comes out as 50 4B 03 04.
void PutU32(TBytes& Bytes, uint32_t Value) {
  PutU16(Bytes, static_cast<uint16_t>(Value & 0xFFFF));
  PutU16(Bytes, static_cast<uint16_t>(Value >> 16));
}

namespace {

void Append(TBytes& Bytes, std::string_view Text) { Bytes.insert(Bytes.end(), Text.begin(), Text.end()); }

uint32_t CrcOf(const std::string& Data) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(Data.data()), static_cast<uInt>(Data.size())));
}

}  // namespace

TTestArchive BuildArchive(const std::vector<TTestEntry>& Entries, std::string_view Comment, size_t Prefix) {
  TTestArchive Archive;
  Archive.Bytes.assign(Prefix, 'J');
  std::vector<uint32_t> LocalOffsets;
  for (const TTestEntry& Entry : Entries) {
    // With a Prefix of 10 and one entry "a" without data, the local header begins at Bytes[10] but
    // its offset is noted as 0. The header and name take 31 bytes, so DirOffset is 41, and the
    // central record of 47 bytes puts EndOffset at 88.
    LocalOffsets.push_back(static_cast<uint32_t>(Archive.Bytes.size() - Prefix));
    TBytes& B = Archive.Bytes;
    PutU32(B, 0x04034b50);
    PutU16(B, 20);
    PutU16(B, Entry.Flag);
    PutU16(B, Entry.Method);
    PutU32(B, 0x3F216000);
    PutU32(B, CrcOf(Entry.Data));
    // Both sizes are the same because Data is copied as it is, whatever Method says. To test a
    // real compression method, Data must already be compressed.
    PutU32(B, static_cast<uint32_t>(Entry.Data.size()));
    PutU32(B, static_cast<uint32_t>(Entry.Data.size()));
    PutU16(B, static_cast<uint16_t>(Entry.Name.size()));
    PutU16(B, static_cast<uint16_t>(Entry.Extra.size()));
    Append(B, Entry.Name);
    Append(B, Entry.Extra);
    Append(B, Entry.Data);
  }
  Archive.DirOffset = static_cast<uint32_t>(Archive.Bytes.size());
  for (size_t I = 0; I < Entries.size(); ++I) {
    const TTestEntry& Entry = Entries[I];
    TBytes& B = Archive.Bytes;
    PutU32(B, 0x02014b50);
    PutU16(B, Entry.MadeBy);
    PutU16(B, 20);
    PutU16(B, Entry.Flag);
    PutU16(B, Entry.Method);
    PutU32(B, 0x3F216000);
    PutU32(B, CrcOf(Entry.Data));
    PutU32(B, static_cast<uint32_t>(Entry.Data.size()));
    PutU32(B, static_cast<uint32_t>(Entry.Data.size()));
    // Lengths are cut to 16 bits, so a string of 65536 bytes would be announced as 0 and the
    // record would no longer match its contents.
    PutU16(B, static_cast<uint16_t>(Entry.Name.size()));
    PutU16(B, static_cast<uint16_t>(Entry.Extra.size()));
    PutU16(B, static_cast<uint16_t>(Entry.Comment.size()));
    PutU16(B, 0);
    PutU16(B, 1);
    PutU32(B, 0x81A40000);
    PutU32(B, LocalOffsets[I]);
    Append(B, Entry.Name);
    Append(B, Entry.Extra);
    Append(B, Entry.Comment);
  }
  Archive.EndOffset = static_cast<uint32_t>(Archive.Bytes.size());
  const TBytes End = EndRecordBytes(static_cast<uint16_t>(Entries.size()), Archive.EndOffset - Archive.DirOffset,
                                    Archive.DirOffset, static_cast<uint16_t>(Comment.size()));
  Archive.Bytes.insert(Archive.Bytes.end(), End.begin(), End.end());
  Append(Archive.Bytes, Comment);
  return Archive;
}

// The entry count is written twice, for this disk and for the whole archive, and both disk numbers
// are 0. The comment's bytes are not included; the caller appends them after the record.
TBytes EndRecordBytes(uint16_t TotalEntries, uint32_t DirSize, uint32_t DirOffset, uint16_t CommentLength) {
  TBytes B;
  PutU32(B, 0x06054b50);
  PutU16(B, 0);
  PutU16(B, 0);
  PutU16(B, TotalEntries);
  PutU16(B, TotalEntries);
  PutU32(B, DirSize);
  PutU32(B, DirOffset);
  PutU16(B, CommentLength);
  return B;
}

TCommandResult RunCommand(const std::string& Command) {
  TCommandResult Result;
  // The redirection is added at the end of the text, so in a list of commands it covers just the
  // last one unless the caller groups them.
  FILE* Pipe = ::popen((Command + " 2>&1").c_str(), "r");
  if (Pipe == nullptr) throw std::runtime_error("popen failed: " + Command);
  char Buffer[4096];
  // The output is read to its end before pclose, since a child with much to say would otherwise
  // block on a full pipe.
  for (size_t Got; (Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;) Result.Output.append(Buffer, Got);
  const int Status = ::pclose(Pipe);
  // A shell that did not exit normally, such as one ended by a signal, is reported as -1.
  Result.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  return Result;
}

bool HaveTool(const std::string& Name) { return RunCommand("command -v " + Quoted(Name)).ExitCode == 0; }

std::string Quoted(const std::string& Text) {
  std::string Result = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char C : Text) Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Result + "'";
}

TBytes ReadFileBytes(const std::string& NativePath) {
  std::ifstream File(NativePath, std::ios::binary);
  if (!File) throw std::runtime_error("cannot read " + NativePath);
  return TBytes(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& NativePath, const TBytes& Bytes) {
  std::ofstream File(NativePath, std::ios::binary | std::ios::trunc);
  File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  // A stream that failed to open stays in its failed state through the write, so this one check
  // covers both steps.
  if (!File) throw std::runtime_error("cannot write " + NativePath);
}

}  // namespace corvane::test

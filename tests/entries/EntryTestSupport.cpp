/*
 * Makes the input of the ZIP entry tests and reads results back. RawEntry turns plain bytes into
 * an entry with its CRC and sizes, and BuildArchive lays a list of entries out as archive bytes
 * without using TZipFile, so a test can change fields between the two calls. WriteArchive and
 * ReadEntry go through TZipFile over a memory stream instead. The other helpers own a scratch
 * folder, move bytes to and from files, and run shell commands.
 */
#include "EntryTestSupport.hpp"

#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>

#include "platform/Paths.hpp"

namespace corvane::test {

namespace {

constexpr uint32_t LocalSignature = 0x04034b50;
constexpr uint32_t CentralSignature = 0x02014b50;
constexpr uint32_t DescriptorSignature = 0x08074b50;
constexpr uint32_t EndSignature = 0x06054b50;
constexpr uint16_t DescriptorFlag = 0x0008;

void PutBytes(TBytes& Out, const std::string& Text) { Out.insert(Out.end(), Text.begin(), Text.end()); }

}  // namespace

// Little-endian; bits above the low 16 are dropped, so a size of 70000 (0x11170) would be written
// as 70 11.
void Put16(TBytes& Out, uint32_t Value) {
  Out.push_back(static_cast<uint8_t>(Value));
  Out.push_back(static_cast<uint8_t>(Value >> 8));
}

// Low half first: 0x04034b50 comes out as 50 4B 03 04, the "PK" that starts a local header.
void Put32(TBytes& Out, uint32_t Value) {
  Put16(Out, Value & 0xFFFF);
  Put16(Out, Value >> 16);
}

TTempFolder::TTempFolder() {
  // mkdtemp overwrites the XXXXXX in place, so the template has to be a writable string.
  std::string Template = (std::filesystem::temp_directory_path() / "corvane-entries-XXXXXX").string();
  if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FRoot = Template;
}

TTempFolder::~TTempFolder() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code Ignored;
  std::filesystem::remove_all(FRoot, Ignored);
}

std::filesystem::path TTempFolder::Path(const std::string& Relative) const {
  // Joining an empty path would add a trailing separator. An absolute Relative would replace
  // FRoot, so callers pass relative ones.
  return Relative.empty() ? FRoot : FRoot / Relative;
}

std::u16string TTempFolder::operator()(const std::string& Relative) const {
  return FromNativePath(Path(Relative).string());
}

TBytes BytesOf(const std::string& Text) { return TBytes(Text.begin(), Text.end()); }

TBytes MixedData(size_t Size, uint32_t Seed) {
  std::mt19937 Random(Seed);
  const std::string Words = "the quick brown fox jumps over the lazy dog ";
  TBytes Data(Size);
  for (size_t I = 0; I < Size; ++I) {
    // Blocks of 4096 bytes alternate, text first: 5000 bytes are 4096 of text and 904 of noise. Up
    // to 4096 bytes there is no noise, and Seed has no effect.
    const bool Noise = (I / 4096) % 2 == 1;
    Data[I] = Noise ? static_cast<uint8_t>(Random()) : static_cast<uint8_t>(Words[I % Words.size()]);
  }
  return Data;
}

uint32_t Crc32Of(const TBytes& Data) {
  return static_cast<uint32_t>(crc32_z(0, Data.data(), Data.size()));
}

TBytes RawDeflate(const TBytes& Data) {
  z_stream Stream{};
  // Negative window bits give a bare deflate stream without zlib header or checksum, the form ZIP
  // method 8 stores.
  if (deflateInit2(&Stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound covers the worst case, so the single Z_FINISH call below has room to reach
  // Z_STREAM_END.
  TBytes Out(deflateBound(&Stream, static_cast<uLong>(Data.size())));
  Stream.next_in = const_cast<Bytef*>(Data.data());
  Stream.avail_in = static_cast<uInt>(Data.size());
  Stream.next_out = Out.data();
  Stream.avail_out = static_cast<uInt>(Out.size());
  const int Result = deflate(&Stream, Z_FINISH);
  Out.resize(Stream.total_out);
  // Released before the result is checked, so the throw does not leak the zlib state.
  deflateEnd(&Stream);
  if (Result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return Out;
}

TBytes ReadFileBytes(const std::filesystem::path& File) {
  std::ifstream In(File, std::ios::binary);
  if (!In) throw std::runtime_error("cannot read " + File.string());
  return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& File, const TBytes& Data) {
  std::filesystem::create_directories(File.parent_path());
  std::ofstream Out(File, std::ios::binary);
  Out.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
  // Also catches a failed open, since writing to a stream that did not open leaves it failed.
  if (!Out) throw std::runtime_error("cannot write " + File.string());
}

std::vector<std::string> FilesBelow(const std::filesystem::path& Folder) {
  std::vector<std::string> Files;
  if (!std::filesystem::exists(Folder)) return Files;
  for (const auto& Item : std::filesystem::recursive_directory_iterator(Folder)) {
    if (!Item.is_directory()) Files.push_back(std::filesystem::relative(Item.path(), Folder).string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare whole lists.
  std::sort(Files.begin(), Files.end());
  return Files;
}

uint16_t U16At(const TBytes& Bytes, size_t Offset) {
  return static_cast<uint16_t>(Bytes.at(Offset) | Bytes.at(Offset + 1) << 8);
}

uint32_t U32At(const TBytes& Bytes, size_t Offset) {
  // The upper half is widened before the shift, which would otherwise be done in signed int. A
  // read past the end throws from at().
  return U16At(Bytes, Offset) | static_cast<uint32_t>(U16At(Bytes, Offset + 2)) << 16;
}

TRawEntry RawEntry(const std::string& Name, const TBytes& Plain, uint16_t Method) {
  TRawEntry Entry;
  Entry.Name = Name;
  Entry.Method = Method;
  Entry.Data = Method == 8 ? RawDeflate(Plain) : Plain;
  // The CRC covers the plain bytes, even when Data holds the deflated ones.
  Entry.Crc = Crc32Of(Plain);
  Entry.CompressedSize = static_cast<uint32_t>(Entry.Data.size());
  Entry.UncompressedSize = static_cast<uint32_t>(Plain.size());
  return Entry;
}

TRawEntry RawDescriptorEntry(const std::string& Name, const TBytes& Plain, uint16_t Method) {
  TRawEntry Entry = RawEntry(Name, Plain, Method);
  Entry.Flag = DescriptorFlag;
  return Entry;
}

// Fields are written as given, unchecked, so a test can store a wrong CRC or size. A stored
// "b.txt" holding one byte, without extra fields, takes 30+5+1 = 36 bytes, its central record 46+5
// = 51 and the end record 22, so CentralStart is 36 and the total 109.
TBytes BuildArchive(const std::vector<TRawEntry>& Entries) {
  TBytes Out;
  std::vector<uint32_t> Offsets;
  for (const TRawEntry& Entry : Entries) {
    Offsets.push_back(static_cast<uint32_t>(Out.size()));
    const std::string& LocalName = Entry.LocalName.empty() ? Entry.Name : Entry.LocalName;
    // Flag alone decides this; bit 3 in LocalFlag marks the local header but adds no descriptor.
    const bool Descriptor = (Entry.Flag & DescriptorFlag) != 0;
    Put32(Out, LocalSignature);
    Put16(Out, 20);
    Put16(Out, Entry.Flag | Entry.LocalFlag);
    Put16(Out, Entry.Method);
    Put32(Out, 0x3F216000);
    Put32(Out, Descriptor ? 0 : Entry.Crc);
    Put32(Out, Descriptor ? 0 : Entry.CompressedSize);
    Put32(Out, Descriptor ? 0 : Entry.UncompressedSize);
    Put16(Out, static_cast<uint32_t>(LocalName.size()));
    Put16(Out, static_cast<uint32_t>(Entry.LocalExtra.size()));
    PutBytes(Out, LocalName);
    Out.insert(Out.end(), Entry.LocalExtra.begin(), Entry.LocalExtra.end());
    Out.insert(Out.end(), Entry.Data.begin(), Entry.Data.end());
    if (Descriptor) {
      Put32(Out, DescriptorSignature);
      Put32(Out, Entry.Crc);
      Put32(Out, Entry.CompressedSize);
      Put32(Out, Entry.UncompressedSize);
    }
  }
  const auto CentralStart = static_cast<uint32_t>(Out.size());
  for (size_t I = 0; I < Entries.size(); ++I) {
    const TRawEntry& Entry = Entries[I];
    Put32(Out, CentralSignature);
    Put16(Out, Entry.MadeBy);
    Put16(Out, 20);
    Put16(Out, Entry.Flag);
    Put16(Out, Entry.Method);
    Put32(Out, 0x3F216000);
    Put32(Out, Entry.Crc);
    Put32(Out, Entry.CompressedSize);
    Put32(Out, Entry.UncompressedSize);
    Put16(Out, static_cast<uint32_t>(Entry.Name.size()));
    Put16(Out, static_cast<uint32_t>(Entry.CentralExtra.size()));
    // Comment length, disk number and internal attributes, in that order.
    Put16(Out, 0);
    Put16(Out, 0);
    Put16(Out, 0);
    Put32(Out, Entry.ExternalAttributes);
    Put32(Out, Offsets[I]);
    PutBytes(Out, Entry.Name);
    Out.insert(Out.end(), Entry.CentralExtra.begin(), Entry.CentralExtra.end());
  }
  const auto CentralSize = static_cast<uint32_t>(Out.size()) - CentralStart;
  Put32(Out, EndSignature);
  Put16(Out, 0);
  Put16(Out, 0);
  Put16(Out, static_cast<uint32_t>(Entries.size()));
  Put16(Out, static_cast<uint32_t>(Entries.size()));
  Put32(Out, CentralSize);
  Put32(Out, CentralStart);
  Put16(Out, 0);
  return Out;
}

TBytes WriteArchive(const std::function<void(TZipFile&)>& Fill) {
  TMemoryStream Stream;
  // Declared after Stream so that it is destroyed first, while the stream it works on still
  // exists.
  TZipFile Zip;
  Zip.Open(Stream, zmWrite);
  Fill(Zip);
  Zip.Close();
  return Stream.Bytes();
}

TBytes ReadEntry(const TBytes& Archive, const std::u16string& Name) {
  TMemoryStream Stream(Archive);
  TZipFile Zip;
  Zip.Open(Stream, zmRead);
  TBytes Data;
  Zip.Read(Name, Data);
  return Data;
}

bool HasTool(const std::string& Name) {
  return RunCommand("command -v " + Name + " >/dev/null 2>&1") == 0;
}

int RunCommand(const std::string& Command, std::string* Output) {
  // popen pipes standard output only, hence the redirection. The deleter closes the pipe if
  // reading throws.
  std::unique_ptr<FILE, int (*)(FILE*)> Pipe(::popen((Command + " 2>&1").c_str(), "r"), ::pclose);
  if (!Pipe) throw std::runtime_error("popen failed");
  std::string Text;
  char Buffer[4096];
  while (const size_t Got = std::fread(Buffer, 1, sizeof Buffer, Pipe.get())) Text.append(Buffer, Got);
  // release() gives up ownership, so the pipe is closed once and its status can be kept.
  const int Status = ::pclose(Pipe.release());
  if (Output != nullptr) *Output = Text;
  // -1 stands for a shell that did not exit normally; real exit statuses are 0 to 255.
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

std::string Quoted(const std::filesystem::path& Path) {
  std::string Result = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and reopens
  // it: it's becomes 'it'\''s'.
  for (const char C : Path.string()) Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
  return Result + "'";
}

}  // namespace corvane::test

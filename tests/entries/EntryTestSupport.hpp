// Helpers of the entry tests: exact exception checks, a scratch folder, archives built byte by
// byte without the engine, and the peer tools run as subprocesses.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "archive/ZipFile.hpp"
#include "platform/Exceptions.hpp"
#include "platform/Stream.hpp"

namespace corvane::test {

// Runs Action and expects it to raise exactly EClass (not a subclass) with Message.
template <typename EClass, typename TAction>
void ExpectError(TAction&& Action, const std::string& Message) {
  try {
    Action();
    ADD_FAILURE() << "nothing raised; expected " << typeid(EClass).name() << " \"" << Message << "\"";
  } catch (const Exception& E) {
    EXPECT_EQ(typeid(E), typeid(EClass)) << "raised " << typeid(E).name() << ": " << E.Message();
    EXPECT_EQ(E.Message(), Message);
  }
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  std::filesystem::path Path(const std::string& Relative = "") const;
  // The engine's form of Path(Relative).
  std::u16string operator()(const std::string& Relative = "") const;

private:
  std::filesystem::path FRoot;
};

// An archive held in memory and opened on it.
class TOpenArchive {
public:
  explicit TOpenArchive(TBytes Bytes, TZipMode Mode = zmRead) : FStream(std::move(Bytes)) { Zip.Open(FStream, Mode); }
  TBytes ReadBytes(int Index) {
    TBytes Data;
    Zip.Read(Index, Data);
    return Data;
  }

private:
  TMemoryStream FStream;

public:
  TZipFile Zip;
};

TBytes BytesOf(const std::string& Text);
// Half text, half noise, so deflate has work of both kinds.
TBytes MixedData(size_t Size, uint32_t Seed = 1);
uint32_t Crc32Of(const TBytes& Data);
TBytes RawDeflate(const TBytes& Data);

TBytes ReadFileBytes(const std::filesystem::path& File);
void WriteFileBytes(const std::filesystem::path& File, const TBytes& Data);
// Every file below Folder, by its relative path.
std::vector<std::string> FilesBelow(const std::filesystem::path& Folder);

uint16_t U16At(const TBytes& Bytes, size_t Offset);
uint32_t U32At(const TBytes& Bytes, size_t Offset);

// One entry of an archive laid out by hand. Data is what is stored (already compressed); the
// central record gets Crc and the two sizes, the local header gets them only without bit 3.
struct TRawEntry {
  std::string Name;
  TBytes Data;
  uint16_t Method = 0;
  uint16_t Flag = 0;
  uint32_t Crc = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  TBytes LocalExtra;
  std::string LocalName;    // when not empty, the local header's name instead of Name
  uint16_t LocalFlag = 0;   // or'ed into the local header's flag
};

// An entry of Plain, stored (Method 0) or deflated (8), with its true CRC and sizes.
TRawEntry RawEntry(const std::string& Name, const TBytes& Plain, uint16_t Method);
// The same with bit 3: zero CRC and sizes in the local header, a data descriptor after the data.
TRawEntry RawDescriptorEntry(const std::string& Name, const TBytes& Plain, uint16_t Method);
TBytes BuildArchive(const std::vector<TRawEntry>& Entries);

// An archive written by the engine into memory; Fill adds the entries.
TBytes WriteArchive(const std::function<void(TZipFile&)>& Fill);
// Entry Name of an archive, read by the engine into bytes.
TBytes ReadEntry(const TBytes& Archive, const std::u16string& Name);

// Whether a program is on the PATH.
bool HasTool(const std::string& Name);
// Runs a shell command; its exit status, and its standard output and error in Output.
int RunCommand(const std::string& Command, std::string* Output = nullptr);
std::string Quoted(const std::filesystem::path& Path);

}  // namespace corvane::test

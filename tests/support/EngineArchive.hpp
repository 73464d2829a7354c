// Archives made and read by the engine in memory, for tests about what it writes.
#pragma once

#include <functional>
#include <string>

#include "archive/ZipFile.hpp"
#include "platform/Stream.hpp"

namespace corvane::test {

// An archive written by the engine into memory; Fill adds the entries.
TBytes WriteArchive(const std::function<void(TZipFile&)>& Fill);
// Entry Name of an archive, read by the engine into bytes.
TBytes ReadEntry(const TBytes& Archive, const std::u16string& Name);

// An archive held in memory and opened on it.
class TOpenArchive {
public:
  explicit TOpenArchive(TBytes Bytes, TZipMode Mode = zmRead) : FStream(std::move(Bytes)) {
    Zip.Open(FStream, Mode);
  }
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

}  // namespace corvane::test

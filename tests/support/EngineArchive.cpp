/*
 * Drives TZipFile over a memory stream; WriteArchive closes the archive before taking its bytes,
 * since the central directory follows the last entry.
 */
#include "tests/support/EngineArchive.hpp"

namespace corvane::test {

TBytes WriteArchive(const std::function<void(TZipFile&)>& Fill) {
  TMemoryStream Stream;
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

}  // namespace corvane::test

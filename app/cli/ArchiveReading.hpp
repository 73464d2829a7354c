// How list, test and extract open their archive: a file beside other readers, or standard input
// for "-"; and where it has no readable central directory, from its local headers, saying so.
#pragma once

#include <memory>
#include <string>

#include "archive/ZipFile.hpp"

namespace corvane {

class TReadingArchive {
public:
  // Standard input is read to its end first, into a file of the program's own.
  explicit TReadingArchive(const std::u16string& Name);

  // Opens Zip on the archive for reading; where the directory cannot be read, the entries come
  // from the local headers, and one line on standard error says so.
  void Open(TZipFile& Zip);
  TStream& Stream() { return *FStream; }

private:
  std::unique_ptr<TStream> FStream;
};

// Where Zip's entries came from their local headers: one line on standard error names what they
// left out, and the archive counts as damaged. Whether it does.
bool ReportDamage(const TZipFile& Zip);

}  // namespace corvane

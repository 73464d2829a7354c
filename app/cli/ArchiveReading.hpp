// How list, test, extract, print and repair open their archive by name, beside other readers
// (standard input is read in one pass, StreamReading.hpp); and where it has no readable central
// directory, from its local headers, saying so.
#pragma once

#include <memory>
#include <string>

#include "archive/ZipFile.hpp"

namespace corvane {

class TReadingArchive {
public:
  explicit TReadingArchive(const std::u16string& Name);

  // Opens Zip on the archive for reading; where the directory cannot be read, the entries come
  // from the local headers, and one line on standard error says so.
  void Open(TZipFile& Zip);
  TStream& Stream() { return *FStream; }

private:
  std::unique_ptr<TStream> FStream;
};

// One line on standard error for where the local headers stopped making sense, naming the entry
// left out unless it is Reported already; nothing where they ended cleanly.
void ReportStop(const TZipRecovery& Found, const std::u16string& Reported);
// Where Zip's entries came from their local headers: one line on standard error names what they
// left out, and the archive counts as damaged. Whether it does.
bool ReportDamage(const TZipFile& Zip);

}  // namespace corvane

#include "app/cli/ArchiveReading.hpp"

#include "app/cli/CommandLine.hpp"
#include "app/cli/Console.hpp"
#include "app/cli/Formatting.hpp"

namespace corvane {

// Held by no lock, so that readers never refuse one another and a change never waits for a
// reader: the engine changes an archive by name into a new file moved over the old one, and this
// goes on reading the old one.
TReadingArchive::TReadingArchive(const std::u16string& Name)
    : FStream(std::make_unique<TFileStream>(Name, fmOpenRead | fmShareDenyNone)) {}

void TReadingArchive::Open(TZipFile& Zip) {
  Zip.Open(*FStream, zmRead, {.FromLocalHeaders = true});
  const TZipRecovery& Found = Zip.Recovery();
  if (Found.FromLocalHeaders) {
    WriteError("no readable central directory (" + Found.DirectoryFault +
               "); the entries are read from their local headers");
  }
}

void ReportStop(const TZipRecovery& Found, const std::u16string& Reported) {
  if (!Found.BrokenEntry.empty()) {
    if (Found.BrokenEntry != Reported) WriteError(PrintableText(Found.BrokenEntry + u": " + Utf8ToUtf16(Found.StopFault)));
  } else if (!Found.StopFault.empty()) {
    WriteError(Found.StopFault + " at offset " + std::to_string(Found.StopOffset));
  }
}

bool ReportDamage(const TZipFile& Zip) {
  const TZipRecovery& Found = Zip.Recovery();
  if (!Found.FromLocalHeaders) return false;
  ReportStop(Found, u"");
  return true;
}

}  // namespace corvane

// Arbitrary bytes opened from their local headers, as an archive cut short or without its
// directory is: every entry found read and tested, then the same bytes mended in a writable open
// and read back through the directory that Close wrote, and read once more in one forward pass,
// as from a pipe. Only the engine's own exceptions may come out; a mended archive that does not
// open, or that lists other entries, is a finding.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "archive/ForwardReader.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {
namespace {

constexpr int64_t OutputBudget = 64 << 20;

template <typename TAction>
void Tolerating(TAction&& Action) {
  try {
    Action();
  } catch (const Exception&) {
    // The engine's refusal of damaged input is the expected outcome.
  }
}

void ReadEvery(TZipFile& Zip) {
  int64_t Spent = 0;
  for (int Index = 0; Index < Zip.FileCount(); ++Index) {
    Spent += static_cast<int64_t>(Zip.GetFileInfo(Index).UncompressedSize) + 1;
    if (Spent > OutputBudget) break;
    Tolerating([&] { Zip.Test(Index); });
  }
}

void Mend(const uint8_t* Data, size_t Size) {
  TMemoryStream Stream(TBytes(Data, Data + Size));
  TZipFile Zip;
  Zip.Open(Stream, zmReadWrite, {.FromLocalHeaders = true});
  const std::vector<std::u16string> Found = Zip.FileNames();
  Zip.Close();
  Stream.SetPosition(0);
  Zip.Open(Stream, zmRead);
  if (Zip.FileNames() != Found) {
    std::fprintf(stderr, "the mended archive lists other entries than were found\n");
    std::abort();
  }
  ReadEvery(Zip);
}

// The same bytes as a pipe gives them, read in one pass: every entry tested, the directory checked.
void ReadForward(const uint8_t* Data, size_t Size) {
  TReadOnlyBytesStream Stream(Data, Size);
  TZipFile Zip;
  TZipForwardReader Reader(Stream, Zip);
  int64_t Spent = 0;
  while (Reader.Next()) {
    Spent += static_cast<int64_t>(Reader.Entry().CompressedSize) + 1;
    if (Spent > OutputBudget) break;
    Tolerating([&] { Reader.Test(); });
  }
  (void)Reader.DirectoryDifferences();
}

}  // namespace
}  // namespace corvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using namespace corvane;
  Tolerating([&] {
    TMemoryStream Stream(TBytes(Data, Data + Size));
    TZipFile Zip;
    Zip.Open(Stream, zmRead, {.FromLocalHeaders = true});
    (void)Zip.Recovery();
    ReadEvery(Zip);
  });
  Tolerating([&] { Mend(Data, Size); });
  Tolerating([&] { ReadForward(Data, Size); });
  return 0;
}

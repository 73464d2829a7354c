/*
 * Redraws one terminal line in place as progress reports come in, holding back early and frequent
 * ones. What was last drawn and its width are kept, so that the next drawing or Clear can blank
 * what it leaves over.
 */
#include "app/cli/ProgressLine.hpp"

#include <cstdio>

#include "app/cli/Formatting.hpp"
#include "platform/Terminal.hpp"

namespace corvane {

namespace {

// In UTF-8 the bytes after a character's first are 10xxxxxx.
bool StartsCharacter(char Byte) { return (static_cast<unsigned char>(Byte) & 0xC0) != 0x80; }

size_t ColumnsOf(std::string_view Text) {
  size_t Columns = 0;
  for (const char Byte : Text) Columns += StartsCharacter(Byte) ? 1 : 0;
  return Columns;
}

// The end of Name that fits Room columns, "..." in front of what was left out.
std::string Shortened(std::string Name, size_t Room) {
  if (ColumnsOf(Name) <= Room) return Name;
  size_t Cut = 0;
  // The 3 is for the dots: "abcdefghij" in 8 columns becomes "...fghij".
  while (Cut < Name.size() && ColumnsOf(std::string_view(Name).substr(Cut)) + 3 > Room) {
    ++Cut;
    while (Cut < Name.size() && !StartsCharacter(Name[Cut])) ++Cut;
  }
  return "..." + Name.substr(Cut);
}

void WriteStandardError(std::string_view Text) { std::fwrite(Text.data(), 1, Text.size(), stderr); }

}  // namespace

TProgressLine::TProgressLine()
    : TProgressLine(StandardErrorIsTerminal(), WriteStandardError, std::chrono::steady_clock::now) {}

// FStart calls FClock, so FClock must stay declared before it.
TProgressLine::TProgressLine(bool Shown, TWriter Write, TClock Clock)
    : FShown(Shown), FWrite(std::move(Write)), FClock(std::move(Clock)), FStart(FClock()) {}

TProgressLine::~TProgressLine() { Clear(); }

void TProgressLine::Update(const TZipProgress& Progress) {
  if (!FShown) return;
  const auto Now = FClock();
  if (Now - FStart < ShowAfter || (FColumns > 0 && Now - FDrawn < RedrawEvery)) return;
  char Percent[8];
  std::snprintf(Percent, sizeof Percent, "%3d%% ", Progress.Percent());
  std::string Line = "corvane-zip: ";
  Line += Percent;
  // "corvane-zip:  42% " takes 18 of the 79 columns and leaves 61 for the name.
  Line += Shortened(PrintableText(Progress.FileName), Width - ColumnsOf(Line));
  if (Line == FLine) return;
  const size_t Columns = ColumnsOf(Line);
  // After 40 columns a line of 33 gets 7 spaces, which wipe the old end.
  FWrite("\r" + Line + std::string(FColumns > Columns ? FColumns - Columns : 0, ' '));
  FLine = std::move(Line);
  FColumns = Columns;
  FDrawn = Now;
}

void TProgressLine::Clear() {
  if (FColumns == 0) return;
  FWrite("\r" + std::string(FColumns, ' ') + "\r");
  FLine.clear();
  FColumns = 0;
}

TZipProgressEvent TProgressLine::Handler() {
  if (!FShown) return nullptr;
  return [this](const TZipProgress& Progress) {
    Update(Progress);
    return paContinue;
  };
}

}  // namespace corvane

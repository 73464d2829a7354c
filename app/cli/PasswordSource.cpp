#include "app/cli/PasswordSource.hpp"

#include <algorithm>
#include <memory>

#include "platform/Paths.hpp"
#include "platform/ScratchFile.hpp"
#include "platform/Terminal.hpp"

namespace corvane {

namespace {

// A password file is a line, not a document.
constexpr size_t MaxPasswordFileSize = 64 * 1024;

// Up to the first line end or MaxPasswordFileSize bytes, a byte at a time: a pipe or a terminal
// gives what it has without an end, and has no size to ask for.
std::string FirstLineOf(TStream& File) {
  std::string Line;
  Line.reserve(MaxPasswordFileSize);  // never moved, so no copy of the password is left behind
  char Char = 0;
  while (Line.size() < MaxPasswordFileSize && File.Read(&Char, 1) == 1 && Char != '\n') Line += Char;
  return Line;
}

std::string ShownName(const std::u16string& FileName) {
  return FileName == StandardInputName ? "standard input" : "\"" + ToNativePath(FileName) + "\"";
}

// Standard input as it is: opened again by name, a named pipe whose writer is gone would wait
// for another.
std::unique_ptr<TStream> OpenPasswordFile(const std::u16string& FileName) {
  if (FileName != StandardInputName) return std::make_unique<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  return StandardInputStream();
}

// The file's first line, without its line end, whatever kind of file it is; "-" is standard input.
TPassword PasswordFromFile(const std::u16string& FileName) {
  std::string Line;
  try {
    Line = FirstLineOf(*OpenPasswordFile(FileName));
  } catch (const Exception& Error) {
    throw EReadError("could not read the password file: " + Error.Message());
  }
  TPassword Whole = TPassword::Taking(Line);
  if (Whole.Empty()) {
    throw EReadError("could not read the password file: " + ShownName(FileName) + " has no password on its first line");
  }
  const std::string& All = Whole.Text();
  const size_t End = All.back() == '\r' ? All.size() - 1 : All.size();
  return TPassword(std::string_view(All).substr(0, End));
}

bool HasEncryptedEntry(const TZipFile& Zip) {
  const std::shared_ptr<const std::vector<TZipHeader>> Entries = Zip.SharedFileInfos();
  return std::any_of(Entries->begin(), Entries->end(),
                     [](const TZipHeader& Entry) { return EncryptionOf(Entry) != zeNone; });
}

}  // namespace

void GiveReadingPassword(const TCommandLine& Line, TZipFile& Zip) {
  if (!Line.PasswordFile.empty()) {
    Zip.SetPassword(PasswordFromFile(Line.PasswordFile));
    return;
  }
  if (!StandardInputIsTerminal() || !HasEncryptedEntry(Zip)) return;
  std::string Answer;
  if (ReadSecretLine("Password: ", Answer)) Zip.SetPassword(TPassword::Taking(Answer));
}

void GiveWritingPassword(const TCommandLine& Line, TZipFile& Zip) {
  if (!Line.Encrypt) return;
  Zip.SetPassword(PasswordFromFile(Line.PasswordFile));
  Zip.SetEncryption(true);
}

}  // namespace corvane

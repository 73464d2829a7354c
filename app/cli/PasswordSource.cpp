/*
 * Gives an archive object its password, from the first line of a file or from a prompt. Reading
 * looks at the entries to decide whether to ask, so the archive must be open by then; writing also
 * turns encryption on.
 */
#include "app/cli/PasswordSource.hpp"

#include <algorithm>

#include "app/cli/InputFile.hpp"
#include "platform/Terminal.hpp"

namespace corvane {

namespace {

// The file's first line, without its line end, whatever kind of file it is; "-" is standard input.
TPassword PasswordFromFile(const std::u16string& FileName) {
  std::string Line;
  Line.reserve(256);  // rarely moved, so rarely a copy of the password is left behind
  try {
    ReadUntil(*OpenInputFile(FileName), '\n', Line);
  } catch (const Exception& Error) {
    throw EReadError("could not read the password file: " + Error.Message());
  }
  TPassword Whole = TPassword::Taking(Line);
  if (Whole.Empty()) {
    throw EReadError("could not read the password file: " + InputFileShown(FileName) +
                     " has no password on its first line");
  }
  const std::string& All = Whole.Text();
  // back() needs a character, which the check for an empty line above ensures. One "\r" goes, so a
  // file with Windows line ends gives the same password.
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
  // The terminal is checked first, so that the entries are not gone through when nobody could be
  // asked.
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

#include "app/cli/PasswordSource.hpp"

#include <algorithm>

#include "platform/Terminal.hpp"

namespace corvane {

namespace {

// A password file is a line, not a document.
constexpr int64_t MaxPasswordFileSize = 64 * 1024;

// The file's first line, without its line end.
TPassword PasswordFromFile(const std::u16string& FileName) {
  TFileStream File(FileName, fmOpenRead | fmShareDenyWrite);
  std::string Text(static_cast<size_t>(std::min(File.Size(), MaxPasswordFileSize)), '\0');
  Text.resize(static_cast<size_t>(std::max(File.Read(Text.data(), static_cast<int32_t>(Text.size())), 0)));
  TPassword Whole = TPassword::Taking(Text);
  const std::string& All = Whole.Text();
  size_t End = std::min(All.find('\n'), All.size());
  if (End > 0 && All[End - 1] == '\r') --End;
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

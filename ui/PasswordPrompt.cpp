/*
 * Turns an archive's request for a password into a dialog text, shows it through Progress.Ask and
 * makes a TPassword of the answer. The handler itself runs on the asking thread; only the dialog
 * call goes through Ask.
 */
#include "ui/PasswordPrompt.hpp"

namespace corvane {

namespace {

// UTF-8, as the archives hold passwords; the bytes of the copies made on the way are wiped.
TPassword ToPassword(QString& Text) {
  QByteArray Utf8 = Text.toUtf8();
  std::string Bytes(Utf8.constData(), static_cast<size_t>(Utf8.size()));
  Utf8.fill('\0');
  Text.fill(QChar(u'\0'));
  return TPassword::Taking(Bytes);
}

}  // namespace

QString PasswordQuestion(const QString& FileName, bool WrongBefore) {
  if (WrongBefore) {
    return QStringLiteral("La contraseña no es correcta.\nIntroduzca la contraseña del fichero «%1»:")
        .arg(FileName);
  }
  return QStringLiteral("El fichero «%1» está protegido con contraseña.\nIntroduzca la contraseña:")
      .arg(FileName);
}

TPasswordEvent PasswordPrompt(TDialogs& Dialogs, TWorkProgress& Progress) {
  // Both captures are references, so Dialogs and Progress must outlive the handler.
  return [&Dialogs, &Progress](const TPasswordRequest& Request) -> std::optional<TPassword> {
    const QString Name = QString::fromStdU16String(std::u16string(Request.FileName));
    std::optional<QString> Answer;
    Progress.Ask([&] { Answer = Dialogs.AskPassword(Name, Request.WrongBefore); });
    // Still empty after a cancelled dialog, and also when Ask returned without running the
    // question.
    if (!Answer) return std::nullopt;
    return ToPassword(*Answer);
  };
}

}  // namespace corvane

// The password dialog: asked for when extracting needs a password, again after a wrong one, and
// cancelled; and the real dialog's masked input and texts.
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include "tests/ui/WindowTestSupport.hpp"
#include "ui/PasswordPrompt.hpp"
#include "ui/QtDialogs.hpp"

namespace corvane {
namespace {

const QString Failed = QStringLiteral("error: Se ha producido un error al extraer los ficheros.");
const QString Right = QStringLiteral("sésamo");

class ExtractEncrypted : public TWindowTest {
protected:
  // The archive has to be closed before ActionOpen reads it back. Shown is emptied after the
  // opening, so that each test compares only the dialogs of its own action. The folder answer is
  // set here for all tests, while PasswordAnswers stays empty until a test fills it.
  ExtractEncrypted() {
    TZipFile Zip;
    Zip.Open(PathOf("secret.zip").toStdU16String(), zmWrite);
    // toStdString gives UTF-8, so the é of the password goes in as two bytes.
    Zip.SetPassword(TPassword(Right.toStdString()));
    Zip.SetEncryption(true);
    Zip.Add(TBytes{'a', 'l', 'p', 'h', 'a'}, u"a.txt");
    Zip.Add(TBytes{'b', 'e', 't', 'a'}, u"b.txt");
    Zip.Close();
    Dialogs.FileAnswers = {{PathOf("secret.zip")}};
    Trigger("ActionOpen");
    Dialogs.Shown.clear();
    QDir().mkdir(PathOf("out"));
    Dialogs.FolderAnswers = {PathOf("out")};
  }
};

TEST_F(ExtractEncrypted, AsksAgainAfterAWrongPasswordAndOnceForTheArchive) {
  // The first answer differs from the right one only in its accent, so dropping accents on the way
  // to the archive would make it pass as correct.
  Dialogs.PasswordAnswers = {QStringLiteral("sesamo"), Right};
  Trigger("ActionExtract");
  // Both questions name a.txt. b.txt adds none, because the accepted password goes on to serve the
  // rest of the archive.
  EXPECT_EQ(Dialogs.Shown, (QStringList{FolderDialog, QStringLiteral("password: a.txt"),
                                        QStringLiteral("password again: a.txt"), Extracted}));
  EXPECT_EQ(ReadFile(PathOf("out/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(PathOf("out/b.txt")), "beta");
}

TEST_F(ExtractEncrypted, CancelledLeavesNothingAndIsNotAskedAgain) {
  // No password answer is scripted, and the scripted dialog then answers as a cancelled one.
  Trigger("ActionExtract");
  // One cancel counts for the whole archive: b.txt fails with the same reason but without a second
  // question, and a single message lists both entries.
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{
                FolderDialog, QStringLiteral("password: a.txt"),
                Failed + QStringLiteral("\n\nEntradas no extraídas: 2\na.txt: Password required for entry a.txt\n"
                                        "b.txt: Password required for entry b.txt")}));
  // Hidden entries are included in the listing, so that a leftover partial file with a dotted name
  // would be noticed too.
  EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

// The progress dialog, due at once, closes while the password is asked and comes back after.
TEST_F(ExtractEncrypted, ThePasswordDialogAndTheProgressDialogTakeTurns) {
  Dialogs.ProgressAfter = std::chrono::milliseconds(0);
  Dialogs.PasswordThinking = std::chrono::milliseconds(100);
  Dialogs.PasswordAnswers = {Right};
  Trigger("ActionExtract");
  const QString Progress = QStringLiteral("progress: Extrayendo ficheros...");
  // The same progress line stands on both sides of the question: once for the dialog that closed,
  // once for the one opened after the answer.
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{FolderDialog, Progress, QStringLiteral("password: a.txt"), Progress, Extracted}));
  EXPECT_FALSE(Dialogs.PasswordUnderProgress);
  EXPECT_EQ(Dialogs.ProgressOpen, 0);
  EXPECT_EQ(ReadFile(PathOf("out/b.txt")), "beta");
}

TEST_F(ExtractEncrypted, TestAsksTheQuestionBeforeItsProgressDialog) {
  // The progress dialog falls due after 30 ms, well within the 300 ms that the question stays
  // open, so it would appear on top if the question did not hold it back.
  Dialogs.ProgressAfter = std::chrono::milliseconds(30);
  Dialogs.PasswordThinking = std::chrono::milliseconds(300);
  Dialogs.PasswordAnswers = {Right};
  Trigger("ActionTest");
  // front() and back() need a list that is not empty. Only the two ends are compared, since
  // whether a progress line comes between them depends on how fast the test runs.
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(Dialogs.Shown.front(), QStringLiteral("password: a.txt"));
  EXPECT_EQ(Dialogs.Shown.back(), QStringLiteral("information: El fichero parece correcto"));
  EXPECT_FALSE(Dialogs.PasswordUnderProgress);
}

// The flag selects the wording: false for the first question, true for one that follows a wrong
// password.
TEST(PasswordQuestion, SaysPlainlyThatThePasswordWasWrong) {
  EXPECT_EQ(PasswordQuestion(QStringLiteral("a.txt"), false),
            QStringLiteral("El fichero «a.txt» está protegido con contraseña.\nIntroduzca la contraseña:"));
  EXPECT_EQ(PasswordQuestion(QStringLiteral("a.txt"), true),
            QStringLiteral("La contraseña no es correcta.\nIntroduzca la contraseña del fichero «a.txt»:"));
}

// The real dialog, answered as a user would once it shows.
std::optional<QString> AnswerRealDialog(bool Accept, QString& Label, bool& Masked) {
  // AskPassword blocks in the dialog's own event loop, so the answer is queued first and runs
  // inside that loop. The captured references stay valid because the function is still waiting
  // there.
  QTimer::singleShot(0, [&] {
    auto* Dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(Dialog, nullptr);
    Label = Dialog->labelText();
    Masked = Dialog->textEchoMode() == QLineEdit::Password;
    // The text is filled in before a cancel as well, so the cancelled call has to return nothing
    // although something was typed.
    Dialog->setTextValue(QStringLiteral("typed"));
    Accept ? Dialog->accept() : Dialog->reject();
  });
  TQtDialogs Dialogs;
  return Dialogs.AskPassword(QStringLiteral("a.txt"), true);
}

TEST(QtPasswordDialog, MasksTheInputAndCanBeCancelled) {
  QString Label;
  bool Masked = false;
  EXPECT_EQ(AnswerRealDialog(true, Label, Masked), QStringLiteral("typed"));
  EXPECT_TRUE(Masked);
  EXPECT_EQ(Label, PasswordQuestion(QStringLiteral("a.txt"), true));
  EXPECT_EQ(AnswerRealDialog(false, Label, Masked), std::nullopt);
}

}  // namespace
}  // namespace corvane

// The seam's real side where the window's own texts meet Qt's: the question's buttons, the
// message boxes' captions, and Qt's texts in Spanish once its translations are installed.
#include "ui/QtDialogs.hpp"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"
#include "ui/QtTranslations.hpp"

namespace corvane {
namespace {

// Runs Answer on the modal box that Show opens, once it is up.
void WithBox(const std::function<void(QMessageBox& Box)>& Answer, const std::function<void()>& Show) {
  // The timer has to be set before Show, which blocks in the box's own event loop until the box
  // closes; that loop is what fires it. Capturing by reference is sound because Show returns only
  // afterwards. Answer must close the box, or Show never returns.
  QTimer::singleShot(0, [&] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // In a lambda this leaves only the lambda, which is enough to keep a null box from being
    // dereferenced.
    ASSERT_NE(Box, nullptr);
    Answer(*Box);
  });
  Show();
}

// Reads the captions in the order of the button box's children, so callers can compare order as
// well as texts.
QStringList ButtonTexts(const QMessageBox& Box) {
  QStringList Texts;
  for (const QAbstractButton* Button : Box.findChild<QDialogButtonBox*>()->findChildren<QAbstractButton*>()) {
    Texts << Button->text();
  }
  return Texts;
}

// A set of flags has no order of its own; AnswerList gives the order in which the buttons are
// expected.
const TAnswers Five = anYes | anNo | anYesToAll | anNoToAll | anCancel;

// One case: the answers offered, what the user does, and what Question must return.
struct TPress {
  TAnswers Offered;
  QString Pressed;  // a caption; empty: the box is closed with Escape
  TAnswer Expected;
};

class QtQuestion : public ::testing::TestWithParam<TPress> {};

TEST_P(QtQuestion, AnswersWithThePressedButton) {
  TQtDialogs Dialogs;
  QStringList Shown;
  QString Title;
  TAnswer Answer = anYes;
  WithBox(
      [&](QMessageBox& Box) {
        Shown = ButtonTexts(Box);
        Title = Box.windowTitle();
        if (GetParam().Pressed.isEmpty()) {
          // Ends the box with no button clicked, so Question has to settle on an answer itself:
          // anCancel where it is offered, anNo where it is not.
          Box.reject();
          return;
        }
        for (QAbstractButton* Button : Box.buttons()) {
          // The caption must match exactly. One that no button carries would click nothing and
          // leave the box open, and the test would hang.
          if (Button->text() == GetParam().Pressed) Button->click();
        }
      },
      [&] { Answer = Dialogs.Question(QStringLiteral("¿Desea reemplazarlo?"), GetParam().Offered); });
  EXPECT_EQ(Answer, GetParam().Expected);
  QStringList Captions;
  // The expected captions come from the same offered set, so a missing, extra or misplaced button
  // fails the comparison.
  for (const TAnswer Offered : AnswerList(GetParam().Offered)) Captions << AnswerCaption(Offered);
  EXPECT_EQ(Shown, Captions);
  EXPECT_TRUE(Title.startsWith("Confirmar")) << Title.toStdString();
}

// The first five cases press each button in turn. The last two close the box with and without a
// Cancel button on offer, and expect different answers.
INSTANTIATE_TEST_SUITE_P(
    Buttons, QtQuestion,
    ::testing::Values(TPress{Five, "Sí", anYes}, TPress{Five, "No", anNo}, TPress{Five, "Sí a todo", anYesToAll},
                      TPress{Five, "No a todo", anNoToAll}, TPress{Five, "Cancelar", anCancel},
                      TPress{Five, "", anCancel}, TPress{anYes | anNo, "", anNo}));

// Return presses a box's default button, so clicking that button stands in for the key. This plain
// suite does not clash with the parameterised one, whose name gets the prefix "Buttons/".
TEST(QtQuestion, ReturnAnswersNo) {
  TQtDialogs Dialogs;
  QString Default;
  WithBox(
      [&](QMessageBox& Box) {
        // The caption is copied out while the box is open, to be compared once Question has
        // returned.
        Default = Box.defaultButton()->text();
        Box.defaultButton()->click();
      },
      [&] { EXPECT_EQ(Dialogs.Question(QStringLiteral("¿Desea reemplazarlo?"), Five), anNo); });
  EXPECT_EQ(Default, "No");
}

TEST(QtQuestion, OffersTheButtonsInOrder) {
  EXPECT_EQ(AnswerList(Five), (QList<TAnswer>{anYes, anNo, anYesToAll, anNoToAll, anCancel}));
}

// One case for the question about existing files. Tick has no effect when ForAllOffered is false,
// since the box then has no check box.
struct TExistingPress {
  bool ForAllOffered;
  QString Pressed;  // a caption; empty: the box is closed with Escape
  bool Tick;        // the check box, where there is one
  TExistingAnswer Expected;
};

class QtExisting : public ::testing::TestWithParam<TExistingPress> {};

TEST_P(QtExisting, AnswersWithThePressedButtonAndTheCheckBox) {
  TQtDialogs Dialogs;
  QStringList Shown;
  QString Default;
  bool HasCheckBox = false;
  TExistingAnswer Answer{ecReplace, true};
  WithBox(
      [&](QMessageBox& Box) {
        Shown = ButtonTexts(Box);
        Default = Box.defaultButton()->text();
        HasCheckBox = Box.checkBox() != nullptr;
        if (HasCheckBox) {
          EXPECT_EQ(Box.checkBox()->text(), "Aplicar a todo");
          // The tick has to be set before a button is pressed, because the press closes the box
          // and fixes the answer.
          Box.checkBox()->setChecked(GetParam().Tick);
        }
        if (GetParam().Pressed.isEmpty()) {
          Box.reject();
          return;
        }
        for (QAbstractButton* Button : Box.buttons()) {
          if (Button->text() == GetParam().Pressed) Button->click();
        }
      },
      [&] { Answer = Dialogs.AskExisting(QStringLiteral("¿Desea reemplazarlo?"), GetParam().ForAllOffered); });
  // The four buttons are the same whether or not the check box is offered.
  EXPECT_EQ(Shown, (QStringList{"Reemplazar", "Mantener ambos", "Omitir", "Cancelar"}));
  // Return therefore skips the file, the choice that neither replaces nor duplicates anything.
  EXPECT_EQ(Default, "Omitir");
  EXPECT_EQ(HasCheckBox, GetParam().ForAllOffered);
  EXPECT_EQ(Answer.Choice, GetParam().Expected.Choice);
  EXPECT_EQ(Answer.ForAll, GetParam().Expected.ForAll);
}

// The tick is passed on with a real choice, as in the first case. Cancelling drops it: the last
// two cases tick the box and still expect ForAll to be false, whether by button or by Escape.
INSTANTIATE_TEST_SUITE_P(Buttons, QtExisting,
                         ::testing::Values(TExistingPress{true, "Reemplazar", true, {ecReplace, true}},
                                           TExistingPress{true, "Mantener ambos", false, {ecKeepBoth, false}},
                                           TExistingPress{false, "Omitir", false, {ecSkip, false}},
                                           TExistingPress{true, "Cancelar", true, {ecCancel, false}},
                                           TExistingPress{true, "", true, {ecCancel, false}}));

TEST(QtMessage, CaptionsAreSpanish) {
  TQtDialogs Dialogs;
  const std::pair<TMsgDlgType, QString> Kinds[] = {
      {mtInformation, "Información"}, {mtWarning, "Advertencia"}, {mtError, "Error"}};
  for (const auto& [Kind, Caption] : Kinds) {
    QString Title;
    // Each kind opens a box of its own, which has to be accepted before the loop can go on.
    WithBox(
        [&](QMessageBox& Box) {
          Title = Box.windowTitle();
          Box.accept();
        },
        [&] { Dialogs.MessageDlg(QStringLiteral("Texto"), Kind); });
    EXPECT_TRUE(Title.startsWith(Caption)) << Title.toStdString();
  }
}

// Qt's own texts, such as its standard buttons, the file dialog's and the progress dialog's.
QString QtText(const char* Context, const char* Text) { return QCoreApplication::translate(Context, Text); }

// Takes away what a test installed: a translator leaves the application as it goes.
class QtTranslations : public ::testing::Test {
protected:
  // Finds the translators as children of the application, so InstallQtTranslations has to give
  // them that parent. One left behind would keep Qt's texts in Spanish for the tests that follow
  // in the same run.
  void TearDown() override { qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>()); }
};

TEST_F(QtTranslations, MakeQtsOwnTextsSpanish) {
  ASSERT_TRUE(InstallQtTranslations(*QCoreApplication::instance()));
  EXPECT_EQ(QtText("QPlatformTheme", "OK"), "Aceptar");
  EXPECT_EQ(QtText("QPlatformTheme", "Cancel"), "Cancelar");
  EXPECT_EQ(QtText("QFileDialog", "&Save"), "&Guardar");
  // The box is made after the installation because a standard button takes its text when it is
  // created.
  QMessageBox Box(QMessageBox::Information, "", "", QMessageBox::Ok);
  EXPECT_EQ(Box.button(QMessageBox::Ok)->text(), "Aceptar");
}

TEST_F(QtTranslations, WithoutThemQtsTextsStayAsTheyAre) {
  const QTemporaryDir Empty;
  // The second argument is the folder searched for translations; an empty one yields false and
  // leaves Qt's English source texts in place.
  EXPECT_FALSE(InstallQtTranslations(*QCoreApplication::instance(), Empty.path()));
  EXPECT_EQ(QtText("QPlatformTheme", "Cancel"), "Cancel");
}

}  // namespace
}  // namespace corvane

/*
 * Checks how ofPathMustExist decides which paths a dialog takes, first through AcceptsPath alone
 * and then through the scripted dialogs, which record a refused answer and go on to the next.
 */
#include "ui/OpenDialog.hpp"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/ScriptedDialogs.hpp"

namespace corvane {
namespace {

class OpenDialogTest : public ::testing::Test {
protected:
  QTemporaryDir Temp;
  TOpenDialog Dialog{nullptr, "OpenDialogZIP", "Nombre del fichero ZIP", ofHideReadOnly};
};

TEST_F(OpenDialogTest, AcceptsAnyPathUntilThePathMustExist) {
  const QString InMissingFolder = Temp.filePath("missing/new.zip");
  EXPECT_TRUE(AcceptsPath(Dialog, InMissingFolder));
  Dialog.SetOptions(Dialog.Options() | ofPathMustExist);
  EXPECT_FALSE(AcceptsPath(Dialog, InMissingFolder));
  // Only the folder has to exist; new.zip itself does not, or no new file could be named.
  EXPECT_TRUE(AcceptsPath(Dialog, Temp.filePath("new.zip")));
}

TEST_F(OpenDialogTest, ScriptedDialogAsksAgainAfterARefusedPath) {
  Dialog.SetOptions(Dialog.Options() | ofPathMustExist);
  TScriptedDialogs Dialogs;
  Dialogs.FileAnswers = {{Temp.filePath("missing/new.zip")}, {Temp.filePath("new.zip")}};
  EXPECT_EQ(Dialogs.ExecuteOpenDialog(Dialog), QStringList{Temp.filePath("new.zip")});
  // Both answers belong to a single run, so the dialog's title is recorded once.
  EXPECT_EQ(Dialogs.Shown,
            (QStringList{"dialog: Nombre del fichero ZIP", "refused: " + Temp.filePath("missing/new.zip")}));
}

}  // namespace
}  // namespace corvane

// A main window on the scripted seam, in a fresh temporary folder, and archives to work on.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "archive/ZipFile.hpp"
#include "tests/ui/QtPrinters.hpp"
#include "tests/ui/ScriptedDialogs.hpp"
#include "ui/StringGrid.hpp"
#include "ui/UMain.hpp"

namespace corvane {

struct TForm3TestAccess {
  static const TZipFile* ZipFile(const TForm3& Form) { return Form.xf.get(); }
  static QString ZipFileName(const TForm3& Form) {
    return QString::fromStdU16String(Form.FzipFileName);
  }
};

struct TEntry {
  QString Name;
  QByteArray Data;
};

void WriteFile(const QString& Path, const QByteArray& Data);
QByteArray ReadFile(const QString& Path);
// A complete archive of the entries, names stored as UTF-8 (flag bit 11) or code page 437.
void WriteArchive(const QString& Path, const std::vector<TEntry>& Entries, bool Utf8Names = true);
// The entry names of a complete archive, read by a separate archive object.
QStringList ArchiveNames(const QString& Path);

class TWindowTest : public ::testing::Test {
protected:
  TWindowTest() : TWindowTest(new TScriptedDialogs) {}

  QString PathOf(const QString& Name) const { return Temp.filePath(Name); }
  void Trigger(const char* ActionName);

  const TZipFile* xf() const { return TForm3TestAccess::ZipFile(Form); }
  QString ZipFileName() const { return TForm3TestAccess::ZipFileName(Form); }
  QString NameText() const;
  bool HintVisible() const;
  TStringGrid& Grid() const;
  QStringList GridRow(int Row) const;
  // The rows below the title row, each as its six cells.
  std::vector<QStringList> BodyRows() const;

  QTemporaryDir Temp;
  TScriptedDialogs& Dialogs;
  TForm3 Form;

private:
  explicit TWindowTest(TScriptedDialogs* Scripted)
      : Dialogs(*Scripted), Form(std::unique_ptr<TDialogs>(Scripted)) {
    Form.show();
  }
};

}  // namespace corvane

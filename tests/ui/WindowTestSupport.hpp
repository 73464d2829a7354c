// A main window on the scripted seam, in a fresh temporary folder, and archives to work on.
#pragma once

#include <string>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QLabel>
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

// What the scripted seam logs for the extract's folder dialog and its message of success.
inline const QString FolderDialog = QStringLiteral("folder: Seleccione el directorio para extraer ficheros");
inline const QString Extracted = QStringLiteral("information: La extracción se ha producido correctamente");

struct TForm3TestAccess {
  static const TZipFile* ZipFile(const TForm3& Form) { return Form.xf.get(); }
  static QString ZipFileName(const TForm3& Form) { return QString::fromStdU16String(Form.FzipFileName); }
};

struct TEntry {
  QString Name;
  QByteArray Data;
  TZipCompression Method = 8;
};

void WriteFile(const QString& Path, const QByteArray& Data);
QByteArray ReadFile(const QString& Path);
// A complete archive of the entries, names stored as UTF-8 (flag bit 11) or code page 437.
void WriteArchive(const QString& Path, const std::vector<TEntry>& Entries, bool Utf8Names = true);
// The archive at Path with the first byte of the data of its entry Name changed, so that its
// CRC-32 no longer holds (a stored entry) or its data no longer inflates alike (a deflated one).
void DamageEntry(const QString& Path, const QString& Name);
// The engine's reason for a stored entry of Data whose first byte DamageEntry changed.
QString CrcMismatch(const QByteArray& Data);
// The entry names of a complete archive, read by a separate archive object.
QStringList ArchiveNames(const QString& Path);
// The files below Folder, relative to it, in name order.
QStringList FilesBelow(const QString& Folder);

// Drags local files onto Target and drops them there, as the desktop shell does, offering
// Actions; then delivers what the drop posted. Whether Target took the drop.
bool DropOn(QWidget& Target, const QStringList& Paths, Qt::DropActions Actions = Qt::CopyAction | Qt::MoveAction);
// Whether anything dark, such as text or a frame, is drawn in Image.
bool HasDarkPixels(const QImage& Image);
// The widget that a drag over Form at Point would reach, as Qt looks for it; null when nothing
// there takes drops, so the pointer shows that dropping is not possible.
QWidget* DropTargetAt(QWidget& Form, QPoint Point);

class TWindowTest : public ::testing::Test {
protected:
  TWindowTest() : TWindowTest(new TScriptedDialogs) {}

  QString PathOf(const QString& Name) const { return Temp.filePath(Name); }
  void Trigger(const char* ActionName);
  // Every entry in one list, as the archive holds them, in place of one folder at a time.
  void ShowFlatList() { Trigger("ActionFlatList"); }

  const TZipFile* xf() const { return TForm3TestAccess::ZipFile(Form); }
  QString ZipFileName() const { return TForm3TestAccess::ZipFileName(Form); }
  QString NameText() const;
  QLabel& Hint() const;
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

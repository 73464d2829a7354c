/*
 * Gives the window tests their files, archives and simulated drops, and the fixture its shortcuts
 * to the window's widgets. A test of a damaged archive goes through WriteArchive, then
 * DamageEntry, and compares the reported text with CrcMismatch for the same data. Hint and Grid
 * dereference what findChild returns, so those widgets must exist under their names.
 */
#include "tests/ui/WindowTestSupport.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <zlib.h>

namespace corvane {

// Replaces an existing file's content. A failed ASSERT leaves only this function, and the calling
// test runs on.
void WriteFile(const QString& Path, const QByteArray& Data) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  ASSERT_EQ(File.write(Data), Data.size());
}

QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed open
  // the result is empty.
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
  return File.readAll();
}

void WriteArchive(const QString& Path, const std::vector<TEntry>& Entries, bool Utf8Names) {
  TZipFile Archive;
  Archive.Open(Path.toStdU16String(), zmWrite);
  Archive.SetUTF8Support(Utf8Names);
  for (const TEntry& Entry : Entries) {
    Archive.Add(TBytes(Entry.Data.begin(), Entry.Data.end()), Entry.Name.toStdU16String(), Entry.Method);
  }
  Archive.Close();
}

// WriteArchive writes no extra field: the data follows the local header's name.
void DamageEntry(const QString& Path, const QString& Name) {
  QByteArray Archive = ReadFile(Path);
  // The first occurrence must be the name in the local header, so the name must not appear
  // earlier, even inside another: "a.txt" would also be found in "data.txt". The entry needs at
  // least one byte of data.
  const qsizetype Data = Archive.indexOf(Name.toUtf8()) + Name.toUtf8().size();
  // XOR with a nonzero value always changes the byte and keeps the file's length: 0x61 becomes
  // 0x34.
  Archive[Data] = static_cast<char>(Archive[Data] ^ 0x55);
  WriteFile(Path, Archive);
}

// Repeats DamageEntry's change on the plain data, so the two agree only for an entry stored
// uncompressed. Data must not be empty.
QString CrcMismatch(const QByteArray& Data) {
  QByteArray Damaged = Data;
  Damaged[0] = static_cast<char>(Damaged[0] ^ 0x55);
  const auto Crc = [](const QByteArray& Bytes) {
    // Padded to eight hex digits, so a checksum of 0x1234 is written as 00001234.
    return QString::asprintf("%08lx", crc32(0, reinterpret_cast<const Bytef*>(Bytes.constData()),
                                            static_cast<uInt>(Bytes.size())));
  };
  return "CRC-32 mismatch (archive says " + Crc(Data) + ", data gives " + Crc(Damaged) + ")";
}

QStringList ArchiveNames(const QString& Path) {
  TZipFile Archive;
  Archive.Open(Path.toStdU16String(), zmRead);
  QStringList Names;
  for (const std::u16string& Name : Archive.FileNames()) {
    Names << QString::fromStdU16String(Name);
  }
  Archive.Close();
  return Names;
}

QStringList FilesBelow(const QString& Folder) {
  QStringList Files;
  for (const QFileInfo& File : QDir(Folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (File.isDir()) {
      // Inner paths get the folder's name in front, as in "sub/a.txt". An empty folder adds
      // nothing to the list.
      for (const QString& Inner : FilesBelow(File.filePath())) Files << File.fileName() + u'/' + Inner;
    } else {
      Files << File.fileName();
    }
  }
  return Files;
}

// Plays a drag in the order Qt delivers it: the enter event first, and the drop only if that was
// accepted. Data lives on this stack and the events merely point to it, so the target must not
// keep it.
bool DropOn(QWidget& Target, const QStringList& Paths, Qt::DropActions Actions) {
  QMimeData Data;
  QList<QUrl> Urls;
  for (const QString& Path : Paths) {
    Urls << QUrl::fromLocalFile(Path);
  }
  Data.setUrls(Urls);
  const QPointF Middle = QRectF(Target.rect()).center();
  QDragEnterEvent Enter(Middle.toPoint(), Actions, &Data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Target, &Enter);
  if (!Enter.isAccepted()) {
    return false;
  }
  QDropEvent Drop(Middle, Actions, &Data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Target, &Drop);
  // Runs what the target posted to itself during the drop, so its effects are there when the
  // caller looks.
  QCoreApplication::sendPostedEvents(&Target);
  return Drop.isAccepted() && Drop.dropAction() == Qt::CopyAction;
}

bool HasDarkPixels(const QImage& Image) {
  for (int Y = 0; Y < Image.height(); ++Y) {
    for (int X = 0; X < Image.width(); ++X) {
      // qGray ignores alpha, so a fully transparent pixel with zero colour counts as dark too.
      if (qGray(Image.pixel(X, Y)) < 100) {
        return true;
      }
    }
  }
  return false;
}

// Climbs from the innermost child at Point, given in Form's coordinates, to the first widget that
// accepts drops. The result is null if there is none, or if no child lies there.
QWidget* DropTargetAt(QWidget& Form, QPoint Point) {
  QWidget* Widget = Form.childAt(Point);
  while (Widget != nullptr && !Widget->acceptDrops()) {
    Widget = Widget->parentWidget();
  }
  return Widget;
}

void TWindowTest::Trigger(const char* ActionName) {
  auto* Action = Form.findChild<QAction*>(QString::fromLatin1(ActionName));
  ASSERT_NE(Action, nullptr) << ActionName;
  // Triggering a disabled action does nothing and reports no failure here.
  Action->trigger();
}

QString TWindowTest::NameText() const { return Form.findChild<QLabel*>(QStringLiteral("pnlName"))->text(); }

QLabel& TWindowTest::Hint() const { return *Form.findChild<QLabel*>(QStringLiteral("pnlArrastrar")); }

// isHidden looks at the widget's own state, so this works even if the window is not on screen.
bool TWindowTest::HintVisible() const { return !Hint().isHidden(); }

TStringGrid& TWindowTest::Grid() const { return *Form.findChild<TStringGrid*>(QStringLiteral("StringGrid1")); }

QStringList TWindowTest::GridRow(int Row) const {
  QStringList Cells;
  for (int Col = 0; Col < Grid().ColCount(); ++Col) {
    Cells << Grid().Cell(Col, Row);
  }
  return Cells;
}

std::vector<QStringList> TWindowTest::BodyRows() const {
  std::vector<QStringList> Rows;
  // Starts at 1 because row 0 holds the titles.
  for (int Row = 1; Row < Grid().RowCount(); ++Row) {
    Rows.push_back(GridRow(Row));
  }
  return Rows;
}

}  // namespace corvane

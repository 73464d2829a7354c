#include "tests/ui/WindowTestSupport.hpp"

#include <QAction>
#include <QFile>
#include <QLabel>

namespace corvane {

void WriteFile(const QString& Path, const QByteArray& Data) {
  QFile File(Path);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly)) << Path.toStdString();
  ASSERT_EQ(File.write(Data), Data.size());
}

QByteArray ReadFile(const QString& Path) {
  QFile File(Path);
  EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Path.toStdString();
  return File.readAll();
}

void WriteArchive(const QString& Path, const std::vector<TEntry>& Entries, bool Utf8Names) {
  TZipFile Archive;
  Archive.Open(Path.toStdU16String(), zmWrite);
  Archive.SetUTF8Support(Utf8Names);
  for (const TEntry& Entry : Entries) {
    Archive.Add(TBytes(Entry.Data.begin(), Entry.Data.end()), Entry.Name.toStdU16String());
  }
  Archive.Close();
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

void TWindowTest::Trigger(const char* ActionName) {
  auto* Action = Form.findChild<QAction*>(QString::fromLatin1(ActionName));
  ASSERT_NE(Action, nullptr) << ActionName;
  Action->trigger();
}

QString TWindowTest::NameText() const {
  return Form.findChild<QLabel*>(QStringLiteral("pnlName"))->text();
}

bool TWindowTest::HintVisible() const {
  return !Form.findChild<QLabel*>(QStringLiteral("pnlArrastrar"))->isHidden();
}

TStringGrid& TWindowTest::Grid() const {
  return *Form.findChild<TStringGrid*>(QStringLiteral("StringGrid1"));
}

QStringList TWindowTest::GridRow(int Row) const {
  QStringList Cells;
  for (int Col = 0; Col < Grid().ColCount(); ++Col) {
    Cells << Grid().Cell(Col, Row);
  }
  return Cells;
}

std::vector<QStringList> TWindowTest::BodyRows() const {
  std::vector<QStringList> Rows;
  for (int Row = 1; Row < Grid().RowCount(); ++Row) {
    Rows.push_back(GridRow(Row));
  }
  return Rows;
}

}  // namespace corvane

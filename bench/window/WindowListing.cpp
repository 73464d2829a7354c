// Times the real window on an archive of many entries: opening and listing it, sorting it by
// each column and filtering it by name, with the resident memory after the listing. Builds the
// archive first when it is not there: empty stored entries in a tree of folders that have no
// entries of their own.
// Usage: window_listing ARCHIVE [ENTRIES]   (default 1000000)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>

#include "archive/ZipFile.hpp"
#include "ui/QtDialogs.hpp"
#include "ui/StringGrid.hpp"
#include "ui/UMain.hpp"

namespace {

using TClock = std::chrono::steady_clock;

// proyecto/mNN/dNNN/fichero_NNNNNNN.txt, a hundred files to a folder.
void BuildArchive(const QString& Path, int Entries) {
  corvane::TZipFile Archive;
  Archive.Open(Path.toStdU16String(), corvane::zmWrite);
  for (int Index = 0; Index < Entries; ++Index) {
    const QString Name = QString::asprintf("proyecto/m%02d/d%03d/fichero_%07d.txt", Index / 100000,
                                           Index / 100 % 1000, Index);
    Archive.Add(corvane::TBytes{}, Name.toStdU16String(), 0);
  }
  Archive.Close();
}

long ResidentMiB() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);) {
    if (Line.rfind("VmRSS:", 0) == 0) return std::stol(Line.substr(6)) / 1024;
  }
  return -1;
}

double CpuSeconds() {
  rusage Usage{};
  getrusage(RUSAGE_SELF, &Usage);
  const auto Seconds = [](const timeval& Time) { return Time.tv_sec + Time.tv_usec / 1e6; };
  return Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
}

// Runs Step and prints its wall and CPU time.
template <class TStep>
void Time(const char* What, TStep&& Step) {
  const double Cpu = CpuSeconds();
  const auto Start = TClock::now();
  Step();
  QApplication::processEvents();
  const double Wall = std::chrono::duration<double>(TClock::now() - Start).count();
  std::printf("%-28s %7.3f s wall %7.3f s cpu\n", What, Wall, CpuSeconds() - Cpu);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: window_listing ARCHIVE [ENTRIES]\n");
    return 2;
  }
  const QString Archive = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const int Entries = argc > 2 ? std::stoi(argv[2]) : 1000000;
  if (!QFileInfo::exists(Archive)) {
    Time("build archive", [&] { BuildArchive(Archive, Entries); });
  }
  // Settings of its own, never the user's.
  QTemporaryDir Settings;
  qputenv("XDG_CONFIG_HOME", Settings.path().toLocal8Bit());
  const long Before = ResidentMiB();
  corvane::TForm3 Form(std::make_unique<corvane::TQtDialogs>());
  Form.show();
  QApplication::processEvents();
  Time("open and list", [&] { Form.OpenArchive(Archive); });
  std::printf("%-28s %7ld MiB (%ld MiB before the window)\n", "resident after listing", ResidentMiB(), Before);
  auto& Grid = *Form.findChild<corvane::TStringGrid*>(QStringLiteral("StringGrid1"));
  std::printf("%-28s %7d\n", "rows shown", Grid.model()->rowCount());
  // Every entry in one list, where the window also browses by folders.
  if (auto* Flat = Form.findChild<QAction*>(QStringLiteral("ActionFlatList"))) {
    Time("flat list", [&] { Flat->setChecked(true); });
  }
  std::printf("%-28s %7d\n", "rows shown", Grid.model()->rowCount());
  const char* Columns[] = {"sort by name", "sort by compressed size", "sort by size", "sort by percentage",
                           "sort by date"};
  for (int Col = 0; Col < 5; ++Col) {
    Time(Columns[Col], [&] { Grid.horizontalHeader()->setSortIndicator(Col, Qt::AscendingOrder); });
  }
  Time("sort by name, descending", [&] { Grid.horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder); });
  Time("unsorted again", [&] { Grid.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder); });
  Time("select all", [&] { Grid.selectAll(); });
  Time("sort by size, all selected", [&] { Grid.horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder); });
  Time("unsorted, none selected", [&] {
    Grid.clearSelection();
    Grid.horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  });
  auto& Filter = *Form.findChild<QLineEdit*>(QStringLiteral("FilterBox"));
  Time("filter \"9\"", [&] { Filter.setText(QStringLiteral("9")); });
  Time("filter \"99\"", [&] { Filter.setText(QStringLiteral("99")); });
  Time("filter \"FICHERO_0999\"", [&] { Filter.setText(QStringLiteral("FICHERO_0999")); });
  std::printf("%-28s %7d\n", "rows shown", Grid.model()->rowCount());
  Time("filter cleared", [&] { Filter.clear(); });
  std::printf("%-28s %7ld MiB\n", "resident at the end", ResidentMiB());
  return 0;
}

// The window's start-up: one styled main window, Qt's own texts in Spanish where its
// translations are installed, until the user closes it. Given an archive, the window opens it.
// Usage: corvane [ARCHIVE]
#include <memory>

#include <QApplication>

#include "ui/Application.hpp"
#include "ui/QtDialogs.hpp"
#include "ui/QtTranslations.hpp"
#include "ui/Styles.hpp"
#include "ui/UMain.hpp"

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  corvane::InstallQtTranslations(Application);
  corvane::SetMainFormOnTaskBar(true);
  corvane::TQtDialogs StyleErrors;
  corvane::TrySetStyle(QStringLiteral("Light Green"), true, StyleErrors);
  QApplication::setApplicationName(QStringLiteral("Corvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
  // Docks and Wayland match the window to its desktop entry, and so to its icon, by this name.
  QApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
  corvane::TForm3 Form3(std::make_unique<corvane::TQtDialogs>());
  Form3.show();
  if (const QStringList Arguments = QApplication::arguments().mid(1); !Arguments.isEmpty()) {
    Form3.OpenArchive(Arguments.front());
  }
  QApplication::exec();
  return 0;
}

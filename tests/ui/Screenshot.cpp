// Renders the main window to a PNG: its first state, or, given an archive name and files, after
// the add action has created that archive from them and listed it.
// Usage: ui_screenshot OUTPUT.png [ARCHIVE FILE...]
#include <cstdio>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QStatusTipEvent>

#include "tests/ui/ScriptedDialogs.hpp"
#include "ui/UMain.hpp"

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Corvane"));
  const QStringList Arguments = QApplication::arguments().mid(1);
  if (Arguments.isEmpty() || Arguments.size() == 2) {
    std::fprintf(stderr, "usage: ui_screenshot OUTPUT.png [ARCHIVE FILE...]\n");
    return 2;
  }
  auto Dialogs = std::make_unique<corvane::TScriptedDialogs>();
  corvane::TScriptedDialogs& Script = *Dialogs;
  corvane::TForm3 Form3(std::move(Dialogs));
  Form3.show();
  if (Arguments.size() > 2) {
    Script.FileAnswers = {{Arguments[1]}, Arguments.mid(2)};
    Form3.findChild<QAction*>(QStringLiteral("ActionAddFiles"))->trigger();
  }
  // As if the pointer rested on the open button.
  QStatusTipEvent Hint(QStringLiteral("Abrir un fichero comprimido"));
  QApplication::sendEvent(&Form3, &Hint);
  QApplication::processEvents();
  for (const QString& Line : Script.Shown) {
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
  }
  return Form3.grab().save(Arguments[0]) ? 0 : 1;
}

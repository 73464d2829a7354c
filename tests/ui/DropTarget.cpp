// A drop target like a desktop's file manager, for dragging entries out of the running window: a
// small window at X, Y that takes local files dropped on it as a copy, copies them into FOLDER
// and then prints each name it copied, one a line.
// Usage: ui_drop_target X Y FOLDER
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

class TDropTarget : public QWidget {
public:
  explicit TDropTarget(const QString& Folder) : FFolder(Folder) { setAcceptDrops(true); }

protected:
  void dragEnterEvent(QDragEnterEvent* Event) override {
    if (Event->mimeData()->hasUrls()) {
      Event->setDropAction(Qt::CopyAction);
      Event->accept();
    }
  }
  void dragMoveEvent(QDragMoveEvent* Event) override {
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
  }
  void dropEvent(QDropEvent* Event) override {
    for (const QUrl& Url : Event->mimeData()->urls()) {
      const QFileInfo Source(Url.toLocalFile());
      if (QFile::copy(Source.filePath(), FFolder.filePath(Source.fileName()))) {
        std::printf("%s\n", Source.fileName().toLocal8Bit().constData());
      }
    }
    std::fflush(stdout);
    Event->setDropAction(Qt::CopyAction);
    Event->accept();
  }

private:
  QDir FFolder;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  const QStringList Arguments = QApplication::arguments().mid(1);
  if (Arguments.size() != 3) {
    std::fprintf(stderr, "usage: ui_drop_target X Y FOLDER\n");
    return 2;
  }
  TDropTarget Target(Arguments[2]);
  Target.setWindowTitle(QStringLiteral("drop-target"));
  Target.setGeometry(Arguments[0].toInt(), Arguments[1].toInt(), 160, 120);
  Target.show();
  return QApplication::exec();
}

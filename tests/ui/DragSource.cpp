// A drag source like a desktop's file manager, for dropping files on the running window: a
// small window at X, Y that on a mouse press drags FILE... as local file addresses, offering
// to copy or move them, and then prints what the target did: copy, move or ignore. It stays
// until it is ended, as the target may fetch the files' addresses after the drop.
// Usage: ui_drag_source X Y FILE...
#include <cstdio>

#include <QApplication>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

const char* NameOf(Qt::DropAction Action) {
  switch (Action) {
    case Qt::CopyAction: return "copy";
    case Qt::MoveAction: return "move";
    default: return "ignore";
  }
}

class TDragSource : public QWidget {
public:
  explicit TDragSource(const QStringList& Files) {
    for (const QString& File : Files) {
      FUrls << QUrl::fromLocalFile(QFileInfo(File).absoluteFilePath());
    }
  }

protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* Drag = new QDrag(this);
    auto* Data = new QMimeData;
    Data->setUrls(FUrls);
    Drag->setMimeData(Data);
    const Qt::DropAction Done = Drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    std::printf("%s\n", NameOf(Done));
    std::fflush(stdout);
  }

private:
  QList<QUrl> FUrls;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication Application(argc, argv);
  const QStringList Arguments = QApplication::arguments().mid(1);
  if (Arguments.size() < 3) {
    std::fprintf(stderr, "usage: ui_drag_source X Y FILE...\n");
    return 2;
  }
  TDragSource Source(Arguments.mid(2));
  Source.setWindowTitle(QStringLiteral("drag-source"));
  Source.setGeometry(Arguments[0].toInt(), Arguments[1].toInt(), 120, 80);
  Source.show();
  return QApplication::exec();
}

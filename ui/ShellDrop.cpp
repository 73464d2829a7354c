#include "ui/ShellDrop.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/WindowProc.hpp"

namespace corvane {

namespace {

constexpr uint32_t FileCountQuery = 0xFFFFFFFF;

struct TDroppedFiles {
  std::vector<std::u16string> Paths;
};

std::vector<std::u16string> LocalFiles(const QMimeData* Data) {
  std::vector<std::u16string> Paths;
  if (Data == nullptr) {
    return Paths;
  }
  for (const QUrl& Url : Data->urls()) {
    if (Url.isLocalFile()) {
      Paths.push_back(QDir::toNativeSeparators(Url.toLocalFile()).toStdU16String());
    }
  }
  return Paths;
}

// Always as a copy: a source told that its files were moved may delete them. A drag that starts
// in this program carries what the window just took out of its own archive.
bool Offer(QDropEvent& Event) {
  if (!Event.possibleActions().testFlag(Qt::CopyAction) || Event.source() != nullptr ||
      LocalFiles(Event.mimeData()).empty()) {
    Event.ignore();
    return false;
  }
  Event.setDropAction(Qt::CopyAction);
  Event.accept();
  return true;
}

// Posted, as the shell posts its message: the source hears that the drop is done before the
// handler asks anything of the user.
class TDropFilesEvent : public QEvent {
public:
  explicit TDropFilesEvent(std::vector<std::u16string> Paths) : QEvent(Type()), Files{std::move(Paths)} {}

  static QEvent::Type Type() {
    static const auto Registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Registered;
  }

  TDroppedFiles Files;
};

}  // namespace

class TFileDropTarget : public QObject {
  Q_OBJECT

public:
  TFileDropTarget(QWidget& Control, TDragHover OnHover)
      : QObject(&Control), FControl(Control), FOnHover(std::move(OnHover)) {
    // Installed after the message hook, so this sees the drag before the control's handler.
    HookWindowProc(Control);
    Control.installEventFilter(this);
    Control.setAcceptDrops(true);
  }

protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::DragEnter: Hover(Offer(*static_cast<QDropEvent*>(Event))); return true;
      case QEvent::DragMove: Offer(*static_cast<QDropEvent*>(Event)); return true;
      case QEvent::DragLeave: Hover(false); return true;
      case QEvent::Drop:
        Hover(false);
        if (auto* Drop = static_cast<QDropEvent*>(Event); Offer(*Drop)) {
          QCoreApplication::postEvent(&FControl, new TDropFilesEvent(LocalFiles(Drop->mimeData())));
        }
        return true;
      default: break;
    }
    if (Event->type() == TDropFilesEvent::Type()) {
      TMessage Message{WM_DROPFILES, reinterpret_cast<HDROP>(&static_cast<TDropFilesEvent*>(Event)->Files), 0, 0};
      Perform(FControl, Message);
      return true;
    }
    return false;
  }

private:
  void Hover(bool Over) {
    if (FOnHover) FOnHover(Over);
  }

  QWidget& FControl;
  TDragHover FOnHover;
};

void DragAcceptFiles(QWidget& Control, bool Accept, TDragHover OnHover) {
  auto* Target = Control.findChild<TFileDropTarget*>(QString(), Qt::FindDirectChildrenOnly);
  if (Accept && Target == nullptr) {
    new TFileDropTarget(Control, std::move(OnHover));
  } else if (!Accept) {
    Control.setAcceptDrops(false);
    delete Target;
  }
}

uint32_t DragQueryFileW(HDROP Drop, uint32_t File, char16_t* Buffer, uint32_t Size) {
  const auto& Paths = reinterpret_cast<const TDroppedFiles*>(Drop)->Paths;
  if (File == FileCountQuery) {
    return static_cast<uint32_t>(Paths.size());
  }
  if (File >= Paths.size()) {
    return 0;
  }
  const std::u16string& Path = Paths[File];
  if (Buffer == nullptr) {
    return static_cast<uint32_t>(Path.size());
  }
  if (Size == 0) {
    return 0;
  }
  const size_t Copied = std::min<size_t>(Path.size(), Size - 1);
  std::copy_n(Path.begin(), Copied, Buffer);
  Buffer[Copied] = u'\0';
  return static_cast<uint32_t>(Copied);
}

}  // namespace corvane

#include "ShellDrop.moc"

#include "ui/WindowProc.hpp"

namespace corvane {

namespace {

TWndMethod OwnHandler(QWidget& Control) {
  return [&Control](TMessage& Message) {
    if (Message.Msg == WM_QTEVENT) {
      QObject& Object = Control;  // QObject::event is public, QWidget's override is not
      Message.Result = Object.event(&QtEventOf(Message));
      // An event the control does not take, such as a status tip, goes on to its parent as Qt
      // would send it: the hook itself always takes it.
      if (!Message.Result) {
        QtEventOf(Message).ignore();
      }
    }
  };
}

}  // namespace

class TWindowProcHook : public QObject {
  Q_OBJECT

public:
  explicit TWindowProcHook(QWidget& Control) : QObject(&Control), Handler(OwnHandler(Control)) {
    Control.installEventFilter(this);
  }

  // A copy runs, so a handler may replace itself while it handles a message.
  void Perform(TMessage& Message) const {
    const TWndMethod Current = Handler;
    Current(Message);
  }

  TWndMethod Handler;

protected:
  // The control's own handler has delivered the event by the time this returns.
  bool eventFilter(QObject*, QEvent* Event) override {
    TMessage Message{WM_QTEVENT, 0, reinterpret_cast<intptr_t>(Event), 0};
    Perform(Message);
    return true;
  }
};

namespace {

TWindowProcHook& HookOf(QWidget& Control) {
  auto* Hook = Control.findChild<TWindowProcHook*>(QString(), Qt::FindDirectChildrenOnly);
  return Hook != nullptr ? *Hook : *new TWindowProcHook(Control);
}

}  // namespace

void HookWindowProc(QWidget& Control) { HookOf(Control); }

TWndMethod WindowProc(QWidget& Control) { return HookOf(Control).Handler; }

void SetWindowProc(QWidget& Control, TWndMethod Handler) { HookOf(Control).Handler = std::move(Handler); }

void Perform(QWidget& Control, TMessage& Message) { HookOf(Control).Perform(Message); }

}  // namespace corvane

#include "WindowProc.moc"

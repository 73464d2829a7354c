#include "ui/PathBar.hpp"

#include <QLabel>
#include <QToolButton>

namespace corvane {

namespace {

QToolButton* ActionButton(QAction& Action, QWidget* Parent) {
  auto* Button = new QToolButton(Parent);
  Button->setDefaultAction(&Action);
  Button->setAutoRaise(true);
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  return Button;
}

}  // namespace

TPathBar::TPathBar(QAction& GoUp, QAction& FlatList, QWidget* Parent)
    : QWidget(Parent), FSteps(new QHBoxLayout) {
  setObjectName(QStringLiteral("PathBar"));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(2, 0, 2, 0);
  Layout->setSpacing(0);
  Layout->addWidget(ActionButton(GoUp, this));
  FSteps->setSpacing(0);
  Layout->addLayout(FSteps);
  Layout->addStretch(1);
  Layout->addWidget(ActionButton(FlatList, this));
  setFixedHeight(22);
}

// The steps are made anew for each folder: a path holds a few of them. The step clicked may be
// among those that go, so they go once its click is over.
void TPathBar::ShowFolder(const QString& Archive, const std::u16string& Folder, bool Flat) {
  while (QLayoutItem* Item = FSteps->takeAt(0)) {
    Item->widget()->hide();
    Item->widget()->deleteLater();
    delete Item;
  }
  const auto AddStep = [this](const QString& Text, const std::u16string& Path, bool Last) {
    auto* Step = new QToolButton(this);
    Step->setText(Text);
    Step->setAutoRaise(true);
    Step->setFocusPolicy(Qt::NoFocus);
    Step->setEnabled(!Last);
    connect(Step, &QToolButton::clicked, this, [this, Path] { emit FolderChosen(Path); });
    FSteps->addWidget(Step);
    Step->show();
  };
  const auto AddSeparator = [this](const QString& Text) {
    auto* Separator = new QLabel(Text, this);
    FSteps->addWidget(Separator);
    Separator->show();
  };
  if (Flat) {
    AddStep(Archive, u"", true);
    AddSeparator(QStringLiteral(" · todas las entradas"));
    return;
  }
  AddStep(Archive, u"", Folder.empty());
  for (size_t Start = 0; Start < Folder.size();) {
    const size_t Slash = Folder.find(u'/', Start);
    const size_t End = Slash == std::u16string::npos ? Folder.size() : Slash + 1;
    AddSeparator(QStringLiteral(" › "));
    AddStep(QString::fromStdU16String(Folder.substr(Start, End - Start - (Slash == std::u16string::npos ? 0 : 1))),
            Folder.substr(0, End), End >= Folder.size());
    Start = End;
  }
}

QStringList TPathBar::Steps() const {
  QStringList Texts;
  for (int Index = 0; Index < FSteps->count(); ++Index) {
    if (const auto* Step = qobject_cast<QToolButton*>(FSteps->itemAt(Index)->widget())) Texts << Step->text();
  }
  return Texts;
}

}  // namespace corvane

/*
 * Lays out a fixed button at each end and, between them, an area of steps that ShowFolder clears
 * and builds again for each folder. FitSteps then hides steps until the rest fit, and does so
 * again whenever the bar is resized. A click on a step only emits FolderChosen with that step's
 * path; the bar changes when ShowFolder is called.
 */
#include "ui/PathBar.hpp"

#include <QResizeEvent>

namespace corvane {

namespace {

// A step's name longer than this is cut in its middle; the whole name is its tooltip.
constexpr int MaxStepWidth = 240;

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
    : QWidget(Parent), FArea(new QWidget(this)), FLayout(new QHBoxLayout(FArea)),
      FLeftOut(new QLabel(QStringLiteral(" › …"), FArea)) {
  setObjectName(QStringLiteral("PathBar"));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(2, 0, 2, 0);
  Layout->setSpacing(0);
  Layout->addWidget(ActionButton(GoUp, this));
  // The steps take what room the bar has and ask for none.
  FArea->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  FLayout->setContentsMargins(0, 0, 0, 0);
  FLayout->setSpacing(0);
  // The stretch stays the last item of the layout: later widgets go in at count() - 1, just before
  // it, and so pack to the left.
  FLayout->addStretch(1);
  FLeftOut->hide();
  Layout->addWidget(FArea, 1);
  Layout->addWidget(ActionButton(FlatList, this));
  setFixedHeight(22);
}

// The steps are made anew for each folder: a path holds a few of them.
void TPathBar::ShowFolder(const QString& Archive, const std::u16string& Folder, bool Flat) {
  Clear();
  FArchive = AddButton(Archive, u"", Flat || Folder.empty());
  // Directly after the archive's button, where the steps left out would have stood.
  FLayout->insertWidget(FLayout->count() - 1, FLeftOut);
  if (Flat) {
    FFlatNote = new QLabel(QStringLiteral(" · todas las entradas"), FArea);
    FLayout->insertWidget(FLayout->count() - 1, FFlatNote);
    FFlatNote->show();
    return;
  }
  for (size_t Start = 0; Start < Folder.size();) {
    // End is one past the slash, so each name in Folder needs its closing "/". For "a/b/" the
    // first step is "a" with path "a/", the second "b" with path "a/b/", whose End of 4 reaches
    // the size and marks it as the last.
    const size_t End = Folder.find(u'/', Start) + 1;
    auto* Separator = new QLabel(QStringLiteral(" › "), FArea);
    FLayout->insertWidget(FLayout->count() - 1, Separator);
    Separator->show();
    FSteps.push_back({Separator, AddButton(QString::fromStdU16String(Folder.substr(Start, End - Start - 1)),
                                           Folder.substr(0, End), End >= Folder.size())});
    Start = End;
  }
  FitSteps();
}

QStringList TPathBar::Steps() const {
  QStringList Texts;
  // Read from the tooltips, as a button's own text may be shortened.
  if (FArchive != nullptr) Texts << FArchive->toolTip();
  for (const TStep& Step : FSteps) Texts << Step.Button->toolTip();
  return Texts;
}

void TPathBar::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  FitSteps();
}

QToolButton* TPathBar::AddButton(const QString& Text, const std::u16string& Path, bool Last) {
  auto* Button = new QToolButton(FArea);
  Button->setText(Button->fontMetrics().elidedText(Text, Qt::ElideMiddle, MaxStepWidth));
  Button->setToolTip(Text);
  Button->setAutoRaise(true);
  Button->setFocusPolicy(Qt::NoFocus);
  Button->setEnabled(!Last);
  connect(Button, &QToolButton::clicked, this, [this, Path] { emit FolderChosen(Path); });
  FLayout->insertWidget(FLayout->count() - 1, Button);
  // A child added to a parent that is already visible stays hidden until it is shown.
  Button->show();
  return Button;
}

// The step clicked may be among those that go, so they go once its click is over.
void TPathBar::Clear() {
  std::vector<QWidget*> Going{FArchive, FFlatNote};
  for (const TStep& Step : FSteps) Going.insert(Going.end(), {Step.Separator, Step.Button});
  for (QWidget* Widget : Going) {
    if (Widget == nullptr) continue;
    FLayout->removeWidget(Widget);
    Widget->hide();
    Widget->deleteLater();
  }
  // Cleared at once, so that nothing here reaches the old widgets while they wait for deletion.
  // FLeftOut is only taken out of the layout and is used again.
  FArchive = nullptr;
  FFlatNote = nullptr;
  FSteps.clear();
  FLayout->removeWidget(FLeftOut);
  FLeftOut->hide();
}

// The last step, the folder listed, always shows.
void TPathBar::FitSteps() {
  if (FArchive == nullptr) return;
  const auto WidthOf = [](const TStep& Step) {
    // Size hints, not present widths, so that steps hidden by an earlier fit count too and can
    // come back when the bar grows.
    return Step.Separator->sizeHint().width() + Step.Button->sizeHint().width();
  };
  int Width = FArchive->sizeHint().width();
  for (const TStep& Step : FSteps) Width += WidthOf(Step);
  size_t Hidden = 0;
  const auto Needed = [&] { return Width + (Hidden > 0 ? FLeftOut->sizeHint().width() : 0); };
  // The "…" takes room as well once a step is hidden. With an archive of 50, steps of 60, 70 and
  // 80, a mark of 20 and an area of 210, the 260 needed falls to 200 + 20, still too wide, then to
  // 130 + 20, which leaves the last step alone.
  while (Needed() > FArea->width() && Hidden + 1 < FSteps.size()) {
    Width -= WidthOf(FSteps[Hidden]);
    ++Hidden;
  }
  for (size_t Nth = 0; Nth < FSteps.size(); ++Nth) {
    FSteps[Nth].Separator->setVisible(Nth >= Hidden);
    FSteps[Nth].Button->setVisible(Nth >= Hidden);
  }
  FLeftOut->setVisible(Hidden > 0);
}

}  // namespace corvane

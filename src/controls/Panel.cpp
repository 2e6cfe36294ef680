/*
 * Shows a captioned, bevelled container as a Qt frame widget. TPanel hands its base class a
 * TPanelWidget that keeps a pointer back to the panel, and a paint asks the panel for its caption
 * at that moment, so a text change needs just a repaint. Publish ties the bevel names of form
 * descriptions to SetBevelOuter.
 */
#include "Panel.h"

#include <QFrame>
#include <QPainter>

namespace {

class TPanelWidget : public QFrame {
 public:
  explicit TPanelWidget(TPanel* owner) : Owner(owner) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
  }
  TPanel* Owner;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The frame is painted first; the caption is then centred in contentsRect, which lies inside
    // the bevel.
    QFrame::paintEvent(event);
    const std::string caption = Owner->Caption();
    if (caption.empty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(caption));
  }
};

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new TPanelWidget(this)) {
  FWidth = 185;
  FHeight = 41;
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  FBevelOuter = bevel;
  // This cast relies on the constructor having passed a QFrame descendant as the control's widget.
  auto* frame = static_cast<QFrame*>(FWidget);
  switch (bevel) {
    case bvNone: frame->setFrameStyle(QFrame::NoFrame); break;
    case bvLowered: frame->setFrameStyle(QFrame::Panel | QFrame::Sunken); break;
    case bvRaised: frame->setFrameStyle(QFrame::Panel | QFrame::Raised); break;
  }
  frame->setLineWidth(1);
}

void TPanel::SetText(const std::string& text) {
  FText = text;
  FWidget->update();
}

void TPanel::Publish(TClassRegistry& registry) {
  static const TNamedValues<TBevelCut> bevels = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
  TPublishing<TPanel>(registry, TWinControl::ClassName, TClassRole::Container, CreateControl<TPanel>)
      .Enumeration("BevelOuter", bevels, &TPanel::SetBevelOuter);
}

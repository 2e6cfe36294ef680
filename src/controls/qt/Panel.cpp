#include "controls/Panel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QPainter>

#include "QtNative.h"

namespace {

QAccessibleInterface* PanelAccessibleFactory(const QString& key, QObject* object);

class TPanelWidget : public QFrame {
 public:
  explicit TPanelWidget(TPanel* owner) : Owner(owner) {
    QAccessible::installFactory(PanelAccessibleFactory);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
  }
  TPanel* Owner;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    const std::string caption = Owner->Caption();
    if (caption.empty()) return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(caption));
  }
};

// A panel is a plain container to assistive technology, whatever bevel it draws: the toolkit
// would take the frame widget it is drawn with for a border, which screen readers call a frame,
// the word they also use for windows.
QAccessibleInterface* PanelAccessibleFactory(const QString&, QObject* object) {
  if (auto* panel = dynamic_cast<TPanelWidget*>(object)) return new QAccessibleWidget(panel, QAccessible::Pane);
  return nullptr;
}

}  // namespace

TPanel::TPanel(TComponent* owner) : TWinControl(owner, new TNativeControl(new TPanelWidget(this))) {
  FWidth = 185;
  FHeight = 41;
  SetBevelOuter(bvRaised);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  FBevelOuter = bevel;
  auto* frame = static_cast<QFrame*>(FNative->Widget);
  switch (bevel) {
    case bvNone:
      frame->setFrameStyle(QFrame::NoFrame);
      break;
    case bvLowered:
      frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      break;
    case bvRaised:
      frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
      break;
  }
  frame->setLineWidth(1);
}

void TPanel::SetText(const std::string& text) {
  FText = text;
  FNative->Widget->update();
}

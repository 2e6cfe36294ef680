#include "controls/Label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

#include "QtNative.h"
#include "Toolkit.h"

class TLabelWidget : public QLabel {
 public:
  explicit TLabelWidget(TLabel* owner) : Owner(owner) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setMargin(0);
    setIndent(0);
  }
  TLabel* Owner;
  bool Pressed = false;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) Pressed = true;
    event->accept();
  }
  // The second press of a double click is a double-click event, which makes no click.
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    const bool click = Pressed && rect().contains(event->position().toPoint());
    Pressed = false;
    event->accept();
    if (click) Owner->UserClicked();
  }
};

TLabel::TLabel(TComponent* owner) : TControl(owner, new TNativeControl(new TLabelWidget(this))) {
  FWidth = 32;
  FHeight = 13;
}

void TLabel::SetText(const std::string& text) {
  FText = text;
  static_cast<QLabel*>(FNative->Widget)->setText(QString::fromStdString(text));
  if (!Loading()) AdjustSize();
}

void TLabel::AdjustSize() {
  const QFontMetrics metrics(ToQFont(FFont));
  SetBounds(FLeft, FTop, metrics.horizontalAdvance(QString::fromStdString(FText)), metrics.height());
}

// The label draws its own background, in its colour or its parent's.
void TLabel::ApplyColor() {
  TControl::ApplyColor();
  if (FNative->Widget) FNative->Widget->setAutoFillBackground(true);
}

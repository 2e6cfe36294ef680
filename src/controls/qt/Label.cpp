#include "controls/Label.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QMetaObject>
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

// A label as assistive technology sees it: static text, or, when a click on it does something,
// a link whose one action does what the click does.
class TLabelAccessible : public QAccessibleWidget {
 public:
  explicit TLabelAccessible(TLabelWidget* label) : QAccessibleWidget(label, QAccessible::StaticText), FLabel(label) {}

  QAccessible::Role role() const override { return IsLink() ? QAccessible::Link : QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.linked = IsLink();
    s.focusable = false;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && FLabel->accessibleName().isEmpty()) return FLabel->text();
    return QAccessibleWidget::text(t);
  }
  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (IsLink()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action != pressAction() || !IsLink()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    // The click runs once the request has been answered, so that a message box it shows does not
    // keep assistive technology waiting for the answer.
    TLabelWidget* label = FLabel;
    QMetaObject::invokeMethod(
        label, [label] { label->Owner->UserClicked(); }, Qt::QueuedConnection);
  }

 private:
  bool IsLink() const { return bool(FLabel->Owner->OnClick); }

  TLabelWidget* FLabel;
};

namespace {

QAccessibleInterface* LabelAccessibleFactory(const QString&, QObject* object) {
  if (auto* label = dynamic_cast<TLabelWidget*>(object)) return new TLabelAccessible(label);
  return nullptr;
}

}  // namespace

TLabel::TLabel(TComponent* owner) : TControl(owner, new TNativeControl(new TLabelWidget(this))) {
  static const bool installed = [] {
    QAccessible::installFactory(LabelAccessibleFactory);
    return true;
  }();
  (void)installed;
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

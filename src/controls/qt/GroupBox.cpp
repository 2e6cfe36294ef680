#include "controls/GroupBox.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>

#include "QtNative.h"

namespace {

// A frame with its caption set into the top edge, the caption's background cut out of the
// line. The toolkit's own group box keeps its role and title for assistive technology.
class TGroupBoxWidget : public QGroupBox {
 public:
  TGroupBoxWidget() { setFocusPolicy(Qt::NoFocus); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect frame = rect().adjusted(0, metrics.height() / 2, -1, -1);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, 0, 0));
    if (title().isEmpty()) return;
    const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 2, metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
  }
};

}  // namespace

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner, new TNativeControl(new TGroupBoxWidget)) {
  FWidth = 185;
  FHeight = 105;
}

void TGroupBox::SetText(const std::string& text) {
  FText = text;
  static_cast<QGroupBox*>(FNative->Widget)->setTitle(QString::fromStdString(text));
}

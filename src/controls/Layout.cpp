// Layout in one place: where each control goes when its parent's client area changes size
// (alignment first, then anchors), how stored geometry scales for the display, and how a form
// fits its content into its window, scrolling when the window is too low.

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "Form.h"
#include "Toolkit.h"

int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const long long p = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const long long q =
      ((p < 0) != (c < 0)) ? -((std::llabs(p) + half) / std::llabs(c)) : (std::llabs(p) + half) / std::llabs(c);
  // A result that does not fit is an error, like a division by zero, never a wrapped value.
  if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(q);
}

void TControl::UpdateAnchorRules() {
  if (!FParent) return;
  FAnchorRules.Left = FLeft;
  FAnchorRules.Top = FTop;
  FAnchorRules.Width = FWidth;
  FAnchorRules.Height = FHeight;
  FAnchorRules.Right = FParent->ClientWidth() - (FLeft + FWidth);
  FAnchorRules.Bottom = FParent->ClientHeight() - (FTop + FHeight);
  FAnchorRules.Valid = true;
}

void TControl::AnchorTo(int parentWidth, int parentHeight) {
  if (FAlign != alNone || !FAnchorRules.Valid) return;
  int left = FLeft, top = FTop, width = FWidth, height = FHeight;
  if ((FAnchors & akLeft) && (FAnchors & akRight)) {
    left = FAnchorRules.Left;
    width = parentWidth - FAnchorRules.Left - FAnchorRules.Right;
  } else if (FAnchors & akRight) {
    left = parentWidth - FAnchorRules.Right - FAnchorRules.Width;
  }
  if ((FAnchors & akTop) && (FAnchors & akBottom)) {
    top = FAnchorRules.Top;
    height = parentHeight - FAnchorRules.Top - FAnchorRules.Bottom;
  } else if (FAnchors & akBottom) {
    top = parentHeight - FAnchorRules.Bottom - FAnchorRules.Height;
  }
  SetBounds(left, top, width, height);
}

void TControl::ChangeScale(int m, int d) {
  FLeft = MulDiv(FLeft, m, d);
  FTop = MulDiv(FTop, m, d);
  FWidth = MulDiv(FWidth, m, d);
  FHeight = MulDiv(FHeight, m, d);
  if (!FParentFont) FFont.SetHeight(MulDiv(FFont.Height(), m, d));
  ApplyGeometry();
}

void TWinControl::AlignControls() {
  FAligning = true;
  const TScopeExit done([this] { FAligning = false; });
  int top = 0;
  const int width = ClientWidth();
  // Aligned children in creation order within each kind: the top ones stack downwards, the
  // bottom ones upwards, and a client-aligned one takes what is left between them.
  for (TControl* c : FControls)
    if (c->Align() == alTop && c->Visible()) {
      c->SetBounds(0, top, width, c->Height());
      top += c->Height();
    }
  // In a client area lower than the bands, the bottom ones keep their order and follow the top
  // ones, reaching below the client area, instead of covering the top bands or each other.
  int bottomBands = 0;
  for (TControl* c : FControls)
    if (c->Align() == alBottom && c->Visible()) bottomBands += c->Height();
  int bottom = std::max(ClientHeight(), top + bottomBands);
  for (TControl* c : FControls)
    if (c->Align() == alBottom && c->Visible()) {
      bottom -= c->Height();
      c->SetBounds(0, bottom, width, c->Height());
    }
  int left = 0, right = width;
  for (TControl* c : FControls)
    if (c->Align() == alLeft && c->Visible()) {
      c->SetBounds(left, top, c->Width(), std::max(0, bottom - top));
      left += c->Width();
    }
  for (TControl* c : FControls)
    if (c->Align() == alRight && c->Visible()) {
      right -= c->Width();
      c->SetBounds(right, top, c->Width(), std::max(0, bottom - top));
    }
  for (TControl* c : FControls)
    if (c->Align() == alClient && c->Visible())
      c->SetBounds(left, top, std::max(0, right - left), std::max(0, bottom - top));
  for (TControl* c : FControls) c->AnchorTo(width, ClientHeight());
}

void TWinControl::ChangeScale(int m, int d) {
  TControl::ChangeScale(m, d);
  for (TControl* c : FControls) c->ChangeScale(m, d);
}

void TForm::ScaleForDisplay() {
  // Scaling, once, for the display the form is created on: the font follows the resolution,
  // and the stored geometry, the client area's size included, follows the line height that the
  // font then has.
  QScreen* screen = FWidget->screen() ? FWidget->screen() : QGuiApplication::primaryScreen();
  const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : PixelsPerInch;
  if (Scaled && dpi != PixelsPerInch && PixelsPerInch > 0) {
    FFont.SetHeight(MulDiv(FFont.Height(), dpi, PixelsPerInch));
    PixelsPerInch = dpi;
  }
  const int lineHeight = QFontMetrics(ToQFont(FFont)).height();
  if (Scaled && lineHeight != TextHeight && TextHeight > 0) {
    for (TControl* c : FControls) c->ChangeScale(lineHeight, TextHeight);
    // The client area scales like every size in it, so that the bands that grew still fill it
    // and nothing of them is cut; the outer size is the client area in the stored frame.
    const int clientWidth = MulDiv(FWidget->width(), lineHeight, TextHeight);
    const int clientHeight = MulDiv(FWidget->height(), lineHeight, TextHeight);
    FWidth = clientWidth + DesignFrameWidth;
    FHeight = clientHeight + DesignFrameHeight;
    SetClientSize(clientWidth, clientHeight);
    TextHeight = lineHeight;
  }
}

int TForm::ContentHeight() const {
  // Aligned bands need their own height; the client-aligned list can shrink to nothing.
  int height = 0, lowest = 0;
  for (TControl* c : FControls) {
    if (!c->Visible()) continue;
    if (c->Align() == alTop || c->Align() == alBottom)
      height += c->Height();
    else if (c->Align() == alNone)
      lowest = std::max(lowest, c->Top() + c->Height());
  }
  return std::max(height, lowest);
}

void TForm::LayoutClient() {
  if (FInLayout) return;
  FInLayout = true;
  const int width = FWidget->width();
  const int height = FWidget->height();
  const int content = ContentHeight();
  const bool scroll = height < content;
  const int bar = scroll ? FScrollBar->sizeHint().width() : 0;
  if (scroll) {
    FScrollBar->setRange(0, content - height);
    FScrollBar->setPageStep(std::max(1, height));
    // One click on an arrow moves the content by a line of the form's text.
    FScrollBar->setSingleStep(std::max(1, TextHeight));
    FScrollBar->setGeometry(width - bar, 0, bar, height);
    FScrollBar->show();
  } else {
    FScrollBar->hide();
    FScrollBar->setValue(0);
  }
  FClientWidth = std::max(0, width - bar);
  FClientHeight = scroll ? content : height;
  FClient->setGeometry(0, scroll ? -FScrollBar->value() : 0, FClientWidth, FClientHeight);
  if (!Loading()) AlignControls();
  FInLayout = false;
}

void TForm::ScrollIntoView(QWidget* widget) {
  if (!widget || FScrollBar->isHidden() || !FClient->isAncestorOf(widget)) return;
  const QRect rect(widget->mapTo(FClient, QPoint(0, 0)), widget->size());
  const int shown = FWidget->height();
  const int top = FScrollBar->value();
  if (rect.top() < top)
    FScrollBar->setValue(rect.top());
  else if (rect.bottom() >= top + shown)
    FScrollBar->setValue(std::min(rect.top(), rect.bottom() + 1 - shown));
}

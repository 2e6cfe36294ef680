// How a form measures itself on this desktop for the layout rules (controls/core/Layout.h): the
// display's resolution and the form font's line height for scaling, and the window's height and
// the scroll bar's width for fitting its content into its window, scrolling when the window is
// too low.

#include "controls/core/Layout.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "QtNative.h"
#include "Toolkit.h"
#include "controls/Form.h"

void TForm::ScaleForDisplay() {
  // Scaling, once, for the display the form is created on: the font follows the resolution,
  // and the stored geometry, the client area's size included, follows the line height that the
  // font then has.
  QWidget* window = FNative->Widget;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : PixelsPerInch;
  if (Scaled && dpi != PixelsPerInch && PixelsPerInch > 0) {
    FFont.SetHeight(controls::FontHeightForDisplay(FFont.Height(), dpi, PixelsPerInch));
    PixelsPerInch = dpi;
  }
  const int lineHeight = QFontMetrics(ToQFont(FFont)).height();
  if (const std::optional<controls::TScale> scale = controls::GeometryScale(lineHeight, TextHeight); Scaled && scale) {
    for (TControl* c : FControls) c->ChangeScale(scale->M, scale->D);
    // The client area scales like every size in it, so that the bands that grew still fill it
    // and nothing of them is cut; the outer size is the client area in the stored frame.
    const int clientWidth = MulDiv(window->width(), scale->M, scale->D);
    const int clientHeight = MulDiv(window->height(), scale->M, scale->D);
    FWidth = clientWidth + DesignFrameWidth;
    FHeight = clientHeight + DesignFrameHeight;
    SetClientSize(clientWidth, clientHeight);
    TextHeight = lineHeight;
  }
}

void TForm::LayoutClient() {
  if (FInLayout) return;
  FInLayout = true;
  QScrollBar* scrollBar = FNative->ScrollBar;
  const int width = FNative->Widget->width();
  const int height = FNative->Widget->height();
  const int bar = scrollBar->sizeHint().width();
  // One click on an arrow moves the content by a line of the form's text.
  const controls::TScrollFit fit = controls::FitClient(width, height, ContentHeight(), bar, TextHeight);
  if (fit.Scrolls) {
    scrollBar->setRange(0, fit.Range);
    scrollBar->setPageStep(fit.Page);
    scrollBar->setSingleStep(fit.Line);
    scrollBar->setGeometry(width - bar, 0, bar, height);
    scrollBar->show();
  } else {
    scrollBar->hide();
    scrollBar->setValue(0);
  }
  FClientWidth = fit.ClientWidth;
  FClientHeight = fit.ClientHeight;
  FNative->Client->setGeometry(0, fit.Scrolls ? -scrollBar->value() : 0, FClientWidth, FClientHeight);
  if (!Loading()) AlignControls();
  FInLayout = false;
}

void TForm::ScrollIntoView(int top, int height) {
  QScrollBar* scrollBar = FNative->ScrollBar;
  if (scrollBar->isHidden()) return;
  scrollBar->setValue(controls::ScrollToShow(top, height, FNative->Widget->height(), scrollBar->value()));
}

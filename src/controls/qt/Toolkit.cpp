/*
 * Turns the colours and fonts of the controls into Qt's. System colours are read from the
 * application's palette at each call, so a colour obtained earlier does not follow a later palette
 * change.
 */
#include "Toolkit.h"

#include <QApplication>
#include <QPalette>
#include <cstdlib>

QColor ToQColor(TColor color) {
  // The top bit marks a system colour, an index to look up and not a mix of red, green and blue.
  if (color & 0x80000000u) {
    const QPalette palette = QApplication::palette();
    switch (color) {
      case clWindow:
        return palette.color(QPalette::Base);
      case clWindowText:
        return palette.color(QPalette::Text);
      case clBtnFace:
        return palette.color(QPalette::Window);
      case clBtnText:
        return palette.color(QPalette::ButtonText);
      case clHighlight:
        return palette.color(QPalette::Highlight);
      case clHighlightText:
        return palette.color(QPalette::HighlightedText);
      case clInfoBk:
        return palette.color(QPalette::ToolTipBase);
      case clInfoText:
        return palette.color(QPalette::ToolTipText);
      default:
        return palette.color(QPalette::WindowText);
    }
  }
  // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Qt refuses a pixel size below 1, hence the lower bound: heights of -13 and 13 both give 13, and
// 0 gives 1.
QFont ToQFont(const TFont& source) {
  QFont font(QString::fromStdString(source.Name()));
  // A negative height is the character height in pixels, which Qt calls the pixel size; the
  // line is then a few pixels higher.
  font.setPixelSize(std::max(1, std::abs(source.Height())));
  font.setBold(source.Style() & fsBold);
  font.setItalic(source.Style() & fsItalic);
  font.setUnderline(source.Style() & fsUnderline);
  font.setStrikeOut(source.Style() & fsStrikeOut);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

#pragma once
// Conversions between the control layer's values and the toolkit's, for the layer's own code:
// forms never see a toolkit type.

#include <QColor>
#include <QFont>

#include "controls/Control.h"

// The colour as the desktop shows it now: a fixed colour as it is, a system colour from the
// desktop's palette.
QColor ToQColor(TColor color);
// The face, pixel size and style of the font; the colour goes to the palette instead.
QFont ToQFont(const TFont& font);

// The yardstick for start-up that draws text: a Qt window of the main window's size that shows
// one label in the form's font. Every Qt window that draws text pays for finding and loading
// its font; this is that floor, built with the same compiler and flags as the program.

#include <QApplication>
#include <QFont>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window("set dmflags 1984575");
  QFont font("DejaVu Sans Condensed");
  font.setPixelSize(11);
  window.setFont(font);
  window.setWindowTitle("label");
  window.resize(205, 282);
  window.show();
  return app.exec();
}

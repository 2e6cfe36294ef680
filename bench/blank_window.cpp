// The yardstick for start-up: a Qt window of the main window's size that draws nothing of its
// own, built with the same compiler and flags as the program.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle("blank");
  window.resize(205, 282);
  window.show();
  return app.exec();
}

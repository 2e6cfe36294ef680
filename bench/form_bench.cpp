// The main window on the offscreen platform with the program's own application object: one typed
// character through its whole handler chain, and building TForm1 from its form description.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "controls/Application.h"
#include "controls/ApplicationHost.h"
#include "controls/Form.h"
#include "controls/qt/QtAccess.h"
#include "main.h"

namespace {

// Sends one key as the keyboard does, a press that carries the character and its release.
void SendKey(QWidget* widget, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &release);
}

// A shown main window whose value field holds "6" with the caret at its end.
class TShownForm {
 public:
  TShownForm() : Form(new TForm1(Application)) {
    Form->Show();
    QApplication::processEvents();
    Form->EFlag->SetText("6");
    Edit()->setFocus();
    Edit()->setCursorPosition(1);
  }
  ~TShownForm() { delete Form; }
  TShownForm(const TShownForm&) = delete;
  TShownForm& operator=(const TShownForm&) = delete;

  QLineEdit* Edit() const { return static_cast<QLineEdit*>(QtWidget(Form->EFlag)); }
  TForm1* Form;
};

// Types "3" after the "6" and erases it again: two characters, each running the key filter,
// the change handler, twelve marks, and the command field. 63 and 6 tick different marks, so
// every character changes the list too. Kept out of line so that a profiler can pick it out.
[[gnu::noinline]] void TypeAndEraseOnce(QLineEdit* edit, bool paint) {
  SendKey(edit, Qt::Key_3, QStringLiteral("3"));
  if (paint) QApplication::processEvents();
  SendKey(edit, Qt::Key_Backspace, QString(QChar(8)));
  if (paint) QApplication::processEvents();
}

void TypeAndErase(benchmark::State& state, bool paint) {
  TShownForm shown;
  QLineEdit* edit = shown.Edit();
  for (auto _ : state) TypeAndEraseOnce(edit, paint);
  if (shown.Form->EFlag->Text() != "6" || shown.Form->ECmd->Text() != "set dmflags 6")
    state.SkipWithError("the typed characters did not arrive");
  state.SetItemsProcessed(2 * state.iterations());
  state.counters["per_char"] =
      benchmark::Counter(double(2 * state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The handlers only; the window's repaint is queued and runs at the next idle moment.
void BM_TypedCharacter(benchmark::State& state) { TypeAndErase(state, false); }
// The handlers and the repaint that each character queues, as the event loop runs it.
void BM_TypedCharacterPainted(benchmark::State& state) { TypeAndErase(state, true); }

// Reading the form description: every component, property and binding, then destroying it all.
[[gnu::noinline]] void BuildFormOnce() {
  auto* form = new TForm1(Application);
  benchmark::DoNotOptimize(form->EFlag);
  delete form;
}

void BM_BuildForm(benchmark::State& state) {
  for (auto _ : state) BuildFormOnce();
}

// Building and showing the window, up to its first paint, then destroying it.
void BM_BuildShowForm(benchmark::State& state) {
  for (auto _ : state) {
    auto* form = new TForm1(Application);
    form->Show();
    QApplication::processEvents();
    delete form;
  }
}

BENCHMARK(BM_TypedCharacter);
BENCHMARK(BM_TypedCharacterPainted);
BENCHMARK(BM_BuildForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildShowForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplicationHost host({.Name = "varnok-dmflags", .DesktopId = nullptr}, argc, argv);
  Application->SetTitle("Varnok dmflags");
  // The first form of a process also loads the font database and the style, once; that belongs
  // to start-up (startup.sh), not to building a form.
  BuildFormOnce();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

#include "Application.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QWidget>
#include <cstdio>
#include <vector>

#include "CommandLine.h"
#include "ErrorBox.h"

TApplication* Application = nullptr;

namespace {

// The application's standard hint timing: a hint appears after the pointer has rested for
// half a second.
class TApplicationStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* result) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, result);
  }
};

// Hears when the desktop's palette changed: the toolkit tells the application object, not the
// widgets whose colours the control layer has set itself.
class TPaletteWatch : public QObject {
 public:
  TPaletteWatch(std::function<void()> changed, QObject* parent) : QObject(parent), Changed(std::move(changed)) {}
  std::function<void()> Changed;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) Changed();
    return false;
  }
};

}  // namespace

TApplication::TApplication(std::string commandLine)
    : TComponent(nullptr),
      FPrevious(Application),
      FPreviousDispatcher(SetEventDispatcher(this)),
      FCommandLine(std::move(commandLine)) {
  Application = this;
  QApplication::setQuitOnLastWindowClosed(false);
  FPaletteWatch = new TPaletteWatch(
      [this] {
        for (int i = 0; i < ComponentCount(); ++i)
          if (auto* form = dynamic_cast<TForm*>(Components(i))) form->SystemColorsChanged();
      },
      qApp);
  qApp->installEventFilter(FPaletteWatch);
  // The proxy builds the desktop's default style itself, so that style is made only once.
  QApplication::setStyle(new TApplicationStyle());
  // The application icon: every window without an icon of its own shows it.
  const QIcon icon(":/MAINICON.ico");
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

TApplication::~TApplication() {
  delete FPaletteWatch;
  // The clean-up at the end of the program: the forms are hidden, then destroyed.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TForm*>(Components(i))) form->Handle()->hide();
  DestroyComponents();
  if (Application == this) Application = FPrevious;
  SetEventDispatcher(FPreviousDispatcher);
}

std::string TApplication::ProgramName() const {
  const std::vector<std::string> arguments = controls::SplitCommandLine(FCommandLine);
  return arguments.empty() ? std::string("program") : arguments.front();
}

void TApplication::SetTitle(const std::string& title) {
  FTitle = title;
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
}

void TApplication::FormCreated(TForm* form) {
  if (!FMainForm) FMainForm = form;
}

void TApplication::Run(int showCommand) {
  if (!FMainForm) return;
  if (showCommand == SW_SHOWMAXIMIZED)
    FMainForm->SetWindowState(wsMaximized);
  else if (showCommand == SW_SHOWMINNOACTIVE)
    FMainForm->SetWindowState(wsMinimized);
  FMainForm->Show();
  if (FTerminated) return;
  QApplication::exec();
}

void TApplication::Terminate() {
  FTerminated = true;
  // The request travels through the event queue, so the handler that asked finishes first.
  QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TApplication::Protect(const std::function<void()>& call) {
  try {
    call();
    return true;
  } catch (...) {
    HandleException(nullptr);
    return false;
  }
}

void TApplication::HandleException(TObject*) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  try {
    throw;
  } catch (const EAbort&) {
    // Dropped: an abort is the quiet way out of a handler.
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (const std::exception& e) {
    // An error of a library outside the control layer, such as exhausted memory, is shown in
    // the same box.
    ShowErrorBox(e.what());
  } catch (...) {
    std::fprintf(stderr, "%s: an unexpected error of unknown kind was ignored\n", ProgramName().c_str());
  }
}

std::string TApplication::ErrorBoxText(const std::string& message) {
  std::string text = message;
  // A character of two or more bytes counts by its first byte, which is always above 127.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

void TApplication::ShowException(const Exception* E) { ShowErrorBox(E ? E->Message : std::string()); }

void TApplication::ShowErrorBox(const std::string& message) { ::ShowErrorBox(FTitle, ErrorBoxText(message)); }

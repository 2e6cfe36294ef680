#include "controls/Application.h"

#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QWidget>

#include "QtNative.h"
#include "controls/Form.h"
#include "controls/core/ApplicationRules.h"

namespace {

// The application's standard hint timing: a hint appears after the pointer has rested for
// half a second.
class TApplicationStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* result) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return controls::HintPauseMs;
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
      FNative(new TNativeApplication{nullptr}),
      FPrevious(Application),
      FPreviousDispatcher(SetEventDispatcher(this)),
      FPreviousFormLink(SetFormLink(this)),
      FPreviousDialogLink(SetDialogLink(this)),
      FCommandLine(std::move(commandLine)) {
  Application = this;
  QApplication::setQuitOnLastWindowClosed(false);
  FNative->PaletteWatch = new TPaletteWatch(
      [this] {
        for (int i = 0; i < ComponentCount(); ++i)
          if (auto* form = dynamic_cast<TForm*>(Components(i))) form->SystemColorsChanged();
      },
      qApp);
  qApp->installEventFilter(FNative->PaletteWatch);
  // The proxy builds the desktop's default style itself, so that style is made only once.
  QApplication::setStyle(new TApplicationStyle());
  // The application icon: every window without an icon of its own shows it.
  const QIcon icon(":/MAINICON.ico");
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

TApplication::~TApplication() {
  delete FNative->PaletteWatch;
  delete FNative;
  // The clean-up at the end of the program: the forms are hidden, then destroyed.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TForm*>(Components(i))) form->Native()->Widget->hide();
  DestroyComponents();
  if (Application == this) Application = FPrevious;
  SetDialogLink(FPreviousDialogLink);
  SetFormLink(FPreviousFormLink);
  SetEventDispatcher(FPreviousDispatcher);
}

void TApplication::SetTitle(const std::string& title) {
  FTitle = title;
  QGuiApplication::setApplicationDisplayName(QString::fromStdString(title));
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

void TApplication::ReleasePointer() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

#include "Forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "CommandLine.h"
#include "Dialogs.h"
#include "SysUtils.h"
#include "WindowFrame.h"

TApplication* Application = nullptr;

namespace {

class TQtForm : public QWidget {
 public:
  explicit TQtForm(TForm* owner) : Owner(owner) {}
  TForm* Owner;

 protected:
  void resizeEvent(QResizeEvent*) override { Owner->WindowResized(); }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    Owner->CloseRequested();
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::WindowStateChange) Owner->WindowStateChanged();
    QWidget::changeEvent(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The window is about to be drawn: a show that waited for the first restore runs now.
    if (watched == windowHandle() && event->type() == QEvent::Expose) Owner->WindowExposed();
    return QWidget::eventFilter(watched, event);
  }
  void wheelEvent(QWheelEvent* event) override {
    if (Owner->VertScrollBarVisible()) QApplication::sendEvent(Owner->VertScrollBar(), event);
  }
};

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

// Tells the forms when the desktop's palette changed: the toolkit tells the application
// object, not the widgets whose colours the control layer has set itself.
class TPaletteWatch : public QObject {
 public:
  TPaletteWatch(TApplication* application, QObject* parent) : QObject(parent), Owner(application) {}
  TApplication* Owner;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
      for (int i = 0; i < Owner->ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(Owner->Components(i))) form->SystemColorsChanged();
    return false;
  }
};

QString Qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner, new TQtForm(this)) {
  auto* window = static_cast<TQtForm*>(FWidget);
  FClient = new QWidget(window);
  FClient->setObjectName("client");
  FClient->setAutoFillBackground(true);
  FScrollBar = new QScrollBar(Qt::Vertical, window);
  FScrollBar->hide();
  QObject::connect(FScrollBar, &QScrollBar::valueChanged, [this](int) { LayoutClient(); });
  // In a window lower than its content, the control that takes the focus is scrolled into view.
  QObject::connect(qApp, &QApplication::focusChanged, FClient, [this](QWidget*, QWidget* now) { ScrollIntoView(now); });
  FWidget->setAttribute(Qt::WA_QuitOnClose, false);
  FParentFont = false;
  FParentColor = false;
  FParentShowHint = false;
  FColor = clBtnFace;
  // The window exists from the start, hidden, so that it can be shown without delay.
  window->winId();
  window->windowHandle()->installEventFilter(window);
  ColorChanged();
  FontChanged();
}

TForm::~TForm() {
  MarkDestroying();
  // The controls go first, while the window that holds their widgets is still whole.
  DestroyComponents();
}

void TForm::SetText(const std::string& caption) {
  FText = caption;
  FWidget->setWindowTitle(Qs(caption));
}

void TForm::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = std::max(0, width);
  FHeight = std::max(0, height);
  SetClientSize(FWidth - DesignFrameWidth, FHeight - DesignFrameHeight);
}

void TForm::SetClientSize(int width, int height) {
  FWidget->resize(std::max(0, width), std::max(0, height));
  LayoutClient();
}

void TForm::SetWindowState(TWindowState state) {
  FWindowState = state;
  if (!FWidget->isVisible()) return;
  switch (state) {
    case wsNormal: FWidget->showNormal(); break;
    case wsMinimized: FWidget->showMinimized(); break;
    case wsMaximized: FWidget->showMaximized(); break;
  }
}

int TForm::ContentHeight() const {
  // Aligned bands need their own height; the client-aligned list can shrink to nothing.
  int height = 0, lowest = 0;
  for (TControl* c : FControls) {
    if (!c->Visible()) continue;
    if (c->Align() == alTop || c->Align() == alBottom) height += c->Height();
    else if (c->Align() == alNone) lowest = std::max(lowest, c->Top() + c->Height());
  }
  return std::max(height, lowest);
}

bool TForm::VertScrollBarVisible() const { return !FScrollBar->isHidden(); }

void TForm::LayoutClient() {
  if (FInLayout) return;
  FInLayout = true;
  const int width = FWidget->width();
  const int height = FWidget->height();
  const int content = ContentHeight();
  const bool scroll = AutoScroll && height < content;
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

void TForm::WindowResized() { LayoutClient(); }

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

void TForm::SystemColorsChanged() {
  // The system colours are the desktop's: when its palette changes (a dark theme, say), every
  // control takes the new colours; fixed colours such as the link's blue stay.
  ApplyLooks();
}

void TForm::AdjustAll(TWinControl* control) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* c = control->Controls(i);
    c->AdjustSize();
    if (auto* w = dynamic_cast<TWinControl*>(c)) AdjustAll(w);
  }
}

void TForm::RecordAnchors(TWinControl* control) {
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* c = control->Controls(i);
    c->UpdateAnchorRules();
    if (auto* w = dynamic_cast<TWinControl*>(c)) RecordAnchors(w);
  }
}

void TForm::Loaded() {
  // Scaling, once, for the display the form is created on: the font follows the resolution,
  // and the stored geometry follows the line height that the font then has. The outer size of
  // the window stays as stored.
  QScreen* screen = FWidget->screen() ? FWidget->screen() : QGuiApplication::primaryScreen();
  const int dpi = screen ? qRound(screen->logicalDotsPerInchY()) : PixelsPerInch;
  if (Scaled && dpi != PixelsPerInch && PixelsPerInch > 0) {
    FFont.SetHeight(MulDiv(FFont.Height(), dpi, PixelsPerInch));
    PixelsPerInch = dpi;
  }
  const int lineHeight = QFontMetrics(FFont.ToQFont()).height();
  if (Scaled && lineHeight != TextHeight && TextHeight > 0) {
    for (TControl* c : FControls) c->ChangeScale(lineHeight, TextHeight);
    TextHeight = lineHeight;
  }
  // Everything has been read and scaled: the looks go onto the widgets once, and from here on
  // the form lays itself out like a form in use.
  SetLoading(false);
  ApplyLooks();
  AdjustAll(this);
  RecordAnchors(this);
  LayoutClient();
  ApplyTabOrder();
}

void TForm::ApplyTabOrder() {
  std::vector<TWinControl*> stops;
  CollectTabStops(stops);
  for (size_t i = 0; i + 1 < stops.size(); ++i)
    QWidget::setTabOrder(stops[i]->Handle(), stops[i + 1]->Handle());
}

void TForm::FocusFirstControl() {
  std::vector<TWinControl*> stops;
  CollectTabStops(stops);
  for (TWinControl* w : stops)
    if (w->Visible() && w->Enabled()) {
      w->Handle()->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
}

void TForm::DoShow() { CallEvent(OnShow, this); }

void TForm::PlaceOnDesktop() {
  if (FPlaced) return;
  FPlaced = true;
  if (Position != poDesktopCenter && Position != poScreenCenter) {
    if (Position == poDesigned) controls::PlaceFrame(FWidget, QPoint(FLeft, FTop));
    return;
  }
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return;
  // Centred in the rectangle that spans all monitors, from the stored outer size; the
  // rectangle's own origin counts, so a monitor left of or above the primary one never puts
  // the window off the desktop.
  const QRect desktop = Position == poDesktopCenter ? primary->virtualGeometry() : primary->geometry();
  const int left = std::max(0, (desktop.width() - FWidth) / 2);
  const int top = std::max(0, (desktop.height() - FHeight) / 2);
  FLeft = desktop.x() + left;
  FTop = desktop.y() + top;
  // The point is the outer corner of the window manager's frame, not of the client area.
  controls::PlaceFrame(FWidget, QPoint(FLeft, FTop));
}

void TForm::Show() {
  if (Showing()) {
    FWidget->raise();
    FWidget->activateWindow();
    return;
  }
  FVisible = true;
  if (Application && Application->MainForm() == this) Application->NoteMainFormShown();
  if (FWindowState == wsMinimized) {
    // Shown minimised: the window is mapped iconic, so it takes no focus, and OnShow waits
    // until the user first restores it. It is placed first, so that showing it sets no
    // geometry, which would map it normal.
    FShowPending = true;
    PlaceOnDesktop();
    FWidget->showMinimized();
    return;
  }
  DoShow();
  PlaceOnDesktop();
  if (FWindowState == wsMaximized)
    FWidget->showMaximized();
  else
    FWidget->show();
  FocusFirstControl();
  FWidget->activateWindow();
}

bool TForm::Showing() const { return FWidget->isVisible(); }

void TForm::WindowStateChanged() {
  const Qt::WindowStates state = FWidget->windowState();
  FWindowState = state & Qt::WindowMinimized ? wsMinimized : state & Qt::WindowMaximized ? wsMaximized : wsNormal;
  if (FWindowState != wsMinimized) WindowExposed();
}

void TForm::WindowExposed() {
  if (!FShowPending || FWidget->isMinimized()) return;
  FShowPending = false;
  DoShow();
  FocusFirstControl();
}

void TForm::Close() { FWidget->close(); }

void TForm::CloseRequested() {
  FVisible = false;
  if (Application && Application->MainForm() == this) Application->Terminate();
}

TApplication::TApplication(std::string commandLine)
    : TComponent(nullptr), FPrevious(Application), FCommandLine(std::move(commandLine)) {
  Application = this;
  QApplication::setQuitOnLastWindowClosed(false);
  FPaletteWatch = new TPaletteWatch(this, qApp);
  qApp->installEventFilter(FPaletteWatch);
  // The proxy builds the desktop's default style itself, so that style is made only once.
  QApplication::setStyle(new TApplicationStyle());
  // The application icon: every window without an icon of its own shows it.
  const QIcon icon(":/MAINICON.ico");
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

TApplication::~TApplication() {
  MarkDestroying();
  delete FPaletteWatch;
  // The clean-up at the end of the program: the forms are hidden, then destroyed.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TForm*>(Components(i))) form->Handle()->hide();
  DestroyComponents();
  if (Application == this) Application = FPrevious;
}

std::string TApplication::ProgramName() const {
  const std::vector<std::string> arguments = controls::SplitCommandLine(FCommandLine);
  return arguments.empty() ? std::string("program") : arguments.front();
}

void TApplication::SetTitle(const std::string& title) {
  FTitle = title;
  QGuiApplication::setApplicationDisplayName(Qs(title));
}

void TApplication::FormCreated(TForm* form) {
  if (!FMainForm) FMainForm = form;
}

void TApplication::Run(int showCommand) {
  if (!FMainForm) return;
  if (showCommand == SW_SHOWMAXIMIZED) FMainForm->SetWindowState(wsMaximized);
  else if (showCommand == SW_SHOWMINNOACTIVE) FMainForm->SetWindowState(wsMinimized);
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

void TApplication::ShowErrorBox(const std::string& message) {
  controls::TScreenCentredMessageBox box(QMessageBox::Critical, Qs(FTitle), Qs(ErrorBoxText(message)), QMessageBox::Ok);
  box.setObjectName("ErrorBox");
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowMessage(const std::string& text) {
  controls::TScreenCentredMessageBox box(QMessageBox::NoIcon, Application ? Qs(Application->Title()) : QString(),
                                         Qs(text));
  box.setObjectName("MessageBox");
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  box.setWindowModality(Qt::ApplicationModal);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

int ParamCount() { return Application ? controls::ParamCountOf(Application->CommandLine()) : 0; }

std::string ParamStr(int index) {
  if (index == 0) return QCoreApplication::applicationFilePath().toStdString().substr(0, 260);
  return Application ? controls::ParamStrOf(Application->CommandLine(), index) : std::string();
}

/*
 * Turns Qt signals and window events into calls on a DialogProc, and carries out that logic's
 * reads and writes of controls by identifier. The building functions create child widgets and
 * register them in one map; later operations look them up there and choose the cast from the
 * stored kind. Real input and the simulated user actions reach the logic along the same paths.
 * Changes to lists made by code raise a shared counter, which keeps their signals from being taken
 * for the user's. Controls are built before Open, because setters ignore an identifier that is not
 * registered yet.
 */
#include "editor/qt/QtDialog.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include "editor/ControlIds.h"
#include "editor/EditorTexts.h"
#include "editor/qt/QtText.h"

namespace editor::qt {

namespace {
// Pixel height of single-line controls. Buttons and drop-downs add 2, and the two spin arrows get
// half each, 10 pixels.
constexpr int kRowHeight = 20;
}

// The logic and the runner are held by reference, so both must outlive the dialog.
QtDialog::QtDialog(int resource, DialogProc& proc, DialogRunner& runner, QWidget* parent)
    : QDialog(parent), resource_(resource), proc_(proc), runner_(runner) {
  setFont(QFont(FromSjis(kDialogFontName), 9));
  // Without tracking, Qt sends move events only while a mouse button is held.
  setMouseTracking(true);
  setModal(true);
}

QtDialog::~QtDialog() = default;

// ---- Building ----

QLineEdit* QtDialog::AddEdit(int id, int x, int y, int w, bool readOnly) {
  auto* e = new QLineEdit(this);
  e->setGeometry(x, y, w, kRowHeight);
  e->setReadOnly(readOnly);
  // textEdited() comes from the user only.
  connect(e, &QLineEdit::textEdited, this, [this, id] { Command(id, kNotifyEditChange); });
  // Registering a second control under the same identifier would replace this entry, while the
  // first widget stays on the dialog.
  controls_[id] = {Kind::kEdit, e};
  return e;
}

// No signal is connected, so typing here sends no command; the logic gets the contents when it
// asks for Text.
QPlainTextEdit* QtDialog::AddMultiLine(int id, int x, int y, int w, int h) {
  auto* e = new QPlainTextEdit(this);
  e->setGeometry(x, y, w, h);
  e->setLineWrapMode(QPlainTextEdit::NoWrap);
  controls_[id] = {Kind::kMultiLine, e};
  return e;
}

QAbstractButton* QtDialog::AddCheck(int id, const char* caption, int x, int y, int w) {
  auto* b = new QCheckBox(FromSjis(caption), this);
  b->setGeometry(x, y, w, kRowHeight);
  // clicked() comes from the user or from click(), not from setChecked(), so SetChecked does not
  // send a command.
  connect(b, &QAbstractButton::clicked, this, [this, id] { Command(id, 0); });
  controls_[id] = {Kind::kCheck, b};
  return b;
}

QAbstractButton* QtDialog::AddRadio(int id, const char* caption, int x, int y, int w, int group) {
  auto* b = new QRadioButton(FromSjis(caption), this);
  b->setGeometry(x, y, w, kRowHeight);
  // The reference points into the map, so a group created on first use is stored for the next
  // radio button with the same number. Buttons in one group exclude each other.
  QButtonGroup*& g = groups_[group];
  if (!g) g = new QButtonGroup(this);
  g->addButton(b);
  connect(b, &QAbstractButton::clicked, this, [this, id] { Command(id, 0); });
  controls_[id] = {Kind::kRadio, b};
  return b;
}

QAbstractButton* QtDialog::AddButton(int id, const char* caption, int x, int y, int w) {
  auto* b = new QPushButton(FromSjis(caption), this);
  b->setGeometry(x, y, w, kRowHeight + 2);
  // With auto-default on, a focused button would take Enter itself; turned off, the key reaches
  // keyPressEvent.
  b->setAutoDefault(false);
  connect(b, &QAbstractButton::clicked, this, [this, id] { Command(id, 0); });
  controls_[id] = {Kind::kButton, b};
  return b;
}

QComboBox* QtDialog::AddDropDown(int id, int x, int y, int w) {
  auto* c = new QComboBox(this);
  c->setGeometry(x, y, w, kRowHeight + 2);
  c->setMaxVisibleItems(24);
  // activated() comes from the user only.
  connect(c, &QComboBox::activated, this, [this, id](int) { Command(id, kNotifySelectionChange); });
  controls_[id] = {Kind::kDropDown, c};
  return c;
}

QListWidget* QtDialog::AddListBox(int id, int x, int y, int w, int h) {
  auto* l = new QListWidget(this);
  l->setGeometry(x, y, w, h);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  // Unlike activated() of a drop-down, this signal also fires when code changes or clears the
  // list, hence the counter check.
  connect(l, &QListWidget::currentRowChanged, this, [this, id](int) {
    if (programmatic_ == 0) Command(id, kNotifySelectionChange);
  });
  connect(l, &QListWidget::itemDoubleClicked, this,
          [this, id](QListWidgetItem*) { Command(id, kNotifyDoubleClick); });
  controls_[id] = {Kind::kListBox, l};
  return l;
}

QWidget* QtDialog::AddSpin(int id, int x, int y) {
  auto* box = new QWidget(this);
  box->setGeometry(x, y, 14, kRowHeight);
  auto* up = new QToolButton(box);
  up->setArrowType(Qt::UpArrow);
  up->setGeometry(0, 0, 14, kRowHeight / 2);
  auto* down = new QToolButton(box);
  down->setArrowType(Qt::DownArrow);
  down->setGeometry(0, kRowHeight / 2, 14, kRowHeight / 2);
  // The range of a spin control runs from 100 at the bottom to 0 at the top: the
  // up arrow moves the position toward 0, the down arrow toward 100.
  connect(up, &QToolButton::clicked, this,
          [this, id] { Spun(id, std::max(spinPositions_[id] - 1, 0)); });
  connect(down, &QToolButton::clicked, this,
          [this, id] { Spun(id, std::min(spinPositions_[id] + 1, 100)); });
  controls_[id] = {Kind::kSpin, box};
  return box;
}

void QtDialog::AddLabel(const char* text, int x, int y, int w) {
  auto* l = new QLabel(FromSjis(text), this);
  l->setGeometry(x, y, w, kRowHeight);
  // Mouse events over the label go to the dialog, so the logic still receives them in dialog
  // coordinates.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QtDialog::AddGroup(const char* title, int x, int y, int w, int h) {
  auto* g = new QGroupBox(FromSjis(title), this);
  g->setGeometry(x, y, w, h);
  g->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Puts the frame behind its sibling widgets, so it does not cover controls created before it.
  g->lower();
}

void QtDialog::SetPictureArea(int x, int y, int w, int h) { pictureArea_ = QRect(x, y, w, h); }

void QtDialog::Open() { proc_.OnInit(*this); }

// ---- The user's actions ----

void QtDialog::Command(int id, int code) { proc_.OnCommand(*this, id, code); }

// The position is stored first, so a handler that reads Text(id) sees the new value. Limits are
// applied by the arrow buttons, not here.
void QtDialog::Spun(int id, int position) {
  spinPositions_[id] = position;
  proc_.OnSpin(*this, id, position);
}

bool QtDialog::UserClick(int id) {
  // A dialog without a cancel control can still be cancelled, the same way as with Esc.
  if (id == kIdCancel && !Has(id)) {
    reject();
    return true;
  }
  const Control* c = Find(id);
  if (!c || !c->widget->isEnabled()) return false;
  switch (c->kind) {
    case Kind::kCheck:
    case Kind::kRadio:
    case Kind::kButton:
      // click() emits clicked(), which already leads to Command; calling Command here as well
      // would notify twice.
      static_cast<QAbstractButton*>(c->widget)->click();
      return true;
    default:
      return false;
  }
}

bool QtDialog::UserTick(int id, bool on) {
  const Control* c = Find(id);
  if (!c || c->kind != Kind::kCheck || !c->widget->isEnabled()) return false;
  auto* b = static_cast<QAbstractButton*>(c->widget);
  // A box already in the wanted state is left alone: the call succeeds and the logic hears
  // nothing.
  if (b->isChecked() != on) b->click();
  return true;
}

// Both branches change the selection quietly and then send one notification themselves, so
// choosing the entry that is already current still reaches the logic. With three entries, indexes
// 0 to 2 are accepted and 3 returns false.
bool QtDialog::UserSelect(int id, int index) {
  const Control* c = Find(id);
  if (!c || !c->widget->isEnabled() || index < 0 || index >= EntryCount(id)) return false;
  if (c->kind == Kind::kDropDown) {
    auto* combo = static_cast<QComboBox*>(c->widget);
    ++programmatic_;
    combo->setCurrentIndex(index);
    --programmatic_;
    Command(id, kNotifySelectionChange);
    return true;
  }
  if (c->kind == Kind::kListBox) {
    ++programmatic_;
    static_cast<QListWidget*>(c->widget)->setCurrentRow(index);
    --programmatic_;
    Command(id, kNotifySelectionChange);
    return true;
  }
  return false;
}

bool QtDialog::UserType(int id, const QString& text) {
  const Control* c = Find(id);
  if (!c || !c->widget->isEnabled()) return false;
  if (c->kind == Kind::kEdit) {
    auto* e = static_cast<QLineEdit*>(c->widget);
    if (e->isReadOnly()) return false;
    e->setText(text);
    // setText() does not emit textEdited(), so the change is announced by hand.
    Command(id, kNotifyEditChange);
    return true;
  }
  if (c->kind == Kind::kMultiLine) {
    static_cast<QPlainTextEdit*>(c->widget)->setPlainText(text);
    return true;
  }
  return false;
}

bool QtDialog::UserSpin(int id, int position) {
  const Control* c = Find(id);
  if (!c || c->kind != Kind::kSpin || !c->widget->isEnabled()) return false;
  Spun(id, position);
  return true;
}

void QtDialog::UserMouse(int kind, int x, int y) { proc_.OnMouse(*this, kind, x, y); }

// Sends the selection first and the double click second. The first command may end the dialog, and
// then the second is dropped.
bool QtDialog::UserDoubleClick(int id, int index) {
  const Control* c = Find(id);
  if (!c || c->kind != Kind::kListBox || !c->widget->isEnabled() || index < 0 ||
      index >= EntryCount(id)) {
    return false;
  }
  ++programmatic_;
  static_cast<QListWidget*>(c->widget)->setCurrentRow(index);
  --programmatic_;
  Command(id, kNotifySelectionChange);
  if (!ended_) Command(id, kNotifyDoubleClick);
  return true;
}

void QtDialog::FireTimers() {
  // The identifiers are copied because OnTimer may set or kill timers, which would change the map
  // during the loop. A timer killed earlier in the round is skipped; one added under a new
  // identifier waits for the next call.
  std::vector<int> ids;
  for (const auto& [id, timer] : timers_) ids.push_back(id);
  for (int id : ids) {
    if (timers_.count(id) && !ended_) proc_.OnTimer(*this, id);
  }
}

// Setting a timer that already exists restarts it with the new interval. The signal is connected
// only on creation, so one timeout gives one OnTimer call.
void QtDialog::SetTimer(int id, int ms) {
  QTimer*& t = timers_[id];
  if (!t) {
    t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this, id] { proc_.OnTimer(*this, id); });
  }
  t->start(ms);
}

void QtDialog::KillTimer(int id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop();
  // The logic may kill a timer from inside that timer's own timeout, so deletion waits until
  // control returns to the event loop. The map entry goes at once.
  it->second->deleteLater();
  timers_.erase(it);
}

void QtDialog::SetFocus(int id) {
  if (const Control* c = Find(id)) c->widget->setFocus();
}

// ---- DialogControls ----

const QtDialog::Control* QtDialog::Find(int id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : &it->second;
}

std::string QtDialog::Text(int id) const {
  const Control* c = Find(id);
  if (!c) return {};
  switch (c->kind) {
    case Kind::kEdit:
      return ToSjis(static_cast<QLineEdit*>(c->widget)->text());
    case Kind::kMultiLine:
      // Line ends are converted on the Shift-JIS string in both directions: after encoding here,
      // before decoding in SetText.
      return ToDialogLineEnds(ToSjis(static_cast<QPlainTextEdit*>(c->widget)->toPlainText()));
    case Kind::kSpin: {
      auto it = spinPositions_.find(id);
      // The text of a spin is its position in decimal, "0" while none is stored.
      return std::to_string(it == spinPositions_.end() ? 0 : it->second);
    }
    case Kind::kCheck:
    case Kind::kRadio:
    case Kind::kButton:
      return ToSjis(static_cast<QAbstractButton*>(c->widget)->text());
    case Kind::kDropDown:
      return ToSjis(static_cast<QComboBox*>(c->widget)->currentText());
    case Kind::kListBox:
      return {};
  }
  return {};
}

void QtDialog::SetText(int id, const std::string& sjis) {
  const Control* c = Find(id);
  if (!c) return;
  switch (c->kind) {
    case Kind::kEdit:
      static_cast<QLineEdit*>(c->widget)->setText(FromSjis(sjis));
      break;
    case Kind::kMultiLine:
      static_cast<QPlainTextEdit*>(c->widget)->setPlainText(FromSjis(ToWidgetLineEnds(sjis)));
      break;
    case Kind::kSpin:
      // Only stores the position; OnSpin is not called for a change made by the logic.
      spinPositions_[id] = ParseDialogInt(sjis, true);
      break;
    case Kind::kCheck:
    case Kind::kRadio:
    case Kind::kButton:
      static_cast<QAbstractButton*>(c->widget)->setText(FromSjis(sjis));
      break;
    default:
      break;
  }
}

bool QtDialog::Checked(int id) const {
  const Control* c = Find(id);
  if (!c || (c->kind != Kind::kCheck && c->kind != Kind::kRadio)) return false;
  return static_cast<QAbstractButton*>(c->widget)->isChecked();
}

void QtDialog::SetChecked(int id, bool checked) {
  const Control* c = Find(id);
  if (!c || (c->kind != Kind::kCheck && c->kind != Kind::kRadio)) return;
  auto* b = static_cast<QAbstractButton*>(c->widget);
  QButtonGroup* group = b->group();
  // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for the
  // moment. Afterwards the group may have no button checked.
  if (group && !checked && b->isChecked()) {
    group->setExclusive(false);
    b->setChecked(false);
    group->setExclusive(true);
  } else {
    b->setChecked(checked);
  }
}

int QtDialog::Selection(int id) const {
  const Control* c = Find(id);
  if (!c) return -1;
  if (c->kind == Kind::kDropDown) return static_cast<QComboBox*>(c->widget)->currentIndex();
  if (c->kind == Kind::kListBox) return static_cast<QListWidget*>(c->widget)->currentRow();
  return -1;
}

void QtDialog::SetSelection(int id, int index) {
  const Control* c = Find(id);
  if (!c) return;
  ++programmatic_;
  if (c->kind == Kind::kDropDown) {
    auto* combo = static_cast<QComboBox*>(c->widget);
    // An index outside the list clears the selection: with 3 entries, 3 becomes -1, just like a
    // negative index.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
  } else if (c->kind == Kind::kListBox) {
    auto* list = static_cast<QListWidget*>(c->widget);
    list->setCurrentRow(index >= 0 && index < list->count() ? index : -1);
  }
  --programmatic_;
}

void QtDialog::ClearEntries(int id) {
  const Control* c = Find(id);
  if (!c) return;
  // Clearing a list box with a current row changes that row, which would otherwise look like the
  // user's selection.
  ++programmatic_;
  if (c->kind == Kind::kDropDown) static_cast<QComboBox*>(c->widget)->clear();
  if (c->kind == Kind::kListBox) static_cast<QListWidget*>(c->widget)->clear();
  --programmatic_;
}

void QtDialog::AddEntry(int id, const std::string& sjis) {
  const Control* c = Find(id);
  if (!c) return;
  ++programmatic_;
  if (c->kind == Kind::kDropDown) {
    auto* combo = static_cast<QComboBox*>(c->widget);
    // Qt selects the first item added to an empty drop-down. Restoring the earlier index, -1 in
    // that case, undoes this.
    int selected = combo->currentIndex();
    combo->addItem(FromSjis(sjis));
    combo->setCurrentIndex(selected);  // adding selects nothing
  }
  if (c->kind == Kind::kListBox) static_cast<QListWidget*>(c->widget)->addItem(FromSjis(sjis));
  --programmatic_;
}

void QtDialog::SetEntry(int id, int index, const std::string& sjis) {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= EntryCount(id)) return;
  ++programmatic_;
  if (c->kind == Kind::kDropDown) static_cast<QComboBox*>(c->widget)->setItemText(index, FromSjis(sjis));
  if (c->kind == Kind::kListBox) static_cast<QListWidget*>(c->widget)->item(index)->setText(FromSjis(sjis));
  --programmatic_;
}

int QtDialog::EntryCount(int id) const {
  const Control* c = Find(id);
  if (!c) return 0;
  if (c->kind == Kind::kDropDown) return static_cast<QComboBox*>(c->widget)->count();
  if (c->kind == Kind::kListBox) return static_cast<QListWidget*>(c->widget)->count();
  return 0;
}

std::string QtDialog::Entry(int id, int index) const {
  const Control* c = Find(id);
  if (!c || index < 0 || index >= EntryCount(id)) return {};
  if (c->kind == Kind::kDropDown) return ToSjis(static_cast<QComboBox*>(c->widget)->itemText(index));
  if (c->kind == Kind::kListBox) return ToSjis(static_cast<QListWidget*>(c->widget)->item(index)->text());
  return {};
}

void QtDialog::SetEnabled(int id, bool enabled) {
  if (const Control* c = Find(id)) c->widget->setEnabled(enabled);
}

// An identifier without a control counts as enabled, while Checked returns false for one.
bool QtDialog::Enabled(int id) const {
  const Control* c = Find(id);
  return !c || c->widget->isEnabled();
}

void QtDialog::SetTitle(const std::string& sjis) {
  setWindowTitle(FromSjis(sjis));
  runner_.TitleChanged(sjis);
}

std::string QtDialog::Title() const { return ToSjis(windowTitle()); }

void QtDialog::Repaint() {
  // OnPaint runs before the update is requested, so a picture it presents is stored by the time
  // the widget is drawn.
  proc_.OnPaint(*this);
  update();
}

// Queues the repaint for the dialog's event loop, so OnPaint does not run inside the caller. Qt
// drops the call if the dialog is destroyed first.
void QtDialog::PostRepaint() {
  QMetaObject::invokeMethod(this, [this] { Repaint(); }, Qt::QueuedConnection);
}

void QtDialog::PresentPicture(int x, int y, int width, int height, const uint32_t* pixels,
                              int pitch) {
  if (width <= 0 || height <= 0 || !pixels) return;
  // The pitch counts pixels, and Qt wants bytes per row: a pitch of 320 gives 1280. This image
  // only wraps the caller's memory.
  QImage image(reinterpret_cast<const uchar*>(pixels), width, height, pitch * 4,
               QImage::Format_RGB32);
  {
    std::lock_guard<std::mutex> lock(pictureLock_);
    // The deep copy lets the caller reuse its buffer after the return. Picture and position change
    // under one lock, so paintEvent cannot combine a new picture with an old position.
    picture_ = image.copy();
    picturePos_ = QPoint(x, y);
  }
  // The playback thread presents too: the widget is updated on its own thread.
  QMetaObject::invokeMethod(this, [this] { update(); }, Qt::AutoConnection);
}

void QtDialog::Center() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect desk = screen->geometry();
  // On a 1920 by 1080 screen, a 600 by 400 dialog moves to 960 - 300 = 660 and 540 - 200 = 340.
  move(desk.width() / 2 - width() / 2, desk.height() / 2 - height() / 2);
}

void QtDialog::EndDialog(int result) {
  // Both fields are set before done(), so handlers that run while the dialog closes already see it
  // as ended.
  ended_ = true;
  result_ = result;
  done(result);
}

// The nested dialog uses the same runner as its parent, so it is driven the same way. It lives on
// the stack and is gone when the result is returned.
int QtDialog::RunModal(int resource, DialogProc& proc) {
  QtDialog sub(resource, proc, runner_, this);
  BuildDialog(sub);
  sub.Open();
  if (sub.ended()) return sub.result();
  return runner_.Run(sub);
}

// ---- Window events ----

void QtDialog::reject() { Command(kIdCancel, 0); }

void QtDialog::accept() { Command(kIdOk, 0); }

void QtDialog::closeEvent(QCloseEvent* event) {
  // The window is not closed by Qt here; the logic decides. Once the dialog has ended, no further
  // cancel command is sent.
  event->ignore();
  if (!ended_) Command(kIdCancel, 0);
}

void QtDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  proc_.OnPaint(*this);  // the first painting of a dialog that appears
}

void QtDialog::keyPressEvent(QKeyEvent* event) {
  // Enter is the dialog's OK command (a multi-line edit keeps its own Enter).
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !qobject_cast<QPlainTextEdit*>(focusWidget())) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      button->click();  // a push button with the focus is the default one
    } else {
      Command(kIdOk, 0);
    }
    // Returning here keeps QDialog from also using this Enter for a default button.
    return;
  }
  // Esc is handled in the base class, which calls reject() and so sends the cancel command.
  QDialog::keyPressEvent(event);
}

void QtDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  if (pictureArea_.isEmpty()) return;
  QPainter painter(this);
  // Leaves a black border of 4 pixels on each side: an area of 100 by 50 at (10, 20) is filled as
  // 108 by 58 at (6, 16).
  painter.fillRect(pictureArea_.adjusted(-4, -4, 4, 4), Qt::black);
  // Held until the function returns, since another thread may replace the picture during drawing.
  std::lock_guard<std::mutex> lock(pictureLock_);
  if (!picture_.isNull()) painter.drawImage(picturePos_, picture_);
}

namespace {
// Any button other than the right one, the middle one included, is reported as the left.
int MouseKind(const QMouseEvent* e, bool press) {
  if (e->button() == Qt::RightButton) return press ? kMouseRightDown : kMouseRightUp;
  return press ? kMouseLeftDown : kMouseLeftUp;
}
}  // namespace

void QtDialog::mouseMoveEvent(QMouseEvent* e) {
  // The position is relative to the dialog and rounded to whole pixels, so 10.6 becomes 11.
  QPoint p = e->position().toPoint();
  UserMouse(kMouseMove, p.x(), p.y());
}

void QtDialog::mousePressEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  UserMouse(MouseKind(e, true), p.x(), p.y());
}

void QtDialog::mouseReleaseEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  UserMouse(MouseKind(e, false), p.x(), p.y());
}

}  // namespace editor::qt

// cursesui.cpp - the ncurses front end of the dialog model: the host's
// modal loop, its keys and clicks. The painter (termpaint.h), the places of
// the dialogs (termlayout.h), the terminal taken over and given back
// (termopen.h) and the terminal under stop and fatal signals (termsig.h)
// are modules of their own.
#include "platform/ui/cursesui.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/afxctl.h"
#include "platform/ui/procsig.h"
#include "platform/ui/termkeys.h"
#include "platform/ui/termlayout.h"
#include "platform/ui/termopen.h"
#include "platform/ui/termpaint.h"
#include "platform/ui/termsig.h"
#include "platform/ui/termtext.h"

namespace {

using Key = TermKey;

// ---- the wait for input --------------------------------------------------------

// The signals that end the program from outside are noted by procsig
// (procsig.h); where a key is awaited, the note ends the dialogs as
// Ctrl+C does, and the program then ends by that signal (EndingSignal).

// One byte or function key from the curses library, waiting at most
// waitMs (-1: no limit); the key reader (termkeys.h) turns them into keys
// by the locale's decoder and the Escape rules. What the curses library
// holds comes first; then the wait for input is made in poll, beside the
// wake-up pipes, so that a signal that ends the program ends the wait at
// once, and so does a continue after a stop (KEY_RESIZE, for the screen
// to be drawn anew; a resize gives it too).
int cursesUnit(int waitMs) {
  timeout(0);
  int c = getch();
  while (c == ERR && !procsig::EndSignal() && waitMs != 0) {
    pollfd fds[3] = {{STDIN_FILENO, POLLIN, 0},
                     {procsig::WakeFd(), POLLIN, 0},
                     {termsig::ResumeFd(), POLLIN, 0}};
    int ready = ::poll(fds, 3, waitMs);
    if (ready == 0) break;  // nothing within waitMs
    if (ready > 0 && fds[2].revents) {
      c = KEY_RESIZE;
      break;
    }
    c = getch();
    if (c == ERR && ready > 0 && (fds[0].revents & (POLLHUP | POLLERR)) &&
        procsig::TerminalGone()) {
      // The terminal was closed: the program ends as by the hang-up's
      // signal, whether or not that reaches it.
      procsig::NoteEndSignal(SIGHUP);
      break;
    }
    // The input failed or ended, or a wait with an end was cut short.
    if ((ready > 0 && fds[0].revents) || waitMs > 0) break;
  }
  timeout(-1);
  return c == ERR ? -1 : c;
}

// The next key. Ctrl+C ends the program wherever a key is awaited (a
// dialog, a message box, the system menu, the too-small message): it is
// thrown as UiInterrupt, never handed on; so does a signal that ends the
// program, whatever key came with it. Ctrl+Z stops the program there; once
// it is continued, the key is KEY_RESIZE, so that the screen is drawn anew.
Key readKey(TermKeyReader& keys) {
  Key k = keys.Next();
  if (k.none()) k.isKey = true;
  if (k.is(TermKeyReader::kCtrlC) || procsig::EndSignal()) throw UiInterrupt{};
  if (k.is(TermKeyReader::kCtrlZ)) {
    termsig::Suspend();
    k = Key{KEY_RESIZE, true, false};
  }
  return k;
}

bool isEnter(const Key& k) {
  return (!k.isKey && (k.code == '\n' || k.code == '\r')) || (k.isKey && k.code == KEY_ENTER);
}

// ---- the keys of a dialog, and their hints on the status line -------------------

// What a key does: a key of the dialog model (with the modifiers held;
// with Ctrl added; with Shift alone), or a job of the host.
enum class KeyJob { Vk, VkCtrl, VkShiftOnly, StickyShift, SystemMenu, AccessKey };

// The dialogs on the screen, the innermost last.
using Stack = std::vector<CDialog*>;

// The text after a hint's '=' taken from the dialog, into `scratch`
// (code page 1252); empty: the hint is not shown.
using HintAction = std::string_view (*)(const Stack& stack, std::string& scratch);

struct KeyBinding {
  bool isKey;  // a function key of the curses library, else a byte
  int code;    // the key as read (any Alt+key for KeyJob::AccessKey)
  KeyJob job;
  int vk;  // the model's key for the Vk jobs
  // The hint on the status line (code page 1252; null: none) and its
  // rank: when the hints do not fit, the highest rank goes first. With an
  // action, the hint is the text followed by the action's.
  const char* hint = nullptr;
  int rank = 0;
  HintAction action = nullptr;
  bool (*offered)(const Stack& stack) = nullptr;  // null: in every dialog
};

// What Enter does in the dialog: the focused button, else the default
// button; a hidden default button carries Enter in a field (the main
// window looks up the station typed there). Empty: nothing to name.
std::string_view enterAction(const Stack& stack, std::string& scratch) {
  CDialog& d = *stack.back();
  const ControlState* focus = d.focused();
  const ControlState* def = nullptr;
  for (const auto& c : d.controls())
    if (c.isDefault) def = &c;
  const ControlState* button = nullptr;
  if (focus && focus->cls == CtlClass::Button)
    button = focus;
  else if (def && def->visible && def->enabled)
    button = def;
  if (button) {
    TermStripAmp(button->text, scratch);
    return scratch;
  }
  if (focus && focus->cls == CtlClass::Edit && def && !def->visible) return "suchen";
  return "";
}

// What Escape does: it cancels the dialog; in the program's main window
// (the only dialog open) that ends the program.
std::string_view escapeAction(const Stack& stack, std::string& scratch) {
  const ControlState* cancel = stack.back()->control(IDCANCEL);
  if (stack.size() == 1) return "Ende";
  if (cancel && cancel->visible) {
    TermStripAmp(cancel->text, scratch);
    return scratch;
  }
  return "schlie\xDF"
         "en";
}

// F2 (Ctrl+Enter) opens the station picker from a field of the main window.
bool pickerOffered(const Stack& stack) {
  const ControlState* focus = stack.back()->focused();
  return stack.size() == 1 && focus && focus->cls == CtlClass::Edit;
}

// The keys of a dialog, in the order of their hints on the status line.
const KeyBinding kKeys[] = {
    {false, '\t', KeyJob::Vk, VK_TAB, "Tab=Feld", 5},
    {false, '\n', KeyJob::Vk, VK_RETURN, "Enter=", 2, enterAction},
    {false, '\r', KeyJob::Vk, VK_RETURN},
    {true, KEY_ENTER, KeyJob::Vk, VK_RETURN},
    {true, KEY_F(2), KeyJob::VkCtrl, VK_RETURN, "F2=Auswahl", 3, nullptr, pickerOffered},
    {true, KEY_F(3), KeyJob::StickyShift, 0, "F3=Umschalt", 4},
    {true, KEY_F(10), KeyJob::SystemMenu, 0, "F10=Men\xFC", 4},
    {false, 0, KeyJob::AccessKey, 0, "Esc x=Alt+x", 1},
    {false, 27, KeyJob::Vk, VK_ESCAPE, "Esc Esc=", 1, escapeAction},
    {true, KEY_BTAB, KeyJob::VkShiftOnly, VK_TAB},
    {false, 127, KeyJob::Vk, VK_BACK},
    {false, 8, KeyJob::Vk, VK_BACK},
    {true, KEY_BACKSPACE, KeyJob::Vk, VK_BACK},
    {true, KEY_DC, KeyJob::Vk, VK_DELETE},
    {true, KEY_LEFT, KeyJob::Vk, VK_LEFT},
    {true, KEY_RIGHT, KeyJob::Vk, VK_RIGHT},
    {true, KEY_UP, KeyJob::Vk, VK_UP},
    {true, KEY_DOWN, KeyJob::Vk, VK_DOWN},
    {true, KEY_HOME, KeyJob::Vk, VK_HOME},
    {true, KEY_END, KeyJob::Vk, VK_END},
    {true, KEY_PPAGE, KeyJob::Vk, VK_PRIOR},
    {true, KEY_NPAGE, KeyJob::Vk, VK_NEXT},
};

// The binding of a key; null for a key without one (a typed character,
// or a key that does nothing).
const KeyBinding* bindingOf(const Key& k) {
  for (const auto& b : kKeys) {
    bool match =
        b.job == KeyJob::AccessKey ? k.alt : !k.alt && b.isKey == k.isKey && b.code == k.code;
    if (match) return &b;
  }
  return nullptr;
}

// A key for the dialog by its binding; a typed character without one goes
// into the control with the focus.
void handleKey(CDialog& d, const Key& k, const KeyBinding* b, unsigned mods) {
  if (!b) {
    if (!k.isKey && k.code >= 0x20 && k.code != 0x7F && k.code <= 0xFF)
      d.Char(static_cast<unsigned char>(k.code), mods);
    return;
  }
  switch (b->job) {
    case KeyJob::Vk:
      d.KeyDown(b->vk, mods);
      break;
    case KeyJob::VkCtrl:
      d.KeyDown(b->vk, mods | MOD_CONTROL_KEY);
      break;
    case KeyJob::VkShiftOnly:
      d.KeyDown(b->vk, MOD_SHIFT_KEY);
      break;
    case KeyJob::AccessKey:
      d.AccessKey(static_cast<char>(k.code), mods);
      break;
    case KeyJob::StickyShift:
    case KeyJob::SystemMenu:
      break;  // the host's own (RunModalLoop)
  }
}

}  // namespace

// The hints of the status line, in storage the host keeps: each with its
// rank, dropped (rank -1) when the line has no room for it.
struct TermHints {
  struct Hint {
    int rank;
    std::string text;  // code page 1252
  };
  std::array<Hint, std::size(kKeys) + 3> all;
  size_t n = 0;
  std::string scratch, line;

  void add(int rank, std::string_view text, std::string_view action = {}) {
    Hint& h = all[n++];
    h.rank = rank;
    h.text.assign(text);
    h.text.append(action);
  }
};

namespace {

// The hints of the dialog shown: the keys of kKeys with a hint, Enter and
// Escape alone in a message box; Shift held first.
void collectHints(TermHints& h, const Stack& stack, bool popup, unsigned mods) {
  h.n = 0;
  if (mods & MOD_SHIFT_KEY) h.add(0, "[Umschalt gehalten]");
  if (popup || stack.empty()) {
    h.add(1, "Enter=OK");
    h.add(1, "Esc Esc=OK");
    return;
  }
  for (const auto& b : kKeys) {
    if (!b.hint || (b.offered && !b.offered(stack))) continue;
    std::string_view action = b.action ? b.action(stack, h.scratch) : std::string_view{};
    if (!b.action || !action.empty()) h.add(b.rank, b.hint, action);
  }
}

// The key-hint line: what the keys do in the dialog shown, as many hints
// as fit into 80 columns (or the terminal's width), the most needed first.
std::string_view hintLine(TermHints& h, const TermOutput& out, const Stack& stack, bool popup,
                          unsigned mods) {
  collectHints(h, stack, popup, mods);
  int room = std::min(COLS, 80);
  for (int rank = 5; rank > 0; --rank) {
    int width = 0;
    for (size_t i = 0; i < h.n; ++i)
      if (h.all[i].rank >= 0) width += 2 + out.Cells(h.all[i].text);
    if (width <= room) break;
    for (size_t i = 0; i < h.n; ++i)
      if (h.all[i].rank == rank) h.all[i].rank = -1;
  }
  h.line.clear();
  for (size_t i = 0; i < h.n; ++i) {
    if (h.all[i].rank < 0) continue;
    h.line += h.line.empty() ? " " : "  ";
    h.line += h.all[i].text;
  }
  return h.line;
}

// ---- the system menu -----------------------------------------------------------

// The entries of a dialog's system menu, "Schließen" last; the texts in
// code page 1252 like the model's.
std::vector<CMenu::Item> menuItems(CDialog& d) {
  std::vector<CMenu::Item> items;
  for (const auto& it : d.systemMenu().items())
    if (!(it.flags & MF_SEPARATOR)) items.push_back(it);
  items.push_back(CMenu::Item{MF_STRING, SC_CLOSE,
                              "Schlie\xDF"
                              "en"});
  return items;
}

// ---- the mouse -----------------------------------------------------------------

// Entries the mouse wheel scrolls a list by, one notch.
constexpr int kWheelLines = 3;

// A click on a list's scroll bar, `row` rows below its top: an arrow
// scrolls by one entry, the track above or below the thumb by a page; the
// selection stays.
void barClick(CDialog& d, const ControlState& list, const TermScrollBar& b, int row) {
  int page = b.rows;
  int lines = 0;
  if (row == 0)
    lines = -1;
  else if (row == b.rows - 1)
    lines = 1;
  else if (row - 1 < b.thumbTop)
    lines = -page;
  else if (row - 1 >= b.thumbTop + b.thumbRows)
    lines = page;
  if (lines != 0) d.ScrollList(list.id, lines);
}

// A mouse event: the wheel scrolls the list under it; a click on a list's
// scroll bar scrolls it; any other click clicks the control where it
// landed (a list's entry, an edit field's character: its kind's hit test).
void handleMouse(CDialog& d, const MEVENT& ev, unsigned mods, TermPainter& paint,
                 const TermLayout& layout) {
  int at = -1;
  ControlState* c = paint.Hit(d, ev.y, ev.x, at);
  if (!c) return;
  bool list = IsListControl(*c);
  if (ev.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
    if (list) d.ScrollList(c->id, ev.bstate & BUTTON4_PRESSED ? -kWheelLines : kWheelLines);
    return;
  }
  TermScrollBar b = TermScrollBarOf(*c, TermCellOf(layout.FrameOf(d), *c));
  if (b.shown && ev.x == b.col && ev.y >= b.top && ev.y < b.top + b.rows) {
    barClick(d, *c, b, ev.y - b.top);
    return;
  }
  d.Click(c->id, mods, at);
}

}  // namespace

CursesHost::CursesHost() {
  // Everything that may fail comes before the terminal is taken over, so
  // that a failure leaves it as it was.
  TermSetLocale();
  std::string codeset = TermCodeset();
  auto out = std::make_unique<TermOutput>(codeset);
  auto in = std::make_unique<TermInput>(codeset);
  bar_ = TermScrollBarGlyphs(codeset);
  auto keys = std::make_unique<TermKeyReader>(cursesUnit, *in);
  auto hints = std::make_unique<TermHints>();
  auto painter = std::make_unique<TermPainter>(*out, bar_, layout_);
  screen_ = TermTakeOver();
  out_ = std::move(out);
  in_ = std::move(in);
  keys_ = std::move(keys);
  hints_ = std::move(hints);
  painter_ = std::move(painter);
  previous_ = AfxSetHost(this);
}

CursesHost::~CursesHost() {
  TermGiveBack(screen_);
  painter_.reset();
  keys_.reset();
  in_.reset();
  out_.reset();
  AfxSetHost(previous_);
}

// The status line: the note of the last event, else the key hints.
std::string_view CursesHost::statusLine(const TermPopup* popup, unsigned mods) {
  if (note_.empty()) return hintLine(*hints_, *out_, AfxModalStack(), popup != nullptr, mods);
  if (noteCols_ != COLS) {
    noteLine_.assign(1, ' ');
    noteLine_ += TermFitNote(*out_, note_, COLS - 1);
    noteCols_ = COLS;
  }
  return noteLine_;
}

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
namespace {
void (*g_frameHook)() = nullptr;
}  // namespace
void CursesTestSetFrameHook(void (*hook)()) { g_frameHook = hook; }
#endif

void CursesHost::draw(const TermPopup* popup, unsigned mods) {
  TermCaret caret = painter_->DrawScreen(AfxModalStack(), popup, statusLine(popup, mods));
  TermPainter::Show(caret);
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_frameHook) g_frameHook();
#endif
}

bool CursesHost::dialogsShown() {
  layout_.Update(AfxModalStack(), LINES, COLS);
  return layout_.Fits();
}

void CursesHost::RunModalLoop(CDialog& dlg) {
  layout_.Invalidate();  // a dialog opened
  while (!dlg.ended()) {
    try {
      step(dlg);
    } catch (const std::bad_alloc&) {
      // Memory ran out in the host's own work (a frame, a key, the menu)
      // or in an event whose message could not be shown: the event ends
      // here, the user is told, and the dialog stays; the next frame is
      // drawn whole. Without memory even for the message, the failure
      // goes on to the code that runs the dialog.
      layout_.Invalidate();
      CWinApp* app = AfxGetApp();
      if (!app || !app->OnAllocFailure(dlg)) throw;
    }
  }
  try {
    draw(nullptr, 0);
  } catch (const std::bad_alloc&) {
    // The dialog below draws its own frame next.
    layout_.Invalidate();
  }
}

// One frame and one event of the modal loop.
void CursesHost::step(CDialog& dlg) {
  draw(nullptr, stickyMods_);
  Key k = readKey(*keys_);
  if (k.code == -1) {
    // A blocking read that keeps failing means the terminal is gone
    // (its input ended): cancel the dialog instead of spinning.
    if (inputLost()) dlg.KeyDown(VK_ESCAPE);
    return;
  }
  readErrors_ = 0;
  if (k.isKey && k.code == KEY_RESIZE) return;
  // While the dialogs cannot be shown, no key reaches them unseen.
  if (!dialogsShown()) return;
  note_.clear();  // a note stays until the next key
  const KeyBinding* b = bindingOf(k);
  if (b && b->job == KeyJob::StickyShift) {
    stickyMods_ ^= MOD_SHIFT_KEY;
    return;
  }
  if (b && b->job == KeyJob::SystemMenu) {
    systemMenu(dlg);
    return;
  }
  unsigned mods = stickyMods_;
  stickyMods_ = 0;
  if (k.isKey && k.code == KEY_MOUSE) {
    MEVENT ev;
    if (getmouse(&ev) != OK) return;
    if (ev.bstate & BUTTON_SHIFT) mods |= MOD_SHIFT_KEY;
    if (ev.bstate & BUTTON_CTRL) mods |= MOD_CONTROL_KEY;
    handleMouse(dlg, ev, mods, *painter_, layout_);
  } else {
    handleKey(dlg, k, b, mods);
  }
  takeNote();
}

// The system menu of the dialog on top, over the screen as it stands. F10
// closes it as it opened it, and so does Escape; Enter runs the entry
// chosen. While the terminal is too small for the dialogs, no key acts.
void CursesHost::systemMenu(CDialog& d) {
  std::vector<CMenu::Item> items = menuItems(d);
  int last = static_cast<int>(items.size()) - 1;
  int sel = 0;
  for (;;) {
    painter_->DrawScreen(AfxModalStack(), nullptr, "");
    bool fits = layout_.Fits();
    if (fits) painter_->DrawMenu(d, items, sel);
    TermPainter::Show(TermCaret{});
    Key k = readKey(*keys_);
    if (k.none()) return;  // the input is gone: the dialog's loop sees it too
    if (!fits) continue;
    if (k.isKey && (k.code == KEY_UP || k.code == KEY_DOWN)) {
      sel = std::clamp(sel + (k.code == KEY_UP ? -1 : 1), 0, last);
    } else if (isEnter(k)) {
      d.SysCommand(items[static_cast<size_t>(sel)].id);
      return;
    } else if ((k.isKey && k.code == KEY_F(10)) || (!k.isKey && k.code == 27)) {
      return;
    }
  }
}

void CursesHost::takeNote() {
  // For example, where a document went that the event printed.
  std::string note;
  if (noteSource_ && noteSource_(note) && !note.empty()) {
    note_ = note;
    noteCols_ = -1;
  }
}

bool CursesHost::inputLost() {
  napms(10);
  return ++readErrors_ >= kLostInputReads;
}

int CursesHost::MessageBox(CWnd*, const std::string& text, const std::string& caption, UINT) {
  TermPopup p{text, caption};
  for (;;) {
    draw(&p, 0);
    Key k = readKey(*keys_);
    if (k.code == -1) {
      if (inputLost()) break;
      continue;
    }
    readErrors_ = 0;
    if (k.isKey && k.code == KEY_RESIZE) continue;
    if (!dialogsShown()) continue;
    if (k.isKey && (k.code == KEY_ENTER || k.code == KEY_F(2))) break;
    if (k.isKey && k.code == KEY_MOUSE) {
      MEVENT ev;
      if (getmouse(&ev) == OK && (ev.bstate & (BUTTON1_CLICKED | BUTTON1_PRESSED))) break;
      continue;
    }
    if (!k.isKey && (k.code == '\n' || k.code == '\r' || k.code == ' ' || k.code == 27)) break;
  }
  return IDOK;
}

bool CursesHost::WaitNote(const std::string& note) {
  if (procsig::EndSignal()) return false;
  std::string line(1, ' ');
  line += TermFitNote(*out_, note, COLS - 1);
  painter_->DrawStatus(line);
  refresh();
  return true;
}

int CursesHost::EndingSignal() { return procsig::EndSignal(); }

void CursesHost::GiveBackTerminal() { termsig::GiveBack(); }

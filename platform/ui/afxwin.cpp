// afxwin.cpp - the headless dialog model behind afxwin.h.
//
// Owns the resource registry (templates, strings, icons), the modal stack,
// the modifier state of the event being handled, and the behaviour of
// dialogs: focus, key routing and notifications. The control wrappers and
// the data exchange are in afxwrap.cpp, what each kind of control does
// with input in afxctl.cpp. Drawing and input belong to the installed
// UiHost.
#include "platform/ui/afxwin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/ui/afxctl.h"
#include "platform/ui/uihost.h"

namespace {

// Function-local so the registry exists on first use, even when a template is registered from
// another static initializer. Keyed by template id: registering an id again replaces the earlier
// template.
std::map<int, DlgTemplate>& templates() {
  static std::map<int, DlgTemplate> t;
  return t;
}
std::map<int, std::string>& strings() {
  static std::map<int, std::string> s;
  return s;
}
// The running modal dialogs, innermost last. DoModal pushes a dialog, and its unwind or the
// dialog's destructor takes it out again. GetFocus reads only the back entry.
std::vector<CDialog*> g_modal;
UiHost* g_host = nullptr;
unsigned g_mods = 0;  // modifiers of the event being handled
CWinApp* g_app = nullptr;
std::string g_appName = "zolma";

// Sets the event's modifier state for the duration of one handler.
class ModScope {
 public:
  // Saves the outer event's modifiers and puts them back when the scope ends, also on an
  // exception. An event raised from inside another, such as TypeText's Char calls with modifiers
  // 0, therefore leaves the outer handler's GetKeyState intact.
  explicit ModScope(unsigned m) : saved_(g_mods) { g_mods = m; }
  ~ModScope() { g_mods = saved_; }
  ModScope(const ModScope&) = delete;
  ModScope& operator=(const ModScope&) = delete;

 private:
  unsigned saved_;
};

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Only ASCII a to z are raised; the accented letters of code page 1252 pass unchanged, so their
// access keys match only exactly.
unsigned char upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

bool isTabStop(const ControlState& c) { return ControlKindOf(c.cls).tabStop; }

// Throws when no host is installed. Callers that only need a redraw test g_host themselves
// instead, so the model still works without a host.
UiHost& host() {
  if (!g_host) throw UiError("no user interface host is installed");
  return *g_host;
}

// The access-key letter of a caption ("&Berechnen" -> 'B'), 0 if none.
char accessLetter(const std::string& caption) {
  // Stops one short of the end, so a trailing '&' has no letter. "&&" is a literal ampersand and
  // is skipped whole. For "Save && &Exit", i passes the pair at 5 and returns 'E' from the '&' at
  // 8.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(upper(static_cast<unsigned char>(caption[i + 1])));
    }
  }
  return 0;
}

}  // namespace

struct IconTag {
  int id;
};

// Any key other than Shift, Ctrl or Alt leaves bit 0 and so reads as up. -32768 sets only the high
// bit of the short, which is what makes the result negative while the key is down.
short GetKeyState(int vk) {
  unsigned bit = 0;
  if (vk == VK_SHIFT) bit = MOD_SHIFT_KEY;
  if (vk == VK_CONTROL) bit = MOD_CONTROL_KEY;
  if (vk == VK_MENU) bit = MOD_ALT_KEY;
  return (g_mods & bit) ? static_cast<short>(-32768) : 0;
}

// --- CString ---------------------------------------------------------------

void CString::TrimLeft() {
  // Counts the leading white space first and erases it in one call, rather than erasing one
  // character at a time.
  size_t i = 0;
  while (i < s_.size() && isWhite(s_[i])) ++i;
  s_.erase(0, i);
}

void CString::TrimRight() {
  while (!s_.empty() && isWhite(s_.back())) s_.pop_back();
}

// A count past the end is clamped by substr, so Left(10) of "abc" is "abc".
CString CString::Left(int n) const {
  if (n <= 0) return CString();
  return CString(s_.substr(0, static_cast<size_t>(n)));
}

void CString::Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list ap2;
  va_copy(ap2, ap);
  // The first pass has no buffer and only measures; it uses up ap, so the copy ap2 feeds the
  // second pass. For "%d" with 42, n is 2 and the buffer holds 3 bytes for the terminator, then is
  // cut back to "42". A format error (n < 0) leaves the string empty.
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  if (n < 0) {
    va_end(ap2);
    s_.clear();
    return;
  }
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), fmt, ap2);
  va_end(ap2);
  out.resize(static_cast<size_t>(n));
  s_ = std::move(out);
}

// --- Resources ---------------------------------------------------------------

void AfxRegisterTemplate(const DlgTemplate& t) { templates()[t.id] = t; }

// Map nodes do not move when other templates are inserted, so a running dialog's pointer stays
// valid. Registering the same id again overwrites the object it points to.
const DlgTemplate* AfxFindTemplate(int id) {
  auto it = templates().find(id);
  return it == templates().end() ? nullptr : &it->second;
}

// A null text is stored as an empty string, so a later load still succeeds and yields "".
void AfxRegisterString(int id, const char* text) { strings()[id] = text ? text : ""; }

BOOL AfxLoadString(int id, CString& out) {
  auto it = strings().find(id);
  if (it == strings().end()) {
    out.Empty();
    return FALSE;
  }
  out = it->second.c_str();
  return TRUE;
}

// One tag per resource id, made on the first request and kept for the life of the process. The
// same id always gives the same handle, so handles compare equal. Nothing checks that the id names
// a real resource.
HICON AfxLoadIcon(int resourceId) {
  static std::map<int, std::unique_ptr<IconTag>> icons;
  auto& slot = icons[resourceId];
  if (!slot) slot = std::make_unique<IconTag>(IconTag{resourceId});
  return slot.get();
}

// Returns the host it replaces, so a caller such as a test can install its own and put the old one
// back afterwards.
UiHost* AfxSetHost(UiHost* h) {
  UiHost* old = g_host;
  g_host = h;
  return old;
}

const std::vector<CDialog*>& AfxModalStack() { return g_modal; }

int AfxMessageBox(const char* text, UINT type, const char* caption) {
  // No owner dialog is disabled; the caption falls back to the application name.
  return host().MessageBox(nullptr, text ? text : "", caption ? caption : g_appName, type);
}

// --- CWnd --------------------------------------------------------------------

void CWnd::Attach(CDialog* dlg, int id) {
  dlg_ = dlg;
  id_ = id;
}

// Looked up by id on each call rather than kept as a pointer, because DoModal rebuilds controls_
// and its unwind clears it. Id 0, the dialog itself, has no ControlState.
ControlState* CWnd::state() const {
  if (!dlg_ || id_ == 0) return nullptr;
  return dlg_->control(id_);
}

// For the dialog itself (id 0) this sets the title. On an edit the caret goes back to the start.
// EditChange fires only for a real change made outside data exchange, so UpdateData(FALSE) filling
// fields does not call the change handlers.
void CWnd::SetWindowText(const char* text) {
  std::string t = text ? text : "";
  if (dlg_ && id_ == 0) {
    dlg_->setTitle(t);
    return;
  }
  ControlState* c = state();
  if (!c) return;
  bool changed = c->text != t;
  c->text = t;
  if (c->cls == CtlClass::Edit) {
    c->selStart = c->selEnd = 0;
    if (changed && !dlg_->inDataExchange()) dlg_->notify(Notify::EditChange, id_);
  }
  if (g_host) g_host->Invalidate();
}

void CWnd::GetWindowText(CString& out) const {
  if (dlg_ && id_ == 0) {
    out = dlg_->title().c_str();
    return;
  }
  ControlState* c = state();
  out = c ? c->text.c_str() : "";
}

// Goes through GetWindowText, so on the dialog itself it measures the title.
int CWnd::GetWindowTextLength() const {
  CString s;
  GetWindowText(s);
  return s.GetLength();
}

// Returns the earlier visibility; any command but SW_HIDE shows. Hiding the focused control leaves
// the dialog with no focus rather than moving it on.
BOOL CWnd::ShowWindow(int cmd) {
  ControlState* c = state();
  if (!c) return FALSE;
  BOOL was = c->visible;
  c->visible = cmd != SW_HIDE;
  if (!c->visible && dlg_->focusId() == id_) dlg_->setFocusIndex(-1);
  return was;
}

// Returns TRUE when the control was disabled before the call. Disabling the focused control drops
// the focus the same way as hiding it.
BOOL CWnd::EnableWindow(BOOL enable) {
  ControlState* c = state();
  if (!c) return FALSE;
  BOOL wasDisabled = !c->enabled;
  c->enabled = enable != FALSE;
  if (!c->enabled && dlg_->focusId() == id_) dlg_->setFocusIndex(-1);
  return wasDisabled;
}

// For the dialog itself this is its owner state: it reads false while a nested dialog or message
// box it owns is running.
BOOL CWnd::IsWindowEnabled() const {
  if (dlg_ && id_ == 0) return dlg_->enabledAsOwner();
  ControlState* c = state();
  return c && c->enabled;
}

BOOL CWnd::IsWindowVisible() const {
  if (dlg_ && id_ == 0) return dlg_->running();
  ControlState* c = state();
  return c && c->visible;
}

// The returned previous focus comes from GetFocus, that is from the innermost running dialog,
// which need not be this one. The moved flag is taken before the focus changes.
CWnd* CWnd::SetFocus() {
  CWnd* before = GetFocus();
  if (!dlg_) return before;
  if (id_ == 0) return before;
  ControlState* c = state();
  if (!c) return before;
  bool moved = dlg_->focusId() != id_;
  dlg_->setFocusIndex(dlg_->indexOf(c));
  // Focus that moves into an edit selects its whole text, as Tab does, so
  // that typing replaces what the field held.
  if (moved && c->cls == CtlClass::Edit) {
    c->selStart = 0;
    c->selEnd = static_cast<int>(c->text.size());
  }
  return before;
}

int CWnd::GetDlgCtrlID() const { return id_; }

// Only the size is set; the origin stays 0, 0. A window with no template or control gives an empty
// rectangle.
void CWnd::GetClientRect(CRect* rect) const {
  if (!rect) return;
  *rect = CRect{};
  if (dlg_ && id_ == 0) {
    if (const DlgTemplate* t = dlg_->dlgTemplate()) {
      rect->right = t->cx;
      rect->bottom = t->cy;
    }
    return;
  }
  if (ControlState* c = state()) {
    rect->right = c->cx;
    rect->bottom = c->cy;
  }
}

int GetSystemMetrics(int index) {
  // An icon covers 8 x 8 dialog units, about 32 x 32 pixels.
  return index == SM_CXICON || index == SM_CYICON ? 8 : 0;
}

// Answers only on the dialog itself (id_ 0). Each id gets one plain CWnd, made on first request
// and cached in wrappers_, so repeated calls return the same pointer. The cache lasts until
// buildControls or the end of DoModal clears it.
CWnd* CWnd::GetDlgItem(int id) const {
  CDialog* d = dlg_;
  if (!d || id_ != 0) return nullptr;
  if (!d->control(id)) return nullptr;
  auto& w = d->wrappers_[id];
  if (!w) {
    w = std::make_unique<CWnd>();
    w->Attach(d, id);
  }
  return w.get();
}

// Null when no dialog runs or the innermost one has nothing focused.
CWnd* GetFocus() {
  if (g_modal.empty()) return nullptr;
  CDialog* d = g_modal.back();
  if (d->focusId() == 0) return nullptr;
  return d->GetDlgItem(d->focusId());
}

// The owner is disabled while the box is up. Restore's destructor puts back its earlier state even
// if the host throws. Keeping `was` rather than forcing true lets a box opened under another box,
// or under a nested dialog, leave the owner disabled.
int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
  CDialog* owner = dlg_;
  bool was = owner ? owner->enabledAsOwner() : false;
  if (owner) owner->setOwnerEnabled(false);
  struct Restore {
    CDialog* d;
    bool was;
    ~Restore() {
      if (d) d->setOwnerEnabled(was);
    }
  } restore{owner, was};
  return host().MessageBox(owner, text ? text : "", caption ? caption : g_appName, type);
}

// Each message acts only when this window is a control of a running dialog; otherwise it just
// returns the same value.
LRESULT CWnd::SendMessage(UINT msg, WPARAM w, LPARAM l) {
  ControlState* c = state();
  switch (msg) {
    case EM_SETSEL:
      if (c) static_cast<CEdit*>(this)->SetSel(static_cast<int>(w), static_cast<int>(l));
      return 0;
    case EM_SCROLLCARET:
      if (c) c->caretScrolled = true;
      return 1;
    case EM_LIMITTEXT:
      if (c) c->limitText = static_cast<int>(w);
      return 0;
    case LVM_DELETEALLITEMS:
      if (c) {
        c->rows.clear();
        c->curSel = -1;
        c->topIndex = 0;
      }
      return 1;
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
      if (c) {
        std::uint32_t old = c->exStyle;
        // w is the mask of bits to change, and 0 means all bits. With exStyle 0x21, w 0x20 and l
        // 0, the result is 0x01 and 0x21 is returned as the old style.
        std::uint32_t mask = w ? static_cast<std::uint32_t>(w) : 0xFFFFFFFFu;
        c->exStyle = (c->exStyle & ~mask) | (static_cast<std::uint32_t>(l) & mask);
        return static_cast<LRESULT>(old);
      }
      return 0;
    default:
      return 0;
  }
}

// --- CDialog -------------------------------------------------------------------

CDialog::CDialog(int templateId, CWnd* parent) : parent_(parent), templateId_(templateId) {
  // Attaches the dialog to itself with id 0, so CWnd calls made on the dialog reach its title,
  // size and owner state.
  Attach(this, 0);
}

CDialog::~CDialog() {
  auto it = std::find(g_modal.begin(), g_modal.end(), this);
  if (it != g_modal.end()) g_modal.erase(it);
}

// The base class handles no notifications; DECLARE_MESSAGE_MAP overrides this in a derived class.
const std::vector<MsgMapEntry>& CDialog::GetMessageMap() const {
  static const std::vector<MsgMapEntry> none;
  return none;
}

// One state per template item, in template order, which is also tab order. Only buttons can be
// default, and only through BS_DEFPUSHBUTTON. Cached wrappers and the focus are reset with the
// controls.
void CDialog::buildControls() {
  controls_.clear();
  wrappers_.clear();
  for (const auto& it : tmpl_->items) {
    ControlState c;
    c.id = it.id;
    c.cls = it.cls;
    c.text = it.caption;
    c.x = it.x;
    c.y = it.y;
    c.cx = it.cx;
    c.cy = it.cy;
    c.style = it.style;
    c.visible = !it.hidden;
    c.enabled = (it.style & WS_DISABLED) == 0;
    c.isDefault = it.cls == CtlClass::Button && (it.style & BS_DEFPUSHBUTTON);
    controls_.push_back(std::move(c));
  }
  focusId_ = 0;
}

int CDialog::DoModal() {
  tmpl_ = AfxFindTemplate(templateId_);
  if (!tmpl_)
    throw UiError("dialog template " + std::to_string(templateId_) + " is not registered");
  buildControls();
  title_ = tmpl_->caption;
  ended_ = false;
  result_ = -1;
  ownerEnabled_ = true;
  sysMenu_ = CMenu();
  // The owner: the parent given, else the dialog running below this one.
  ownerDlg_ = nullptr;
  if (parent_ && parent_->dialog() && parent_->dialog() != this) {
    ownerDlg_ = parent_->dialog();
  } else if (!g_modal.empty()) {
    ownerDlg_ = g_modal.back();
  }
  // The owner's earlier state is kept, so closing a nested dialog leaves a still-blocked owner
  // disabled.
  bool ownerWas = ownerDlg_ ? ownerDlg_->enabledAsOwner() : false;
  if (ownerDlg_) ownerDlg_->setOwnerEnabled(false);
  g_modal.push_back(this);
  running_ = true;
  // Runs on a normal return and on an exception alike. It takes the dialog off the stack, gives
  // the owner back its state and drops the controls and wrappers, so no control state outlives the
  // run.
  struct Unwind {
    CDialog* self;
    bool ownerWas;
    ~Unwind() {
      auto it = std::find(g_modal.begin(), g_modal.end(), self);
      if (it != g_modal.end()) g_modal.erase(it);
      self->running_ = false;
      if (self->ownerDlg_) self->ownerDlg_->setOwnerEnabled(ownerWas);
      self->controls_.clear();
      self->wrappers_.clear();
      self->focusId_ = 0;
      if (g_host) g_host->Invalidate();
    }
  } unwind{this, ownerWas};

  // The focus is placed only when OnInitDialog returns TRUE and set none itself. With no focus,
  // moveFocus(false) starts from the last index, so it lands on the first tab stop in template
  // order.
  if (OnInitDialog() && focusId_ == 0) {
    moveFocus(false);
    // A dialog that opens in a field holding text puts the caret after the
    // text, nothing selected, so that typing goes on from there.
    ControlState* f = focused();
    if (f && f->cls == CtlClass::Edit) f->selStart = f->selEnd = static_cast<int>(f->text.size());
  }
  // A dialog ended inside OnInitDialog never enters the host's loop and returns its result at
  // once.
  if (!ended_) host().RunModalLoop(*this);
  return result_;
}

void CDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

// Flag puts back the earlier inDataExchange_ on exit, so nested calls and exceptions leave it
// correct. Always returns TRUE.
BOOL CDialog::UpdateData(BOOL save) {
  struct Flag {
    bool& f;
    bool was;
    ~Flag() { f = was; }
  } flag{inDataExchange_, inDataExchange_};
  inDataExchange_ = true;
  CDataExchange dx(this, save);
  DoDataExchange(&dx);
  if (g_host) g_host->Invalidate();
  return TRUE;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  UpdateData(TRUE);
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// The low four bits are masked off before comparing, so any close variant becomes the IDCANCEL
// command. That command reaches a Clicked entry for IDCANCEL, or OnCancel.
void CDialog::OnSysCommand(UINT id, LPARAM) {
  if ((id & 0xFFF0) == SC_CLOSE) onCommand(IDCANCEL);
}

CMenu* CDialog::GetSystemMenu(BOOL) { return &sysMenu_; }

void CDialog::SetIcon(HICON icon, BOOL big) {
  if (big)
    bigIcon_ = icon;
  else
    smallIcon_ = icon;
}

// A linear search, first match wins. Ids of 0 or less are never found.
ControlState* CDialog::control(int id) {
  if (id <= 0) return nullptr;  // labels without id are never looked up
  for (auto& c : controls_)
    if (c.id == id) return &c;
  return nullptr;
}

ControlState* CDialog::focused() { return focusId_ ? control(focusId_) : nullptr; }

// Matches by address, so c must point into controls_; any other pointer gives -1.
int CDialog::indexOf(const ControlState* c) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (&controls_[i] == c) return static_cast<int>(i);
  return -1;
}

// An index out of range means no focus.
void CDialog::setFocusIndex(int index) {
  if (index < 0 || index >= static_cast<int>(controls_.size())) {
    focusId_ = 0;
  } else {
    focusId_ = controls_[static_cast<size_t>(index)].id;
  }
  if (g_host) g_host->Invalidate();
}

// Searches cyclically from the focused control. With no focus it starts at n-1 going forwards
// (index 0 comes first) or at 0 going backwards (n-1 comes first). For n 4 and start 1 backwards,
// k 1 gives 0 and k 2 gives 3; adding n*2 keeps the operand non-negative. k reaches n, so a lone
// tab stop keeps the focus. An edit it lands on has its whole text selected.
void CDialog::moveFocus(bool backwards) {
  int n = static_cast<int>(controls_.size());
  if (n == 0) return;
  ControlState* f = focused();
  int start = f ? indexOf(f) : (backwards ? 0 : n - 1);
  for (int k = 1; k <= n; ++k) {
    int i = backwards ? (start - k + n * 2) % n : (start + k) % n;
    const ControlState& c = controls_[static_cast<size_t>(i)];
    if (c.id > 0 && isTabStop(c) && c.visible && c.enabled) {
      setFocusIndex(i);
      ControlState* nf = focused();
      if (nf && nf->cls == CtlClass::Edit) {
        nf->selStart = 0;
        nf->selEnd = static_cast<int>(nf->text.size());
      }
      return;
    }
  }
}

// Only the first matching entry runs; a notification with no entry does nothing.
void CDialog::notify(Notify code, int id) {
  for (const auto& e : GetMessageMap()) {
    if (e.code == code && e.id == id) {
      (this->*e.handler)();
      return;
    }
  }
}

// A Clicked entry for the id takes precedence over the IDOK and IDCANCEL defaults; any other id
// without an entry does nothing.
void CDialog::onCommand(int id) {
  for (const auto& e : GetMessageMap()) {
    if (e.code == Notify::Clicked && e.id == id) {
      (this->*e.handler)();
      return;
    }
  }
  if (id == IDOK)
    OnOK();
  else if (id == IDCANCEL)
    OnCancel();
}

// A command id with no control, such as IDOK in a dialog without that button, is still routed.
void CDialog::pressButton(int id) {
  ControlState* c = control(id);
  if (c && !c->enabled) return;
  onCommand(id);
}

// The one place where the failure of an allocation during an event is
// caught: a handler, a dialog it opened (gone again by now) or the
// framework's own work ran out of memory. The event ends there; the
// application tells the user and the dialog takes the next event. An
// application that does not deal with it, or whose telling fails for want
// of memory too, hands it on to the code that runs this dialog.
template <class F>
void CDialog::dispatch(F&& event) {
  // Only std::bad_alloc is caught; it is rethrown unless the application object reports it has
  // dealt with it.
  try {
    event();
  } catch (const std::bad_alloc&) {
    CWinApp* app = AfxGetApp();
    if (!app || !app->OnAllocFailure(*this)) throw;
  }
}

void CDialog::KeyDown(int vk, unsigned mods) {
  dispatch([&] { keyDown(vk, mods); });
}

// A character with no focused control is dropped.
void CDialog::Char(unsigned char ch, unsigned mods) {
  dispatch([&] {
    ModScope scope(mods);
    if (ControlState* f = focused()) ControlKindOf(f->cls).Char(*this, *f, ch);
  });
}

void CDialog::AccessKey(char letter, unsigned mods) {
  dispatch([&] { accessKey(letter, mods); });
}

void CDialog::Click(int id, unsigned mods, int at) {
  dispatch([&] { click(id, mods, at); });
}

// Goes through Click with the entry as `at`, so the list takes the focus and reacts as it would to
// a mouse click.
void CDialog::SelectListItem(int id, int index) {
  ControlState* c = control(id);
  if (!c || !IsListControl(*c) || !c->visible || !c->enabled) return;
  if (index < 0 || index >= ListEntryCount(*c)) return;
  Click(id, 0, index);
}

// The dialog's own keys: Esc cancels, Tab moves the focus. Every other key
// goes to the control with the focus first; what it leaves is the
// dialog's: Enter presses the default button, and the arrows move through
// the dialog as Tab does.
void CDialog::keyDown(int vk, unsigned mods) {
  // Esc and Tab belong to the dialog and never reach the focused control.
  ModScope scope(mods);
  if (vk == VK_ESCAPE) {
    onCommand(IDCANCEL);
    return;
  }
  if (vk == VK_TAB) {
    moveFocus((mods & MOD_SHIFT_KEY) != 0);
    return;
  }
  ControlState* f = focused();
  // A control that takes the key ends the event here.
  if (f && ControlKindOf(f->cls).Key(*this, *f, vk)) return;
  if (vk == VK_RETURN) {
    pressDefault();
  } else if (f && (vk == VK_UP || vk == VK_DOWN)) {
    arrowFocus(*f, vk == VK_UP);
  }
}

// The last default button in template order wins. With none, IDOK is pressed even when no such
// button exists.
void CDialog::pressDefault() {
  int def = IDOK;
  for (const auto& c : controls_)
    if (c.isDefault) def = c.id;
  pressButton(def);
}

// Down into a list box that has no selection yet selects its first entry.
void CDialog::arrowFocus(const ControlState& from, bool up) {
  moveFocus(up);
  ControlState* nf = focused();
  // Only a move down into a different list box that has entries and no selection picks its first
  // entry; up never selects.
  if (!up && nf && nf != &from && nf->cls == CtlClass::ListBox && nf->curSel < 0 &&
      !nf->items.empty())
    ListSelect(*this, *nf, 0);
}

void CDialog::accessKey(char letter, unsigned mods) {
  // Alt is added, so a handler's GetKeyState(VK_MENU) reports it down.
  ModScope scope(mods | MOD_ALT_KEY);
  char want = static_cast<char>(upper(static_cast<unsigned char>(letter)));
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlState& c = controls_[i];
    // The first matching label or button in template order wins. Hidden ones are skipped, as are
    // captions with SS_NOPREFIX. A disabled button is passed over while the search goes on, but a
    // disabled label still acts.
    if (!c.visible || (c.style & SS_NOPREFIX)) continue;
    if (c.cls != CtlClass::Static && c.cls != CtlClass::Button) continue;
    if (accessLetter(c.text) != want) continue;
    if (c.cls == CtlClass::Button) {
      if (!c.enabled) continue;
      setFocusIndex(static_cast<int>(i));
      pressButton(c.id);
    } else {
      focusAfterLabel(i);
    }
    return;
  }
}

// A label's access key moves the focus to the next control in tab order.
void CDialog::focusAfterLabel(size_t label) {
  // Searches forward only, without wrapping; a label with no later tab stop leaves the focus where
  // it was.
  for (size_t j = label + 1; j < controls_.size(); ++j) {
    const ControlState& t = controls_[j];
    if (t.id > 0 && isTabStop(t) && t.visible && t.enabled) {
      setFocusIndex(static_cast<int>(j));
      ControlState* nf = focused();
      if (nf && nf->cls == CtlClass::Edit) {
        nf->selStart = 0;
        nf->selEnd = static_cast<int>(nf->text.size());
      }
      return;
    }
  }
}

// Controls that are not tab stops, such as labels and pictures, leave the focus where it is but
// still receive Click.
void CDialog::click(int id, unsigned mods, int at) {
  ModScope scope(mods);
  ControlState* c = control(id);
  if (!c || !c->visible || !c->enabled) return;
  if (isTabStop(*c)) setFocusIndex(indexOf(c));
  ControlKindOf(c->cls).Click(*this, *c, at);
}

void CDialog::ScrollList(int id, int lines) {
  dispatch([&] {
    ControlState* c = control(id);
    if (!c || !IsListControl(*c) || !c->visible || !c->enabled) return;
    // The top entry stays between 0 and count minus page. With 20 entries, page 8, top 10 and +5,
    // clamp(15, 0, 12) gives 12. A list shorter than a page stays at 0.
    c->topIndex =
        std::clamp(c->topIndex + lines, 0, std::max(0, ListEntryCount(*c) - ListPage(*c)));
    if (g_host) g_host->Invalidate();
  });
}

// Neither visibility nor enabled state is checked; the selection is cleared and SelCancel is sent
// even when nothing was selected.
void CDialog::CancelListSelection(int id) {
  dispatch([&] {
    ControlState* c = control(id);
    if (!c || c->cls != CtlClass::ListBox) return;
    c->curSel = -1;
    notify(Notify::SelCancel, id);
  });
}

void CDialog::SysCommand(UINT id) {
  dispatch([&] { OnSysCommand(id, 0); });
}

// The whole text is selected first, so the first character replaces it. An empty text clears the
// field through ReplaceSel. Each character then goes through Char, a nested event with modifiers
// 0.
void CDialog::TypeText(int id, const std::string& text) {
  dispatch([&] {
    ControlState* c = control(id);
    if (!c || c->cls != CtlClass::Edit || !c->visible || !c->enabled) return;
    setFocusIndex(indexOf(c));
    c = control(id);
    c->selStart = 0;
    c->selEnd = static_cast<int>(c->text.size());
    if (text.empty()) {
      CEdit e;
      e.Attach(this, id);
      e.ReplaceSel("");
      return;
    }
    for (unsigned char ch : text) Char(ch);
  });
}

// --- CWinApp -------------------------------------------------------------------

CWinApp::CWinApp(const char* appName) {
  // A null name keeps the current one. m_pszAppName points into the object's own copy, so it stays
  // valid when g_appName later changes.
  if (appName) g_appName = appName;
  appName_ = g_appName;
  m_pszAppName = appName_.c_str();
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

CWinApp* AfxGetApp() { return g_app; }

// By default the failure is not dealt with, so dispatch rethrows it.
bool CWinApp::OnAllocFailure(CDialog&) { return false; }

// Clearing m_pszAppName makes AfxWinMain point it at the new global name.
void AfxSetAppName(const char* name) {
  g_appName = name ? name : "";
  if (g_app) {
    // The application object keeps its own copy for m_pszAppName.
    g_app->m_pszAppName = nullptr;
  }
}

// Without an application object the exit code is 1. InitInstance's result is not used;
// ExitInstance's return becomes the exit code.
int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  if (!app->m_pszAppName) app->m_pszAppName = g_appName.c_str();
  try {
    app->InitInstance();
  } catch (const UiInterrupt&) {
    // Ctrl+C: the dialogs are gone; the program ends without the rest of
    // its shut-down, which only frees what the process gives back anyway.
    app->m_pMainWnd = nullptr;
    return kUiInterruptExitCode;
  }
  return app->ExitInstance();
}

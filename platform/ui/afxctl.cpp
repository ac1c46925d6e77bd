// afxctl.cpp - the input behaviour of edit fields, lists and buttons, and
// the rules of list entries (see afxctl.h).
#include "platform/ui/afxctl.h"

#include <algorithm>
#include <iterator>

namespace {

// The sort key of one code page 1252 character for sorted lists: letters
// compare without regard to case, and the accented letters of the code page
// sort with their base letter (ä with a, ö with o, ü with u; ß as s), the
// way a reader of a German list expects.
unsigned char sortBase(unsigned char c) {
  static const char kBase[64 + 1] =
      "AAAAAAACEEEEIIII"   // 0xC0 - 0xCF
      "DNOOOOO*OUUUUYTS"   // 0xD0 - 0xDF
      "AAAAAAACEEEEIIII"   // 0xE0 - 0xEF
      "DNOOOOO/OUUUUYTY";  // 0xF0 - 0xFF
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xC0) {
    char b = kBase[c - 0xC0];
    if (b != '*' && b != '/') return static_cast<unsigned char>(b);
  }
  return c;
}

unsigned char upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}

// The text an entry of a list begins with: a list box's entry, the first
// column of a list view's row.
const std::string& listEntry(const ControlState& c, int i) {
  static const std::string none;
  size_t k = static_cast<size_t>(i);
  if (c.cls == CtlClass::ListView) return c.rows[k].empty() ? none : c.rows[k][0];
  return c.items[k];
}

// The next entry after the selection, going round, that begins with the
// letter typed (letters as the sorted list orders them); -1 when none does.
int nextEntryWith(const ControlState& c, unsigned char letter) {
  int n = ListEntryCount(c);
  for (int k = 1; k <= n; ++k) {
    int i = ((c.curSel < 0 ? -1 : c.curSel) + k) % n;
    const std::string& e = listEntry(c, i);
    if (!e.empty() && sortBase(static_cast<unsigned char>(e[0])) == sortBase(letter)) return i;
  }
  return -1;
}

// --- Edit fields: the caret keys, Backspace and Delete, typed characters
// in place of the selection, and a click that puts the caret where it
// landed.

void caretTo(CEdit& e, int pos, int len) {
  pos = std::clamp(pos, 0, len);
  e.SetSel(pos, pos);
}

// Removes the selection; without one, the character before the caret
// (step -1) or after it (step 1); step 0: there is none to remove.
void eraseAt(CEdit& e, ControlState& c, int step) {
  if (c.selStart == c.selEnd) {
    if (step == 0) return;
    if (step < 0) c.selStart -= 1;
    if (step > 0) c.selEnd += 1;
  }
  e.ReplaceSel("");
}

bool editKey(CDialog& dlg, ControlState& c, int vk) {
  CEdit e;
  e.Attach(&dlg, c.id);
  int len = static_cast<int>(c.text.size());
  switch (vk) {
    case VK_LEFT:
      caretTo(e, c.selEnd - 1, len);
      return true;
    case VK_RIGHT:
      caretTo(e, c.selEnd + 1, len);
      return true;
    case VK_HOME:
      caretTo(e, 0, len);
      return true;
    case VK_END:
      caretTo(e, len, len);
      return true;
    case VK_BACK:
      eraseAt(e, c, c.selStart == 0 ? 0 : -1);
      return true;
    case VK_DELETE:
      eraseAt(e, c, c.selEnd >= len ? 0 : 1);
      return true;
    default:
      return false;
  }
}

void editChar(CDialog& dlg, ControlState& c, unsigned char ch) {
  if (ch < 0x20) return;
  CEdit e;
  e.Attach(&dlg, c.id);
  char s[2] = {static_cast<char>(ch), 0};
  e.ReplaceSel(s);
}

void editClick(CDialog& dlg, ControlState& c, int at) {
  if (at < 0) return;
  CEdit e;
  e.Attach(&dlg, c.id);
  caretTo(e, at, static_cast<int>(c.text.size()));
}

// --- Lists (list boxes and list views): the arrows, Home, End and the page
// keys move the selection; a typed letter jumps to the next entry
// beginning with it; a click selects the entry under it.

// The entry a list key moves the selection to (before it is kept within
// the list); false for a key a list does not take.
bool listTarget(const ControlState& c, int vk, int& next) {
  int sel = c.curSel, page = ListPage(c);
  switch (vk) {
    case VK_UP:
      next = sel < 0 ? 0 : sel - 1;
      return true;
    case VK_DOWN:
      next = sel < 0 ? 0 : sel + 1;
      return true;
    case VK_HOME:
      next = 0;
      return true;
    case VK_END:
      next = ListEntryCount(c) - 1;
      return true;
    case VK_PRIOR:
      next = std::max(sel, 0) - page;
      return true;
    case VK_NEXT:
      next = std::max(sel, 0) + page;
      return true;
    default:
      return false;
  }
}

bool listKey(CDialog& dlg, ControlState& c, int vk) {
  int next = 0;
  if (!listTarget(c, vk, next)) return false;
  int n = ListEntryCount(c);
  if (n > 0) ListSelect(dlg, c, std::clamp(next, 0, n - 1));
  return true;
}

void listChar(CDialog& dlg, ControlState& c, unsigned char ch) {
  if (ch <= 0x20) return;
  int i = nextEntryWith(c, ch);
  if (i >= 0) ListSelect(dlg, c, i);
}

// A click on an entry selects it and always tells the handler, since the
// user chose it; a click below the entries only gives the focus.
void listClick(CDialog& dlg, ControlState& c, int at) {
  if (at < 0 || at >= ListEntryCount(c)) return;
  c.curSel = at;
  ListShowEntry(c, at);
  dlg.notify(Notify::SelChange, c.id);
}

// --- Push buttons: Enter (and Ctrl+Enter) on one and a click press it.

bool buttonKey(CDialog& dlg, ControlState& c, int vk) {
  if (vk != VK_RETURN) return false;
  dlg.pressButton(c.id);
  return true;
}

void buttonClick(CDialog& dlg, ControlState& c, int) { dlg.pressButton(c.id); }

// --- Labels and pictures take nothing.

bool noKey(CDialog&, ControlState&, int) { return false; }
void noChar(CDialog&, ControlState&, unsigned char) {}
void noClick(CDialog&, ControlState&, int) {}

// --- Where a click landed: an edit field's character under the column,
// a list's entry under the row (none on a list view's headings).

int noAt(ControlView&, const ControlState&, int, int) { return -1; }
int editAt(ControlView& v, const ControlState& c, int, int col) { return v.EditIndexAt(c, col); }
int listAt(ControlView&, const ControlState& c, int row, int) {
  int heading = ControlKindOf(c.cls).headingRows;
  return row < heading ? -1 : c.topIndex + row - heading;
}

void drawLabel(ControlView& v, ControlState& c) { v.DrawLabel(c); }
void drawEdit(ControlView& v, ControlState& c) { v.DrawEdit(c); }
void drawButton(ControlView& v, ControlState& c) { v.DrawButton(c); }
void drawListBox(ControlView& v, ControlState& c) { v.DrawListBox(c); }
void drawListView(ControlView& v, ControlState& c) { v.DrawListView(c); }
void drawPicture(ControlView& v, ControlState& c) { v.DrawPicture(c); }

// One entry a kind, in the order of CtlClass.
const ControlKind kKinds[] = {
    {noKey, noChar, noClick, drawLabel, noAt, 0, false, false},           // Static
    {editKey, editChar, editClick, drawEdit, editAt, 0, false, true},     // Edit
    {buttonKey, noChar, buttonClick, drawButton, noAt, 0, false, true},   // Button
    {listKey, listChar, listClick, drawListBox, listAt, 0, true, true},   // ListBox
    {listKey, listChar, listClick, drawListView, listAt, 1, true, true},  // ListView
    {noKey, noChar, noClick, drawPicture, noAt, 0, false, false},         // Bitmap
    {noKey, noChar, noClick, drawPicture, noAt, 0, false, false},         // Icon
};
static_assert(std::size(kKinds) == static_cast<size_t>(CtlClass::Icon) + 1);

}  // namespace

const ControlKind& ControlKindOf(CtlClass cls) { return kKinds[static_cast<size_t>(cls)]; }

void ListSelect(CDialog& dlg, ControlState& list, int index) {
  bool changed = list.curSel != index;
  list.curSel = index;
  ListShowEntry(list, index);
  if (changed && list.cls == CtlClass::ListBox) dlg.notify(Notify::SelChange, list.id);
}

int ListCompare(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = sortBase(static_cast<unsigned char>(a[i]));
    unsigned char y = sortBase(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = upper(static_cast<unsigned char>(a[i]));
    unsigned char y = upper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int ListPage(const ControlState& c) {
  if (c.pageRows > 0) return c.pageRows;
  // 8 dialog units an entry; a list view's heading takes one row.
  return std::max(1, c.cy / 8 - (c.cls == CtlClass::ListView ? 1 : 0));
}

void ListShowEntry(ControlState& c, int i) {
  int page = ListPage(c);
  if (i >= 0 && i < c.topIndex) c.topIndex = i;
  if (i >= c.topIndex + page) c.topIndex = i - page + 1;
  c.topIndex = std::clamp(c.topIndex, 0, std::max(0, ListEntryCount(c) - page));
}

// afxwrap.cpp - the control wrappers of the dialog model (CEdit, CListBox,
// CListCtrl), the system menu's entries, and the data exchange between a
// dialog's members and its controls (afxwin.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/ui/afxctl.h"
#include "platform/ui/afxwin.h"
#include "platform/ui/uihost.h"

// --- CEdit -------------------------------------------------------------------

void CEdit::SetSel(int start, int end) {
  // Out-of-range ends are clamped to the text length, and start below zero puts both ends at the
  // end of the text, leaving only a caret there. The ends are then ordered: for "abc", SetSel(5,
  // 1) clamps start to 3 and stores 1..3.
  ControlState* c = state();
  if (!c) return;
  int len = static_cast<int>(c->text.size());
  if (end < 0 || end > len) end = len;
  if (start < 0) {
    start = end = len;  // start -1 removes the selection
  }
  if (start > len) start = len;
  c->selStart = std::min(start, end);
  c->selEnd = std::max(start, end);
  c->caretScrolled = false;
}

// Without a control state, both ends read as 0.
void CEdit::GetSel(int& start, int& end) const {
  ControlState* c = state();
  start = c ? c->selStart : 0;
  end = c ? c->selEnd : 0;
}

void CEdit::LimitText(int n) {
  ControlState* c = state();
  if (c) c->limitText = n;
}

// The text is replaced between the clamped selection ends, and the caret lands just after the
// inserted text.
void CEdit::ReplaceSel(const char* text) {
  ControlState* c = state();
  if (!c) return;
  std::string t = text ? text : "";
  int s = std::clamp(c->selStart, 0, static_cast<int>(c->text.size()));
  int e = std::clamp(c->selEnd, s, static_cast<int>(c->text.size()));
  std::string next =
      c->text.substr(0, static_cast<size_t>(s)) + t + c->text.substr(static_cast<size_t>(e));
  // Example: limit 5, text "abcd", selection 1..2, inserting "XYZ" gives 6 characters. room = 5 -
  // (4 - 1) = 2, so "XY" goes in, the text becomes "aXYcd" and the caret sits at 3.
  if (c->limitText > 0 && static_cast<int>(next.size()) > c->limitText) {
    // The edit takes only as much as its limit leaves room for.
    int room = c->limitText - (static_cast<int>(c->text.size()) - (e - s));
    // With no room left, nothing changes and no notification is sent.
    if (room <= 0) return;
    t.resize(static_cast<size_t>(room));
    next = c->text.substr(0, static_cast<size_t>(s)) + t + c->text.substr(static_cast<size_t>(e));
  }
  c->text = next;
  c->selStart = c->selEnd = s + static_cast<int>(t.size());
  // Changes made during data exchange do not notify the dialog; only other edits send EditChange.
  if (!dlg_->inDataExchange()) dlg_->notify(Notify::EditChange, id_);
}

// --- CListBox ----------------------------------------------------------------

int CListBox::AddString(const char* s) {
  ControlState* c = state();
  if (!c) return LB_ERR;
  std::string t = s ? s : "";
  size_t pos = c->items.size();
  // In a sorted list, the new string goes after every entry that compares equal to it, so
  // duplicates keep the order they were added in.
  if (c->style & LBS_SORT) {
    pos = 0;
    while (pos < c->items.size() && ListCompare(c->items[pos], t) <= 0) ++pos;
  }
  c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(pos), t);
  // An insert at or before the selection moves the selection down by one, so the same entry stays
  // selected.
  if (c->curSel >= static_cast<int>(pos)) ++c->curSel;
  return static_cast<int>(pos);
}

void CListBox::ResetContent() {
  ControlState* c = state();
  if (!c) return;
  c->items.clear();
  c->curSel = -1;
  c->topIndex = 0;
}

int CListBox::GetCount() const {
  ControlState* c = state();
  return c ? static_cast<int>(c->items.size()) : 0;
}

int CListBox::GetCurSel() const {
  ControlState* c = state();
  return c ? c->curSel : LB_ERR;
}

int CListBox::SetCurSel(int i) {
  ControlState* c = state();
  if (!c) return LB_ERR;
  // Any index out of range clears the selection. Only -1 counts as success and returns 0; other
  // bad indexes return LB_ERR.
  if (i < 0 || i >= static_cast<int>(c->items.size())) {
    c->curSel = -1;
    return i == -1 ? 0 : LB_ERR;
  }
  c->curSel = i;
  ListShowEntry(*c, i);
  return i;
}

int CListBox::GetText(int i, CString& out) const {
  ControlState* c = state();
  if (!c || i < 0 || i >= static_cast<int>(c->items.size())) return LB_ERR;
  out = c->items[static_cast<size_t>(i)].c_str();
  // Returns the length of the copied text.
  return out.GetLength();
}

int CListBox::SelectString(int after, const char* prefix) {
  ControlState* c = state();
  if (!c) return LB_ERR;
  std::string p = prefix ? prefix : "";
  int n = static_cast<int>(c->items.size());
  // The search starts just after `after` and wraps around, so after = -1 starts at entry 0. An
  // empty list returns LB_ERR, and an empty prefix matches the first entry searched.
  for (int k = 0; k < n; ++k) {
    int i = (after + 1 + k) % n;
    // C++ % can give a negative result. Example: after = -3, n = 4 gives (-2) % 4 = -2, which
    // becomes 2. One addition is enough because the remainder is always above -n.
    if (i < 0) i += n;
    const std::string& item = c->items[static_cast<size_t>(i)];
    if (item.size() >= p.size() && ListCompare(item.substr(0, p.size()), p) == 0) {
      c->curSel = i;
      ListShowEntry(*c, i);
      return i;
    }
  }
  return LB_ERR;
}

// --- CListCtrl ---------------------------------------------------------------

BOOL CListCtrl::DeleteAllItems() { return SendMessage(LVM_DELETEALLITEMS) != 0; }

int CListCtrl::InsertColumn(int col, const char* heading, int, int width, int) {
  ControlState* c = state();
  if (!c) return -1;
  // Positions past either end go to that end. Each row gets an empty cell at the column, or at its
  // end if the row is shorter.
  col = std::clamp(col, 0, static_cast<int>(c->columns.size()));
  c->columns.insert(c->columns.begin() + col, ListViewColumn{heading ? heading : "", width});
  for (auto& r : c->rows)
    r.insert(r.begin() + std::min<std::ptrdiff_t>(col, static_cast<std::ptrdiff_t>(r.size())), "");
  return col;
}

int CListCtrl::InsertItem(const LVITEM* item) {
  if (!item) return -1;
  // Text is taken only when LVIF_TEXT is set and pszText is non-null; otherwise the row starts
  // empty.
  return InsertItem(item->iItem, (item->mask & LVIF_TEXT) && item->pszText ? item->pszText : "");
}

int CListCtrl::InsertItem(int pos, const char* text) {
  ControlState* c = state();
  if (!c) return -1;
  // A row always has at least one cell, even with no columns, so row[0] exists.
  std::vector<std::string> row(std::max<size_t>(c->columns.size(), 1));
  row[0] = text ? text : "";
  size_t at;
  // In a sorted control, `pos` is ignored and the row goes after every row whose first cell
  // compares equal. Otherwise, -1 inserts first and too large a value appends.
  if (c->style & LVS_SORTASCENDING) {
    at = 0;
    while (at < c->rows.size() && ListCompare(c->rows[at][0], row[0]) <= 0) ++at;
  } else {
    at = static_cast<size_t>(std::clamp(pos, 0, static_cast<int>(c->rows.size())));
  }
  c->rows.insert(c->rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int item, int sub, const char* text) {
  ControlState* c = state();
  if (!c || item < 0 || item >= static_cast<int>(c->rows.size()) || sub < 0) return FALSE;
  auto& r = c->rows[static_cast<size_t>(item)];
  // Writing past a row's last cell grows the row with empty cells.
  if (static_cast<size_t>(sub) >= r.size()) r.resize(static_cast<size_t>(sub) + 1);
  r[static_cast<size_t>(sub)] = text ? text : "";
  return TRUE;
}

int CListCtrl::GetItemCount() const {
  ControlState* c = state();
  return c ? static_cast<int>(c->rows.size()) : 0;
}

CString CListCtrl::GetItemText(int item, int sub) const {
  ControlState* c = state();
  if (!c || item < 0 || item >= static_cast<int>(c->rows.size()) || sub < 0) return CString();
  const auto& r = c->rows[static_cast<size_t>(item)];
  // A cell that was never written reads as empty.
  if (static_cast<size_t>(sub) >= r.size()) return CString();
  return CString(r[static_cast<size_t>(sub)]);
}

BOOL CListCtrl::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  ControlState* c = state();
  if (!c) return FALSE;
  // Bits are removed before they are added, so a bit in both masks ends up set.
  c->style = (c->style & ~remove) | add;
  return TRUE;
}

std::uint32_t CListCtrl::SetExtendedStyle(std::uint32_t ex) {
  return static_cast<std::uint32_t>(
      SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(ex)));
}

// --- CMenu -------------------------------------------------------------------

BOOL CMenu::AppendMenu(UINT flags, UINT id, const char* text) {
  items_.push_back(Item{flags, id, text ? text : ""});
  return TRUE;
}

// --- Data exchange -------------------------------------------------------------

namespace {

// Throws UiError for an id the dialog lacks. It records the id so that a DDV_ call right after
// validates this control.
ControlState& exchangeControl(CDataExchange* dx, int id) {
  ControlState* c = dx->m_pDlgWnd->control(id);
  if (!c)
    throw UiError("data exchange with control " + std::to_string(id) +
                  ", which the dialog does not have");
  dx->m_idLastControl = id;
  return *c;
}

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  exchangeControl(dx, id);
  // A wrapper that is already attached is left as it is.
  if (!control.attached()) control.Attach(dx->m_pDlgWnd, id);
}

void DDX_Text(CDataExchange* dx, int id, CString& value) {
  ControlState& c = exchangeControl(dx, id);
  // Saving copies the control's text into the member. Loading writes the text directly, with no
  // EditChange notification, and puts an edit's caret at the start.
  if (dx->m_bSaveAndValidate) {
    value = c.text.c_str();
  } else {
    c.text = value.str();
    if (c.cls == CtlClass::Edit) c.selStart = c.selEnd = 0;
  }
}

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
  ControlState& c = exchangeControl(dx, id);
  CListBox lb;
  lb.Attach(dx->m_pDlgWnd, id);
  if (dx->m_bSaveAndValidate) {
    // A selection outside the items saves as an empty string.
    if (c.curSel >= 0 && c.curSel < static_cast<int>(c.items.size()))
      value = c.items[static_cast<size_t>(c.curSel)].c_str();
    else
      value.Empty();
  } else if (lb.SelectString(-1, value) == LB_ERR) {
    c.curSel = -1;
  }
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
  // Acts on the control of the DDX_ call just before it. When loading, it sets the edit limit;
  // when saving, a value over maxChars throws UiError.
  ControlState* c = dx->m_pDlgWnd->control(dx->m_idLastControl);
  if (!dx->m_bSaveAndValidate) {
    if (c) c->limitText = maxChars;
  } else if (value.GetLength() > maxChars) {
    throw UiError("field " + std::to_string(dx->m_idLastControl) + " holds more than its " +
                  std::to_string(maxChars) + " characters");
  }
}

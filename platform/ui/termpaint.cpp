// termpaint.cpp - dialogs, message boxes, the system menu and the status
// line drawn with ncurses (see termpaint.h).
#include "platform/ui/termpaint.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>

#include "platform/ui/cp1252.h"
#include "platform/ui/termsig.h"

namespace {

// The first entry a list shows on `page` rows. The host tells the model
// the page it draws; when that changes (the terminal was resized), the
// selection is scrolled back into view.
int shownTop(ControlState& c, int page, int count) {
  if (c.pageRows != page) {
    c.pageRows = page;
    if (c.curSel >= 0 && c.curSel >= c.topIndex + page) c.topIndex = c.curSel - page + 1;
  }
  c.topIndex = std::clamp(c.topIndex, 0, std::max(0, count - page));
  return c.topIndex;
}

// The attribute of a list's row: the selection reversed with the focus,
// bold without.
attr_t rowAttr(const ControlState& c, int idx, bool focus) {
  if (idx != c.curSel) return A_NORMAL;
  return focus ? A_REVERSE : A_BOLD;
}

// True when nothing of the dialog stands left of a list on its rows, from
// the first column inside the padding: the list stands at the dialog's
// left, and its left border goes into the column before it. A list with
// labels to its left (the printer's settings) keeps the blank between.
bool leftBorderFree(const TermFrame& f, const TermCell& r) {
  for (int i = 0; i < r.height; ++i)
    for (int col = TermInnerLeft(f); col < r.col; ++col)
      if ((mvinch(r.row + i, col) & A_CHARTEXT) != ' ') return false;
  return TermInnerLeft(f) < r.col;
}

// A message box's text without the empty lines at its end (one line stays).
std::string_view popupText(const std::string& text) {
  std::string_view t = text;
  while (!t.empty() && t.back() == '\n') t.remove_suffix(1);
  return t;
}

// The line of a text that starts at `start`, and where the next one starts
// (past the end after the last line).
std::string_view lineAt(std::string_view text, size_t start, size_t& next) {
  size_t nl = text.find('\n', start);
  if (nl == std::string_view::npos) nl = text.size();
  next = nl + 1;
  return text.substr(start, nl - start);
}

}  // namespace

int TermStripAmp(std::string_view caption, std::string& out) {
  out.clear();
  int accessPos = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) {
      if (caption[i + 1] != '&' && accessPos < 0) accessPos = static_cast<int>(out.size());
      ++i;
    }
    out += caption[i];
  }
  return accessPos;
}

// Writes code page 1252 text in the terminal's character set, at most
// `width` cells.
void TermPainter::put(int row, int col, std::string_view text, int width) {
  if (width <= 0) return;
  out_.ConvertFitInto(text, width, line_);
  mvaddstr(row, col, line_.c_str());
}

void TermPainter::putCaption(int row, int col, std::string_view caption, int width, bool prefix,
                             bool rightAlign) {
  int pos = -1;
  std::string_view t = caption;
  if (prefix) {
    pos = TermStripAmp(caption, caption_);
    t = caption_;
  }
  t = t.substr(0, out_.FitLength(t, width));
  if (rightAlign) col += width - Cells(t);
  put(row, col, t, width);
  if (pos >= 0 && pos < static_cast<int>(t.size())) {
    std::string_view letter = t.substr(static_cast<size_t>(pos), 1);
    attron(A_UNDERLINE);
    put(row, col + Cells(t.substr(0, static_cast<size_t>(pos))), letter, Cells(letter));
    attroff(A_UNDERLINE);
  }
}

void TermPainter::box(int top, int left, int rows, int cols, std::string_view title) {
  for (int r = 0; r < rows + 2; ++r) mvhline(top + r, left, ' ', cols + 2);
  mvaddch(top, left, ACS_ULCORNER);
  mvhline(top, left + 1, ACS_HLINE, cols);
  mvaddch(top, left + cols + 1, ACS_URCORNER);
  for (int r = 1; r <= rows; ++r) {
    mvaddch(top + r, left, ACS_VLINE);
    mvaddch(top + r, left + cols + 1, ACS_VLINE);
  }
  mvaddch(top + rows + 1, left, ACS_LLCORNER);
  mvhline(top + rows + 1, left + 1, ACS_HLINE, cols);
  mvaddch(top + rows + 1, left + cols + 1, ACS_LRCORNER);
  if (!title.empty()) {
    // The title between a blank at either side, centred.
    int w = std::min(Cells(title) + 2, cols);
    int at = left + 1 + (cols - w) / 2;
    attron(A_BOLD);
    mvhline(top, at, ' ', w);
    put(top, at + 1, title, w - 1);
    attroff(A_BOLD);
  }
}

// The first column, right of a label, where another visible control
// stands on the label's row; 0 when none does.
int TermPainter::nextColumnRight(const ControlState& label, const TermCell& at) {
  int next = 0;
  for (const auto& o : dlg_->controls()) {
    if (&o == &label || !o.visible) continue;
    if (o.cls == CtlClass::Static && o.text.empty()) continue;
    TermCell r = TermCellOf(*frame_, o);
    if (at.row >= r.row && at.row < r.row + r.height && r.col > at.col)
      next = next ? std::min(next, r.col) : r.col;
  }
  return next;
}

// The rows a label without access key may fill, into rows_: its own, and
// those of the empty labels without access key stacked right below it in
// the template with its position and width (a text spread over several
// label lines, of which the program writes the first).
void TermPainter::continuationRows(const ControlState& c, const TermCell& at) {
  rows_.assign(1, at.row);
  if (!(c.style & SS_NOPREFIX)) return;
  const auto& cs = dlg_->controls();
  int i = dlg_->indexOf(&c);
  if (i < 0) return;
  for (size_t j = static_cast<size_t>(i) + 1; j < cs.size(); ++j) {
    const ControlState& o = cs[j];
    if (o.cls != CtlClass::Static || !(o.style & SS_NOPREFIX) || !o.visible || !o.text.empty() ||
        o.x != c.x || o.cx != c.cx || o.y <= c.y)
      break;
    int row = TermCellOf(*frame_, o).row;
    if (row <= rows_.back()) break;
    rows_.push_back(row);
  }
}

// How far a left-aligned label moves left so that a blank stays between
// it and the control to its right on its row, as far as the padding; 0
// when it need not move.
int TermPainter::labelShift(const ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  int next = nextColumnRight(c, r);
  if (next <= 0) return 0;
  int shown =
      (c.style & SS_NOPREFIX) ? Cells(c.text) : (TermStripAmp(c.text, caption_), Cells(caption_));
  return std::clamp(r.col + shown - (next - 1), 0, r.col - TermInnerLeft(*frame_));
}

// A label. Dialog units are narrower than terminal cells: a label may run
// past its rectangle up to the dialog's padding (controls drawn later
// win). A label that would touch the control to its right on its row
// moves left, as far as the padding, to keep a blank before it, and is
// cut where even that leaves no blank; the left-aligned labels that start
// in its column of the template move with it, so that a column of labels
// ("Abgang:" over "Ueber 1:") stays one column. A text without access key
// spread over continuation lines is wrapped onto their rows.
void TermPainter::DrawLabel(ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  bool right = (c.style & SS_RIGHT) != 0;
  bool prefix = (c.style & SS_NOPREFIX) == 0;
  int room = TermInnerRight(*frame_) + 1 - r.col;
  int w = right ? r.width : std::max(r.width, room);
  if (!right) {
    int shift = 0;
    for (const auto& o : dlg_->controls())
      if (o.visible && o.cls == CtlClass::Static && !(o.style & SS_RIGHT) && o.x == c.x)
        shift = std::max(shift, labelShift(o));
    r.col -= shift;
    int next = nextColumnRight(c, r);
    if (next > 0) w = std::min(w, next - 1 - r.col);
  }
  continuationRows(c, r);
  if (rows_.size() > 1 && Cells(c.text) > w) {
    size_t n = TermWrapInto(out_, c.text, w, rows_.size(), wrapped_);
    for (size_t i = 0; i < n; ++i) put(rows_[i], r.col, wrapped_[i], w);
    return;
  }
  putCaption(r.row, r.col, c.text, w, prefix, right);
}

// The first character of an edit field's text shown: the text scrolls so
// that the caret stands inside the field.
size_t TermPainter::editScroll(const ControlState& c, int width) const {
  std::string_view text = c.text;
  size_t scroll = 0;
  size_t at = static_cast<size_t>(std::clamp(c.selEnd, 0, static_cast<int>(text.size())));
  while (scroll < at && Cells(text.substr(scroll, at - scroll)) > width - 1) ++scroll;
  return scroll;
}

int TermPainter::EditIndexAt(const ControlState& c, int col) {
  TermCell r = TermCellOf(*frame_, c);
  size_t i = editScroll(c, r.width);
  int x = r.col;
  while (i < c.text.size()) {
    int w = out_.CellsOf(
        static_cast<unsigned char>(c.text[i]));  // an umlaut may take two cells in ASCII
    if (col < x + w) break;
    x += w;
    ++i;
  }
  return static_cast<int>(i);
}

// An edit field, scrolled so that the caret stands inside it; the
// selection shown reversed while it has the focus.
void TermPainter::DrawEdit(ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  bool focus = active_ && dlg_->focusId() == c.id && c.id > 0;
  std::string_view text = c.text;
  int w = r.width;
  size_t scroll = std::min(editScroll(c, w), text.size());
  size_t at = static_cast<size_t>(std::clamp(c.selEnd, 0, static_cast<int>(text.size())));
  attron(A_UNDERLINE);
  mvhline(r.row, r.col, ' ', w);
  put(r.row, r.col, text.substr(scroll), w);
  attroff(A_UNDERLINE);
  auto colOf = [&](int index) {
    size_t i = static_cast<size_t>(std::max(index, static_cast<int>(scroll)));
    return Cells(text.substr(scroll, i - scroll));
  };
  if (!focus) return;
  if (c.selEnd > c.selStart) {
    attron(A_REVERSE);
    size_t from = static_cast<size_t>(std::max(c.selStart, static_cast<int>(scroll)));
    int s = colOf(c.selStart);
    if (s < w && from < text.size() && from < static_cast<size_t>(c.selEnd))
      put(r.row, r.col + s, text.substr(from, static_cast<size_t>(c.selEnd) - from), w - s);
    attroff(A_REVERSE);
  }
  caret_.row = r.row;
  caret_.col = r.col + std::min(colOf(static_cast<int>(at)), w - 1);
}

// A push button: its caption in brackets, centred, the access letter
// underlined; reversed with the focus, bold as the default button.
void TermPainter::DrawButton(ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  bool focus = active_ && dlg_->focusId() == c.id && c.id > 0;
  int pos = TermStripAmp(c.text, caption_);
  std::string_view t = caption_;
  int w = std::min(Cells(t) + 2, r.width);
  int col = r.col + (r.width - w) / 2;
  if (focus) attron(A_REVERSE);
  if (c.isDefault) attron(A_BOLD);
  // "[caption]", cut to the button's width.
  put(r.row, col, "[", w);
  put(r.row, col + 1, t, w - 1);
  if (Cells(t) + 1 < w) put(r.row, col + 1 + Cells(t), "]", 1);
  if (pos >= 0 && Cells(t.substr(0, static_cast<size_t>(pos) + 1)) + 1 < w) {
    std::string_view letter = t.substr(static_cast<size_t>(pos), 1);
    attron(A_UNDERLINE);
    put(r.row, col + 1 + Cells(t.substr(0, static_cast<size_t>(pos))), letter, Cells(letter));
    attroff(A_UNDERLINE);
  }
  attroff(A_REVERSE | A_BOLD);
}

void TermPainter::drawScrollBar(const TermScrollBar& b) {
  if (!b.shown) return;
  mvaddstr(b.top, b.col, bar_.up.c_str());
  for (int i = 0; i + 2 < b.rows; ++i) {
    bool thumb = i >= b.thumbTop && i < b.thumbTop + b.thumbRows;
    mvaddstr(b.top + 1 + i, b.col, (thumb ? bar_.thumb : bar_.track).c_str());
  }
  mvaddstr(b.top + b.rows - 1, b.col, bar_.down.c_str());
}

// A list box: a page of entries from the first one shown, the selected
// row highlighted across the list's width, a line at either edge (at the
// left where the list stands at the dialog's left) and the scroll bar
// when there are more entries than rows.
void TermPainter::DrawListBox(ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  bool focus = active_ && dlg_->focusId() == c.id && c.id > 0;
  int n = static_cast<int>(c.items.size());
  int top = shownTop(c, r.height, n);
  TermScrollBar bar = TermScrollBarOf(c, r);
  int w = bar.shown ? r.width - 1 : r.width;
  for (int i = 0; i < r.height; ++i) {
    int idx = top + i;
    attr_t a = idx < n ? rowAttr(c, idx, focus) : A_NORMAL;
    attron(a);
    mvhline(r.row + i, r.col, ' ', w);
    if (idx < n) put(r.row + i, r.col, c.items[static_cast<size_t>(idx)], w);
    attroff(a);
  }
  drawScrollBar(bar);
  if (leftBorderFree(*frame_, r)) mvvline(r.row, r.col - 1, ACS_VLINE, r.height);
  mvvline(r.row, r.col + r.width, ACS_VLINE, r.height);
  if (focus) {
    caret_.row = c.curSel >= top && c.curSel < top + r.height ? r.row + c.curSel - top : r.row;
    caret_.col = r.col;
  }
}

// A list view in report view: the column headings on the first row, then
// a page of rows, each column cut to its width (8 pixels a cell), the
// selected row highlighted across the list's width, and the scroll bar
// beside the rows when there are more than a page.
void TermPainter::DrawListView(ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  bool focus = active_ && dlg_->focusId() == c.id && c.id > 0;
  int body = r.height - 1;
  int n = static_cast<int>(c.rows.size());
  int top = shownTop(c, body, n);
  TermScrollBar bar = TermScrollBarOf(c, r);
  int right = r.col + (bar.shown ? r.width - 1 : r.width);  // the first column past the rows
  auto widthOf = [&](size_t k) { return std::max(3, c.columns[k].width / 8); };
  int col = r.col;
  size_t shown = 0;  // the columns that have a heading
  attron(A_BOLD | A_UNDERLINE);
  mvhline(r.row, r.col, ' ', r.width);
  for (; shown < c.columns.size() && col < r.col + r.width; ++shown) {
    put(r.row, col, c.columns[shown].text, std::min(widthOf(shown), r.col + r.width - col));
    col += widthOf(shown) + 1;
  }
  attroff(A_BOLD | A_UNDERLINE);
  for (int i = 0; i < body; ++i) {
    int idx = top + i;
    attr_t a = idx < n ? rowAttr(c, idx, focus) : A_NORMAL;
    attron(a);
    mvhline(r.row + 1 + i, r.col, ' ', right - r.col);
    if (idx < n) {
      col = r.col;
      const auto& row = c.rows[static_cast<size_t>(idx)];
      for (size_t k = 0; k < row.size() && k < shown && col < right; ++k) {
        put(r.row + 1 + i, col, row[k], std::min(widthOf(k), right - col));
        col += widthOf(k) + 1;
      }
    }
    attroff(a);
  }
  drawScrollBar(bar);
  if (focus) {
    caret_.row = r.row + 1 + (c.curSel >= top && c.curSel < top + body ? c.curSel - top : 0);
    caret_.col = r.col;
  }
}

// The logo bitmap and the icon, as text.
void TermPainter::DrawPicture(ControlState& c) {
  TermCell r = TermCellOf(*frame_, c);
  if (c.cls == CtlClass::Bitmap) {
    attron(A_BOLD | A_REVERSE);
    put(r.row, r.col + std::max(0, (r.width - 7) / 2), " ZOLMA ", r.width);
    attroff(A_BOLD | A_REVERSE);
  } else {
    attron(A_BOLD);
    put(r.row, r.col, "[Z]", r.width);
    attroff(A_BOLD);
  }
}

// One control at its cells by its kind's drawing, dimmed while disabled.
void TermPainter::drawControl(ControlState& c) {
  if (!c.visible) return;
  if (!c.enabled) attron(A_DIM);
  ControlKindOf(c.cls).Draw(*this, c);
  attroff(A_DIM);
}

// The message shown in place of dialogs that do not fit, spread over the
// rows at word ends (the sizes stay whole) and centred; rows the terminal
// lacks are left out. Its last sentence starts a row of its own: Ctrl+C,
// the one key that still acts, ends the program.
void TermPainter::drawTooSmall(const TermFrame& f) {
  static const std::string kBitte = Utf8ToCp1252("vergrößern.");
  char need[32], have[32];
  std::snprintf(need, sizeof need, "%d x %d", f.needCols, f.needRows);
  std::snprintf(have, sizeof have, "%d x %d", COLS, LINES);
  const std::string_view kNewRow;  // starts a row of its own
  const std::string_view words[] = {
      "Das",    "Terminal",   "ist",     "zu",   "klein:",   need,    "Zeichen",
      "werden", "gebraucht,", have,      "sind", "da.",      "Bitte", kBitte,
      kNewRow,  "Strg+C",     "beendet", "das",  "Programm."};
  // Twice over the words: the rows are counted, then drawn centred.
  int count = 0;
  for (int pass = 0; pass < 2; ++pass) {
    int top = std::max(0, (LINES - count) / 2), n = 0;
    auto endRow = [&] {
      if (pass == 1 && top + n < LINES) {
        int w = std::min(Cells(word_), COLS);
        put(top + n, (COLS - w) / 2, word_, w);
      }
      ++n;
    };
    bool fresh = false, open = false;
    for (std::string_view w : words) {
      if (w.empty()) {
        fresh = true;
      } else if (!fresh && open && Cells(word_) + 1 + Cells(w) <= COLS) {
        word_ += ' ';
        word_ += w;
      } else {
        if (open) endRow();
        word_.assign(w);
        open = true;
        fresh = false;
      }
    }
    if (open) endRow();
    count = n;
  }
}

// A message box: its lines in a box centred over the screen, the OK
// button below them.
void TermPainter::drawPopup(const TermPopup& popup) {
  std::string_view text = popupText(popup.text);
  int w = Cells(popup.caption) + 4, lines = 0;
  for (size_t at = 0; at <= text.size(); ++lines) w = std::max(w, Cells(lineAt(text, at, at)) + 4);
  w = std::min(std::max(w, 12), COLS - 2);
  int h = lines + 2;
  int top = std::max(0, (LINES - 1 - (h + 2)) / 2), left = std::max(0, (COLS - (w + 2)) / 2);
  box(top, left, h, w, popup.caption);
  int row = top + 1;
  for (size_t at = 0; at <= text.size(); ++row) put(row, left + 2, lineAt(text, at, at), w - 2);
  attron(A_REVERSE);
  put(top + h, left + 1 + (w - 6) / 2, "[ OK ]", 6);
  attroff(A_REVERSE);
}

TermCaret TermPainter::DrawScreen(const std::vector<CDialog*>& stack, const TermPopup* popup,
                                  std::string_view status) {
  erase();
  caret_ = TermCaret{};
  layout_.Update(stack, LINES, COLS);
  if (!layout_.Fits()) {
    drawTooSmall(layout_.TooSmall());
    return caret_;
  }
  for (size_t i = 0; i < stack.size(); ++i) {
    dlg_ = stack[i];
    frame_ = &layout_.FrameOf(*dlg_);
    active_ = i + 1 == stack.size() && !popup;
    const TermFrame& f = *frame_;
    box(f.top, f.left, f.rows, f.cols, dlg_->title());
    // Labels first, so that a long label never covers a field or a button.
    for (auto& c : dlg_->controls())
      if (c.cls == CtlClass::Static) drawControl(c);
    for (auto& c : dlg_->controls())
      if (c.cls != CtlClass::Static) drawControl(c);
  }
  dlg_ = nullptr;
  if (popup) {
    drawPopup(*popup);
    caret_ = TermCaret{};
  }
  DrawStatus(status);
  return caret_;
}

ControlState* TermPainter::Hit(CDialog& d, int row, int col, int& at) {
  dlg_ = &d;
  frame_ = &layout_.FrameOf(d);
  at = -1;
  ControlState* c = TermHit(d, *frame_, row, col);
  if (c) at = ControlKindOf(c->cls).At(*this, *c, row - TermCellOf(*frame_, *c).row, col);
  dlg_ = nullptr;
  return c;
}

void TermPainter::DrawStatus(std::string_view text) {
  attron(A_REVERSE);
  mvhline(LINES - 1, 0, ' ', COLS);
  put(LINES - 1, 0, text, COLS);
  attroff(A_REVERSE);
}

void TermPainter::DrawMenu(CDialog& d, const std::vector<CMenu::Item>& items, int sel) {
  const TermFrame& f = layout_.FrameOf(d);
  int w = 8;
  for (const auto& it : items) w = std::max(w, Cells(it.text) + 2);
  int top = f.top + 1, left = f.left + 1;
  box(top, left, static_cast<int>(items.size()), w, "");
  for (size_t i = 0; i < items.size(); ++i) {
    if (static_cast<int>(i) == sel) attron(A_REVERSE);
    mvhline(top + 1 + static_cast<int>(i), left + 1, ' ', w);
    TermStripAmp(items[i].text, caption_);
    put(top + 1 + static_cast<int>(i), left + 2, caption_, w - 1);
    attroff(A_REVERSE);
  }
  static const std::string kKeys =
      Utf8ToCp1252(" Pfeile=wählen  Enter=ausführen  F10/Esc Esc=zurück");
  DrawStatus(kKeys);
}

void TermPainter::Show(const TermCaret& caret) {
  // Back from a stop: the terminal shows the shell's screen; everything is
  // sent anew, the cursor's state included.
  if (termsig::TakeResumed()) {
    clearok(curscr, TRUE);
    curs_set(1);
  }
  if (caret.row >= 0) {
    curs_set(1);
    move(caret.row, caret.col);
  } else {
    curs_set(0);
  }
  refresh();
}

// termlayout.cpp - the places of the dialogs on the terminal, kept by the
// host (see termlayout.h).
#include "platform/ui/termlayout.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/afxctl.h"
#include "platform/ui/termtext.h"

namespace {

constexpr int kPad = 1;  // blank columns inside the border at either side
constexpr int kMaxVUnit = 10;

// The middle of a control's first text line (a line is at most
// kLineUnits high), in dialog units from the dialog's top.
constexpr int kLineUnits = 14;
int anchorOf(const ControlState& c) { return c.y + std::min(c.cy, kLineUnits) / 2; }

// Controls whose anchors lie at most kSameLine units apart stand on one
// line of the template; a line at most kNextLine units below the one
// before it (the next line of a text, 10 units in the templates) takes the
// row right below that one's row.
constexpr int kSameLine = 5;
constexpr int kNextLine = 10;

int scaledRow(int units, int vunit) { return (2 * units + vunit) / (2 * vunit); }

// The rows inside the border: the template's height, or as many as its
// lines need.
int frameRows(int cy, int vunit, const std::vector<TermLine>& lines) {
  int rows = (cy + vunit - 1) / vunit;
  if (!lines.empty()) rows = std::max(rows, lines.back().row + 1);
  return rows;
}

// The row of the template line a control stands on.
int rowOf(const TermFrame& f, const ControlState& c) {
  int a = anchorOf(c);
  auto it = std::upper_bound(f.lines.begin(), f.lines.end(), a,
                             [](int x, const TermLine& l) { return x < l.anchor; });
  return it == f.lines.begin() ? scaledRow(a, f.vunit) : std::prev(it)->row;
}

}  // namespace

// The one rule for every terminal size: each line of the template gets a
// row of its own, in the template's order; a line close below the one
// before it follows that row directly, any other line takes the row its
// distance from the top scales to, or the next free one. Hidden controls
// count too, so that showing one never moves the others.
void TermLayout::layoutLines(CDialog& dlg, int vunit, std::vector<TermLine>& lines) {
  anchors_.clear();
  for (const auto& c : dlg.controls()) anchors_.push_back(anchorOf(c));
  std::sort(anchors_.begin(), anchors_.end());
  lines.clear();
  for (int a : anchors_) {
    if (!lines.empty() && a - lines.back().anchor <= kSameLine) continue;
    int row = scaledRow(a, vunit);
    if (!lines.empty()) {
      int after = lines.back().row + 1;
      row = a - lines.back().anchor <= kNextLine ? after : std::max(row, after);
    }
    lines.push_back(TermLine{a, row});
  }
}

void TermLayout::place(CDialog& dlg, TermFrame& f) {
  const DlgTemplate* t = dlg.dlgTemplate();
  int cx = t ? t->cx : 40, cy = t ? t->cy : 20;
  f.cols = (cx + 3) / 4 + 2 * kPad;
  int avail = lines_ - 3;  // border and the status line
  for (f.vunit = 8;; ++f.vunit) {
    layoutLines(dlg, f.vunit, f.lines);
    f.rows = frameRows(cy, f.vunit, f.lines);
    if (f.rows <= avail || f.vunit == kMaxVUnit) break;
  }
  f.needCols = f.cols + 2;
  f.fits = f.rows + 3 <= lines_ && f.cols + 2 <= cols_;
  // The size to ask for, only where the message asking for it shows: the
  // rows at the densest layout.
  f.needRows = 0;
  if (!f.fits) {
    int rows = f.rows;
    if (f.vunit != kMaxVUnit) {
      layoutLines(dlg, kMaxVUnit, densest_);
      rows = frameRows(cy, kMaxVUnit, densest_);
    }
    f.needRows = rows + 3;
  }
  f.top = std::max(0, (lines_ - 1 - (f.rows + 2)) / 2);
  f.left = std::max(0, (cols_ - (f.cols + 2)) / 2);
}

void TermLayout::Update(const std::vector<CDialog*>& stack, int lines, int cols) {
  if (valid_ && lines == lines_ && cols == cols_ && stack == stack_) return;
  valid_ = false;
  lines_ = lines;
  cols_ = cols;
  stack_ = stack;
  if (frames_.size() < stack.size()) frames_.resize(stack.size());
  tooSmall_ = -1;
  for (size_t i = 0; i < stack.size(); ++i) {
    place(*stack[i], frames_[i]);
    if (!frames_[i].fits && tooSmall_ < 0) tooSmall_ = static_cast<int>(i);
  }
  valid_ = true;
}

const TermFrame& TermLayout::FrameOf(const CDialog& dlg) const {
  for (size_t i = 0; i < stack_.size(); ++i)
    if (stack_[i] == &dlg) return frames_[i];
  // Not placed: a dialog outside the stack is drawn nowhere.
  static const TermFrame kNowhere;
  return kNowhere;
}

int TermInnerLeft(const TermFrame& f) { return f.left + 1 + kPad; }
int TermInnerRight(const TermFrame& f) { return f.left + f.cols - kPad; }

TermCell TermCellOf(const TermFrame& f, const ControlState& c) {
  TermCell r;
  r.col = TermInnerLeft(f) + c.x / 4;
  r.width = std::max(1, (c.cx + 2) / 4);
  r.row = std::min(f.top + 1 + rowOf(f, c), f.top + f.rows);
  r.height = 1;
  if (ControlKindOf(c.cls).tall)
    r.height = std::min(std::max(2, c.cy / f.vunit), f.top + f.rows + 1 - r.row);
  r.width = std::max(1, std::min(r.width, TermInnerRight(f) + 1 - r.col));
  return r;
}

TermScrollBar TermScrollBarOf(const ControlState& c, const TermCell& r) {
  TermScrollBar b;
  int heading = ControlKindOf(c.cls).headingRows;
  int page = r.height - heading;
  int n = ListEntryCount(c);
  if (n <= page || page < 2 || r.width < 2) return b;
  b.shown = true;
  b.col = r.col + r.width - 1;
  b.top = r.row + heading;
  b.rows = page;
  TermThumb t = TermScrollThumb(n, page, c.topIndex, page - 2);
  b.thumbTop = t.top;
  b.thumbRows = t.rows;
  return b;
}

ControlState* TermHit(CDialog& d, const TermFrame& f, int row, int col) {
  auto& cs = d.controls();
  for (auto it = cs.rbegin(); it != cs.rend(); ++it) {
    if (!it->visible || it->id <= 0) continue;
    TermCell r = TermCellOf(f, *it);
    if (row >= r.row && row < r.row + r.height && col >= r.col && col < r.col + r.width)
      return &*it;
  }
  return nullptr;
}

// termlayout.h - where the dialogs of the modal stack stand on the terminal.
//
// Dialogs are placed from dialog units onto character cells: 4 units a
// column, with one blank column inside the border at either side; every
// control stands on the row of its template line (the middle of its first
// text line, so labels share their fields' rows), 8 units a row or up to
// 10 when the terminal is too short for 8. The host keeps one TermLayout:
// it places the stack when a dialog opens or closes, the terminal changes
// its size or the host is told that the dialogs changed, and keeps the
// places in storage of its own, so that drawing a frame or hit-testing a
// click computes no layout and allocates nothing.
//
// This module also owns the geometry that drawing and clicks share: a
// control's cells and a list's scroll bar.
#ifndef ZOLMA_PLATFORM_UI_TERMLAYOUT_H
#define ZOLMA_PLATFORM_UI_TERMLAYOUT_H

#include <vector>

#include "platform/ui/afxwin.h"

// One line of a dialog's template: the anchor of its first control (dialog
// units from the top), and its row.
struct TermLine {
  int anchor, row;
};

// A dialog placed on the screen.
struct TermFrame {
  int top = 0, left = 0;   // of the box, border included
  int rows = 0, cols = 0;  // inside the border
  int vunit = 8;           // dialog units a row
  bool fits = true;
  int needRows = 0, needCols = 0;  // the size to ask for where it does not fit
  std::vector<TermLine> lines;
};

// The cells of a control on the screen.
struct TermCell {
  int row, col, width, height;
};

// The vertical scroll bar of a list with more entries than its page
// shows: in the list's right column beside its entry rows, an arrow at
// either end and between them the track with the thumb (TermScrollThumb).
struct TermScrollBar {
  bool shown = false;
  int col = 0, top = 0, rows = 0;   // the bar's column and rows, arrows included
  int thumbTop = 0, thumbRows = 0;  // the thumb, in rows of the track
};

class TermLayout {
 public:
  // Places the dialogs of the stack on a screen of `lines` x `cols`
  // cells (the last line is the status line), unless the places kept are
  // for this stack and size and nothing was invalidated since.
  void Update(const std::vector<CDialog*>& stack, int lines, int cols);
  // The dialogs changed (a dialog opened or closed): the next Update
  // places them anew.
  void Invalidate() { valid_ = false; }
  // The place of a dialog of the stack last updated.
  const TermFrame& FrameOf(const CDialog& dlg) const;
  // True when every dialog of the stack fits; else TooSmall() is the
  // place of the first that does not.
  bool Fits() const { return tooSmall_ < 0; }
  const TermFrame& TooSmall() const { return frames_[static_cast<size_t>(tooSmall_)]; }

 private:
  void place(CDialog& dlg, TermFrame& f);
  void layoutLines(CDialog& dlg, int vunit, std::vector<TermLine>& lines);

  bool valid_ = false;
  int lines_ = 0, cols_ = 0;
  std::vector<CDialog*> stack_;
  std::vector<TermFrame> frames_;  // one a dialog of stack_
  int tooSmall_ = -1;
  // Scratch storage of the placing, kept between updates.
  std::vector<int> anchors_;
  std::vector<TermLine> densest_;
};

// The first and the last column inside a frame's padding.
int TermInnerLeft(const TermFrame& f);
int TermInnerRight(const TermFrame& f);
// A control's cells: its line's row, columns from x / 4; lists reach down
// over the rows their height covers.
TermCell TermCellOf(const TermFrame& f, const ControlState& c);
// The scroll bar of a list as it stands (its first entry and page as last
// drawn).
TermScrollBar TermScrollBarOf(const ControlState& c, const TermCell& r);
// The visible control with an id under a screen cell, the topmost first;
// null for none.
ControlState* TermHit(CDialog& d, const TermFrame& f, int row, int col);

#endif  // ZOLMA_PLATFORM_UI_TERMLAYOUT_H

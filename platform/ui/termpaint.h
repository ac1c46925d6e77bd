// termpaint.h - the painter of the terminal front end: dialogs, message
// boxes, the system menu and the status line drawn with ncurses.
//
// Dialogs are drawn as boxes at the places the host's layout keeps
// (termlayout.h), each control through its kind's drawing operation
// (afxctl.h), access keys underlined; a message box is a pop-up over the
// dialogs. Texts go out in the terminal's character set (termtext.h). A
// terminal too small for the dialogs shows a message instead of a garbled
// screen. The painter keeps its working storage between frames, so that a
// frame allocates nothing once the storage has grown to the texts shown.
#ifndef ZOLMA_PLATFORM_UI_TERMPAINT_H
#define ZOLMA_PLATFORM_UI_TERMPAINT_H

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/afxctl.h"
#include "platform/ui/termlayout.h"
#include "platform/ui/termtext.h"

// A message box: its text (lines split at '\n') and caption, code page 1252.
struct TermPopup {
  std::string text, caption;
};

// Where the terminal's cursor goes: the focused control's caret.
struct TermCaret {
  int row = -1, col = -1;
};

class TermPainter final : public ControlView {
 public:
  TermPainter(const TermOutput& out, const TermScrollGlyphs& bar, TermLayout& layout)
      : out_(out), bar_(bar), layout_(layout) {}

  // Draws the dialogs of the stack, the innermost last, a message box over
  // them and the status line (where the dialogs fit); returns where the
  // caret stands (row -1: nowhere). Nothing is sent to the terminal yet.
  TermCaret DrawScreen(const std::vector<CDialog*>& stack, const TermPopup* popup,
                       std::string_view status);
  void DrawStatus(std::string_view text);
  // The control of a dialog under a screen cell (the dialog as last
  // drawn), and where in it the cell lies as the control's click takes it
  // (an edit field's character, a list's entry; -1 for none); null for no
  // control.
  ControlState* Hit(CDialog& d, int row, int col, int& at);
  // The system menu of a dialog below its top left corner, the entry
  // `sel` reversed; texts in code page 1252.
  void DrawMenu(CDialog& d, const std::vector<CMenu::Item>& items, int sel);
  // Shows the cursor at the caret, or hides it, and sends the screen.
  static void Show(const TermCaret& caret);
  int Cells(std::string_view text) const { return out_.Cells(text); }

  // ControlView: each kind of control, drawn at its cells in the dialog
  // being drawn.
  void DrawLabel(ControlState& c) override;
  void DrawEdit(ControlState& c) override;
  void DrawButton(ControlState& c) override;
  void DrawListBox(ControlState& c) override;
  void DrawListView(ControlState& c) override;
  void DrawPicture(ControlState& c) override;
  int EditIndexAt(const ControlState& c, int col) override;

 private:
  void put(int row, int col, std::string_view text, int width);
  void putCaption(int row, int col, std::string_view caption, int width, bool prefix,
                  bool rightAlign);
  void box(int top, int left, int rows, int cols, std::string_view title);
  int labelShift(const ControlState& c);
  int nextColumnRight(const ControlState& label, const TermCell& at);
  void continuationRows(const ControlState& c, const TermCell& at);
  size_t editScroll(const ControlState& c, int width) const;
  void drawScrollBar(const TermScrollBar& b);
  void drawControl(ControlState& c);
  void drawPopup(const TermPopup& popup);
  void drawTooSmall(const TermFrame& f);

  const TermOutput& out_;
  const TermScrollGlyphs& bar_;
  TermLayout& layout_;
  // The dialog being drawn: its place, whether it is the active one, and
  // where its focused control puts the caret.
  CDialog* dlg_ = nullptr;
  const TermFrame* frame_ = nullptr;
  bool active_ = false;
  TermCaret caret_;
  // Working storage kept between frames.
  std::string line_;     // a text converted for the screen
  std::string caption_;  // a caption without its '&' marks
  std::string word_;     // a word of the too-small message
  std::vector<int> rows_;
  std::vector<std::string> wrapped_;
};

// A caption without its '&' marks, into `out`; the position of the access
// letter in it, -1 for none.
int TermStripAmp(std::string_view caption, std::string& out);

#endif  // ZOLMA_PLATFORM_UI_TERMPAINT_H

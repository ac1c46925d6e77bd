// afxctl.h - what each kind of control does with the input it gets, and
// how a front end draws and hit-tests it.
//
// The dialog (afxwin.cpp) keeps what belongs to the dialog as a whole: the
// Tab order, the default button, Esc, the access keys, and the arrows that
// move through the dialog outside a list. A key, a typed character or a
// mouse click meant for one control goes to that control's behaviour here
// first: an edit field moves its caret and edits its text, a list moves its
// selection, a button presses itself. A behaviour that does not take a key
// says so, and the dialog acts on it instead.
//
// The same table tells a front end how to draw a kind of control (the
// operation of its ControlView) and where in it a click landed, so that no
// front end keeps its own list of kinds.
//
// This module also owns the rules of list entries that the dialog's list
// wrappers share with the keys: their order, their page and scrolling one
// into view.
#ifndef ZOLMA_PLATFORM_UI_AFXCTL_H
#define ZOLMA_PLATFORM_UI_AFXCTL_H

#include <string>

#include "platform/ui/afxwin.h"

// What a front end implements to show controls: one drawing operation per
// look, and the edit field's caret position under a screen column. The
// table below picks the operation for each kind of control.
class ControlView {
 public:
  virtual void DrawLabel(ControlState& c) = 0;
  virtual void DrawEdit(ControlState& c) = 0;
  virtual void DrawButton(ControlState& c) = 0;
  virtual void DrawListBox(ControlState& c) = 0;
  virtual void DrawListView(ControlState& c) = 0;
  virtual void DrawPicture(ControlState& c) = 0;
  // The character of an edit field's text before which a click at screen
  // column `col` puts the caret.
  virtual int EditIndexAt(const ControlState& c, int col) = 0;

 protected:
  ~ControlView() = default;
};

// The behaviour of one kind of control, as a table of its operations.
struct ControlKind {
  // A key for the control with the focus; false when the control leaves
  // it to the dialog.
  bool (*Key)(CDialog& dlg, ControlState& c, int vk);
  // A character typed into the control with the focus (code page 1252).
  void (*Char)(CDialog& dlg, ControlState& c, unsigned char ch);
  // A mouse click on the control, which already has the focus when it
  // takes one. `at` is where in the control the click landed, when the
  // host knows it: the character of an edit field's text before which the
  // caret goes, the entry of a list; -1 otherwise.
  void (*Click)(CDialog& dlg, ControlState& c, int at);
  // Draws the control through the front end's view.
  void (*Draw)(ControlView& view, ControlState& c);
  // Where a click `row` rows below the control's top and at screen column
  // `col` landed, as Click takes it (-1: nowhere in particular).
  int (*At)(ControlView& view, const ControlState& c, int row, int col);
  // Rows above a list's entries (a list view's headings); a list reaches
  // down over the rows of its height, other controls take one row.
  int headingRows;
  bool tall;
  // Takes the focus on Tab (fields, lists and buttons; not labels and
  // pictures).
  bool tabStop;
};

// The table entry of a kind of control (labels and pictures take no input).
const ControlKind& ControlKindOf(CtlClass cls);

// Selects an entry of a list, scrolls it into view and tells a list box's
// handler when the selection changed.
void ListSelect(CDialog& dlg, ControlState& list, int index);

// Compares two list entries as the sorted lists order them: letters
// without regard to case, the accented letters of the code page with their
// base letter (ä with a, ß as s); ties broken by the letters' case.
int ListCompare(const std::string& a, const std::string& b);

// The entries a page of the list shows: as the host last drew it, else
// from the template's height.
int ListPage(const ControlState& c);

// Scrolls the list so that entry i is in view, the page filled as far as
// the entries reach.
void ListShowEntry(ControlState& c, int i);

#endif  // ZOLMA_PLATFORM_UI_AFXCTL_H

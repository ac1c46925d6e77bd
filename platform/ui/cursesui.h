// cursesui.h - the terminal front end: a UiHost drawn with ncurses.
//
// Dialogs are drawn as boxes (termpaint.h, at the places of termlayout.h),
// access keys underlined; message boxes are modal pop-ups over their
// owner. Texts go out in the locale's character set and typed characters
// come back from it (termtext.h). Keys a terminal cannot send plainly have
// stand-ins, named in the status line from the same table of keys that
// the loop acts on: F2 is Ctrl+Enter, F3 holds Shift for the next key or
// click, F10 opens the system menu; Esc followed by a key is Alt+key
// (termkeys.h). Mouse clicks are used where the terminal reports them. A
// terminal too small for the dialog shows a message instead of a garbled
// screen. Ctrl+C ends the program at every prompt (UiInterrupt,
// uihost.h), and so do the signals that end a program; Ctrl+Z stops it
// with the terminal given back, and the screen comes back whole when it is
// continued; a fatal signal gives the terminal back before the program
// dies (termsig.h). Lists longer than their rows show a scroll bar. After
// an event that printed, the status line says where the document went,
// until the next key; while the print service keeps the program waiting,
// it says so.
//
// Memory that runs out in the modal loop, drawing included, ends only the
// event or frame it happened in: the host tells the application
// (CWinApp::OnAllocFailure, which shows its message over the dialog), and
// the dialog stays and is drawn whole again.
#ifndef ZOLMA_PLATFORM_UI_CURSESUI_H
#define ZOLMA_PLATFORM_UI_CURSESUI_H

#include <memory>
#include <string>

#include <string_view>

#include "platform/ui/termkeys.h"
#include "platform/ui/termlayout.h"
#include "platform/ui/termtext.h"
#include "platform/ui/uihost.h"

class TermPainter;
struct TermPopup;
struct TermHints;

class CursesHost : public UiHost {
 public:
  // Takes over the terminal in the locale's character set. A locale, a
  // character-set conversion or a terminal type that cannot be set up (one
  // without cursor addressing included), or a standard input or output
  // that is no terminal, is a UiError whose text, in German, names it
  // (std::bad_alloc when memory ran out, also where the library only
  // tells by errno: a locale that cannot be loaded, a screen that cannot
  // be made); the terminal is then left as it was.
  CursesHost();
  ~CursesHost() override;
  CursesHost(const CursesHost&) = delete;
  CursesHost& operator=(const CursesHost&) = delete;

  void RunModalLoop(CDialog& dlg) override;
  int MessageBox(CWnd* owner, const std::string& text, const std::string& caption,
                 UINT type) override;

  // Where a note for the status line comes from after each event: a
  // function that gives a note once (true) or nothing (false). The program
  // sets the printing layer's note on a finished document here.
  using NoteSource = bool (*)(std::string& note);
  void setNoteSource(NoteSource source) { noteSource_ = source; }

  // Shows a note on the status line at once, while the program waits for
  // something outside it (the print service); false when the program is
  // being ended and the wait should stop.
  bool WaitNote(const std::string& note);
  // SIGINT, SIGTERM, SIGHUP and SIGQUIT end the dialogs as Ctrl+C does
  // (UiInterrupt) and leave the terminal restored; a terminal that was
  // closed is not written to. The signal that did so, 0 for none: the
  // program then ends by it, with its default action.
  static int EndingSignal();
  // Gives the terminal back as the program found it, with
  // async-signal-safe calls only: for an end that bypasses the host's
  // destructor (the support runtime's own ends, see utend.h). Does
  // nothing once the host is gone.
  static void GiveBackTerminal();

 private:
  // Counts failed reads in a row; after kLostInputReads the input is
  // taken as gone.
  bool inputLost();
  // Takes the note of the note source, if any.
  void takeNote();
  // One frame and one event of the modal loop.
  void step(CDialog& dlg);
  void systemMenu(CDialog& d);
  // Draws the screen (with a message box over it) and sends it.
  void draw(const TermPopup* popup, unsigned mods);
  std::string_view statusLine(const TermPopup* popup, unsigned mods);
  // True when the dialogs of the stack fit the terminal.
  bool dialogsShown();
  static constexpr int kLostInputReads = 50;
  UiHost* previous_ = nullptr;
  // The terminal: the curses screen, the locale's character set for the
  // screen and the keyboard, the key reader over the keyboard's decoder,
  // and the scroll bar's glyphs in that character set.
  void* screen_ = nullptr;  // the curses SCREEN
  std::unique_ptr<TermOutput> out_;
  std::unique_ptr<TermInput> in_;
  std::unique_ptr<TermKeyReader> keys_;
  TermScrollGlyphs bar_;
  // The places of the dialogs and the painter, with the storage a frame
  // draws in, kept from frame to frame.
  TermLayout layout_;
  std::unique_ptr<TermPainter> painter_;
  std::unique_ptr<TermHints> hints_;
  unsigned stickyMods_ = 0;
  int readErrors_ = 0;
  std::string note_;      // shown on the status line until the next key
  std::string noteLine_;  // the note as the status line shows it, for
  int noteCols_ = -1;     // a terminal this wide
  NoteSource noteSource_ = nullptr;
};

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
// Test hook: called after every frame the host has sent to the terminal
// (null: none). A test arms its fault injection at the first frame of the
// main dialog with it.
void CursesTestSetFrameHook(void (*hook)());
#endif

#endif  // ZOLMA_PLATFORM_UI_CURSESUI_H

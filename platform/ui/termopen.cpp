// termopen.cpp - the terminal taken over and given back (see termopen.h).
#include "platform/ui/termopen.h"

#include <curses.h>
#include <fcntl.h>
#include <locale.h>
#include <termcap.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/ui/procsig.h"
#include "platform/ui/termsig.h"
#include "platform/ui/uihost.h"

namespace {

// The start of every reason the front end gives for not starting; the
// program writes it after its name, as its other start-up reports.
const std::string kStartFailed = "Fehler bei der Initialisierung: ";

// The locale setting that decides the character set, as "NAME=value",
// in the order setlocale reads them; empty when none is set.
std::string localeSetting() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(name) + "=" + value;
  }
  return "";
}

// True when the locale the setting names is installed (newlocale finds
// it); a failure for want of memory is std::bad_alloc.
bool localeInstalled(const std::string& setting) {
  std::string name = setting.substr(setting.find('=') + 1);
  errno = 0;
  locale_t l = ::newlocale(LC_CTYPE_MASK, name.c_str(), nullptr);
  if (l) {
    ::freelocale(l);
    return true;
  }
  if (errno == ENOMEM) throw std::bad_alloc();
  return false;
}

// The character type of the locale the environment names; only it is
// taken from the environment (the screen's and the keyboard's character
// set), so messages and numbers stay as the program writes them. A locale
// that is not installed is what most terminal programs meet with a warning:
// the program goes on in the C locale (ASCII, umlauts spelled out) and says
// so on standard error, where the line stays after the screen is given
// back. setlocale fails the same way when memory runs out; that is told
// apart by looking the locale up once more, and is a failure like any
// other.
void setLocaleType() {
  errno = 0;
  if (std::setlocale(LC_CTYPE, "")) return;
  if (errno == ENOMEM) throw std::bad_alloc();
  std::string setting = localeSetting();
  if (!setting.empty() && localeInstalled(setting)) throw std::bad_alloc();
  std::fprintf(stderr,
               "zolma: Warnung: die Spracheinstellung %s ist auf diesem System nicht "
               "eingerichtet (\"locale -a\" nennt die eingerichteten); das Programm schreibt "
               "ASCII\n",
               setting.empty() ? "der Umgebung" : setting.c_str());
  std::setlocale(LC_CTYPE, "C");
}

// The terminal, as newterm sets it up. A terminal that cannot be set up
// is reported in the program's words, naming the terminal type (initscr
// would write the library's own line and end the program itself).
SCREEN* openTerminal() {
  // Keys come from a terminal, and the screen goes to one, never into a
  // file or a pipe.
  if (!::isatty(STDIN_FILENO))
    throw UiError(kStartFailed +
                  "kein Terminal an der Standardeingabe (das Programm liest seine Tasten von "
                  "einem Terminal)");
  if (!::isatty(STDOUT_FILENO))
    throw UiError(kStartFailed +
                  "kein Terminal an der Standardausgabe (das Programm zeichnet seinen "
                  "Bildschirm auf ein Terminal, nicht in eine Datei oder Pipe)");
  const char* term = std::getenv("TERM");
  if (!term || !*term)
    throw UiError(kStartFailed +
                  "kein Terminaltyp angegeben (die Umgebungsvariable TERM ist leer)");
  // A type that cannot place the cursor (dumb, a printing terminal)
  // cannot show the dialogs: refused as an unknown type is, before the
  // terminal is touched.
  if (tgetent(nullptr, term) == 1) {
    char cm[] = "cm";  // "cup" of terminfo
    if (!tgetstr(cm, nullptr))
      throw UiError(kStartFailed + "der Terminaltyp \"" + term +
                    "\" (TERM) kann keinen Bildschirm steuern: ihm fehlt die "
                    "Cursor-Adressierung (\"cup\" in der terminfo-Beschreibung)");
  }
  errno = 0;
  if (SCREEN* sp = newterm(nullptr, stdout, stdin)) return sp;
  // The library found no memory for the screen.
  if (errno == ENOMEM) throw std::bad_alloc();
  // Why: the terminal description looked up once more (1 found, 0 no
  // such type, -1 no database).
  int err = tgetent(nullptr, term);
  std::string type = std::string("\"") + term + "\"";
  if (err == 0)
    throw UiError(kStartFailed + "unbekannter Terminaltyp " + type +
                  " (TERM): keine Beschreibung in der terminfo-Datenbank, oder der Typ kann "
                  "keinen Bildschirm steuern");
  if (err == -1)
    throw UiError(kStartFailed + "die terminfo-Datenbank ist nicht zu finden (Terminaltyp " + type +
                  ")");
  throw UiError(kStartFailed + "das Terminal (Terminaltyp " + type +
                ") laesst sich nicht einrichten (newterm)");
}

// A string capability of the terminal's description; empty when it has none.
std::string capability(const char* name) {
  const char* s = tigetstr(name);
  return s && s != reinterpret_cast<const char*>(-1) ? s : "";
}

// The strings that switch mouse reporting on (true) or off, as the curses
// library sends them: the description's own ("XM"), else the xterm form
// where the terminal reports clicks at all.
std::string mouseReporting(bool on) {
  std::string xm = capability("XM");
  if (!xm.empty()) {
    const char* s = tiparm(xm.c_str(), on ? 1 : 0);
    return s ? s : "";
  }
  if (capability("kmous").empty()) return "";
  return on ? "\033[?1000h" : "\033[?1000l";
}

// Hands the screen's leave and enter strings to the stop and crash
// handlers: mouse reporting off, attributes off, the cursor shown, the
// keypad off and the normal screen; and back.
void prepareSignalStrings() {
  termsig::SetScreenStrings(mouseReporting(false) + capability("sgr0") + capability("cnorm") +
                                capability("rmkx") + capability("rmcup"),
                            capability("smcup") + capability("smkx") + mouseReporting(true));
}

// The terminal taken over: raw keys, the keypad, the mouse.
void setUpScreen() {
  raw();  // Ctrl+C comes as a key (it ends the program through the dialogs)
  noecho();
  keypad(stdscr, TRUE);
  // Home and End as terminals send them whatever their terminfo entry
  // says (the VT220 and the xterm forms), so that the lists' keys work in
  // a terminal that names itself after another.
  define_key("\033[1~", KEY_HOME);
  define_key("\033[4~", KEY_END);
  define_key("\033[H", KEY_HOME);
  define_key("\033[F", KEY_END);
  define_key("\033OH", KEY_HOME);
  define_key("\033OF", KEY_END);
  set_escdelay(25);
  mousemask(BUTTON1_CLICKED | BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  mouseinterval(0);
}

}  // namespace

void TermSetLocale() { setLocaleType(); }

void* TermTakeOver() {
  // The handlers come first, so that the curses library keeps its own
  // (which would end or stop the program at once) out of their way.
  if (!procsig::Catch())
    throw UiError(kStartFailed +
                  "das Terminal laesst sich nicht einrichten (pipe: " + std::strerror(errno) + ")");
  if (!termsig::Catch()) {
    int err = errno;
    procsig::Release();
    throw UiError(kStartFailed + "das Terminal laesst sich nicht einrichten (" +
                  std::strerror(err) + ")");
  }
  SCREEN* screen = nullptr;
  try {
    screen = openTerminal();
    prepareSignalStrings();
    setUpScreen();
  } catch (...) {
    if (screen) {
      endwin();
      delscreen(screen);
    }
    termsig::Release();
    procsig::Release();
    throw;
  }
  return screen;
}

void TermGiveBack(void* screen) {
  // A terminal that was closed gets nothing more: the screen's last
  // words go nowhere.
  if (procsig::EndSignal() && procsig::TerminalGone()) {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  endwin();
  delscreen(static_cast<SCREEN*>(screen));
  termsig::Release();
  procsig::Release();
}

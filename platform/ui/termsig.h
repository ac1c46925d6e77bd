// termsig.h - the terminal under signals that stop or kill the program.
//
// The terminal host hands the terminal back to the shell, as it found it,
// whenever the program stops or dies by a signal:
//   - a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), in the
//     program's code or in a library's: the screen's leave string (mouse
//     reporting off, attributes off, cursor shown, keypad off, the normal
//     screen) and the terminal's modes as the program found them, then the
//     crash file is removed (procsig::RunCrashUnlink) and the signal is
//     raised again with its default action, so that the core file and the
//     exit status 128+n stay;
//   - SIGTSTP (Ctrl+Z, which the host reads as a key in raw mode and turns
//     into the signal, or the signal sent from outside): the same hand-back,
//     then the program stops; when it is continued (fg, SIGCONT) the
//     program's modes and the screen come back and the host draws the whole
//     screen anew (Resumed). SIGTTOU and SIGTTIN keep their default action:
//     a program continued in the background stops as soon as it touches
//     the terminal, until it is brought to the foreground.
// Only the process that took the terminal gives it back: a child it forks
// (the print work) dies or stops without touching the program's screen
// (the crash file is still removed).
// The handlers use async-signal-safe calls only (tcsetattr, write, unlink,
// sigaction, raise); everything they write is prepared in advance.
#ifndef ZOLMA_PLATFORM_UI_TERMSIG_H
#define ZOLMA_PLATFORM_UI_TERMSIG_H

#include <string>

namespace termsig {

// Keeps the modes of the terminal at standard input as the program found
// them and installs the handlers (before the screen library is set up, so
// that it keeps its own stop handler out of their way). False, with errno
// set, when the wake-up pipe cannot be made; nothing is installed then.
bool Catch();
// Puts the handlers back as Catch found them.
void Release();

// The strings that give the screen back (leave) and take it again (enter),
// once the screen is set up. A string longer than the handlers' storage
// is not kept: they then write none of it.
void SetScreenStrings(const std::string& leave, const std::string& enter);

// Gives the terminal back as the program found it (the leave string and
// the modes): async-signal-safe, for an end that leaves no time for more.
void GiveBack();

// Stops the program as Ctrl+Z does (the terminal given back first);
// returns once it is continued.
void Suspend();
// True once after the program was continued after a stop: the screen must
// be drawn whole. Empties the wake-up pipe.
bool TakeResumed();
// Readable once the program was continued, so that a wait for input ends
// and the screen is drawn anew; -1 outside Catch/Release.
int ResumeFd();

}  // namespace termsig

#endif  // ZOLMA_PLATFORM_UI_TERMSIG_H

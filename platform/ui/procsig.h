// procsig.h - the process's signal state shared by the terminal host and
// the print layer.
//
// The signals that end the program from outside (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) are noted, not acted on, by their handler: it keeps the first
// one and writes a byte into a wake-up pipe, so that any wait that polls
// WakeFd() beside its own descriptor ends at once. Whoever waits then
// unwinds, and the program ends by the noted signal (app/main.cpp).
//
// A file that must not outlive a crash (the file printer's temporary
// file) is named here in advance; the fatal-signal handler removes it with
// async-signal-safe calls only (RunCrashUnlink).
#ifndef ZOLMA_PLATFORM_UI_PROCSIG_H
#define ZOLMA_PLATFORM_UI_PROCSIG_H

namespace procsig {

// Installs the end-signal handlers (without SA_RESTART, so that a wait is
// cut short) and the wake-up pipe; a signal the program was started to
// ignore (nohup) stays ignored. False, with errno set, when the pipe
// cannot be made; nothing is installed then.
bool Catch();
// Puts the handlers back as Catch found them and closes the pipe.
void Release();

// The first end signal noted since Catch, 0 for none.
int EndSignal();
// Notes an end that did not come as a signal (a terminal that hung up
// counts as SIGHUP); the first note stays.
void NoteEndSignal(int sig);
// The read end of the wake-up pipe: readable once an end signal was
// noted; -1 outside Catch/Release.
int WakeFd();

// True when the program's terminal (standard input or output) has been
// hung up (closed): it answers nothing but EIO. A closed terminal ends the
// program as SIGHUP does, whether or not that signal reaches it.
bool TerminalGone();

// The file that the fatal-signal handler removes; copied into static
// storage (a path longer than the storage is not kept). nullptr clears.
void SetCrashUnlink(const char* path);
// Removes that file, if any: async-signal-safe.
void RunCrashUnlink();

}  // namespace procsig

#endif  // ZOLMA_PLATFORM_UI_PROCSIG_H

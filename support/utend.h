// utend.h - the support runtime's own abrupt ends, and the last words run
// before them.
//
// Where the runtime cannot go on (no valid trap frame for a raise, no
// memory for a message context or a list), it ends the process at once
// with its exit code, without unwinding: pending output is flushed, then
// the last words that the program set run (the terminal front end gives
// the terminal back there), then _Exit. The last words must use
// async-signal-safe calls only, since the process may be in any state.
#ifndef ZOLMA_SUPPORT_UTEND_H
#define ZOLMA_SUPPORT_UTEND_H

// Sets the function run before an abrupt end, told whether memory ran
// out; null: none (the default).
void UtSetLastWords(void (*lastWords)(bool noMemory));

// Ends the process with `code`: flush, last words, _Exit.
[[noreturn]] void UtEndProcess(int code, bool noMemory);

#endif  // ZOLMA_SUPPORT_UTEND_H

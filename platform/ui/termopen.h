// termopen.h - the terminal taken over by the front end and given back.
//
// Owns what the front end does with the terminal as a whole: the locale's
// character type (the screen's and the keyboard's character set), the
// checks and the set-up of the curses screen, the handlers of the end,
// stop and fatal signals installed before it (procsig.h, termsig.h) with
// the strings they write, and the way back. Every reason for not starting
// is a UiError whose text, in German, begins "Fehler bei der
// Initialisierung: "; memory that runs out, also where a library tells it
// only by errno (a locale that cannot be loaded, a screen that cannot be
// made), is std::bad_alloc. A failure leaves the terminal as it was.
#ifndef ZOLMA_PLATFORM_UI_TERMOPEN_H
#define ZOLMA_PLATFORM_UI_TERMOPEN_H

// Takes the character type of the locale the environment names; a locale
// that is not installed gives a warning on standard error, and the
// program goes on in the C locale (ASCII).
void TermSetLocale();

// Installs the signal handlers and takes the terminal over: raw keys, the
// keypad, the mouse. Returns the curses SCREEN.
void* TermTakeOver();

// Gives the terminal back (a terminal that was closed gets nothing more)
// and puts the signal handlers back.
void TermGiveBack(void* screen);

#endif  // ZOLMA_PLATFORM_UI_TERMOPEN_H

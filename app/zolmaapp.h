// zolmaapp.h - the application object.
//
// CZOLMAApp owns the whole life of the program: its InitInstance registers
// the logical names of the data files, loads the message texts, starts the
// distance engine, loads the station names, runs the main dialog and then
// undoes all of it in reverse order. It returns FALSE in every case.
//
// When a raise reaches its own trap frame (a failed start-up, or a raise
// during the dialog that no lower frame caught), it shows "Fehler bei der
// Initialisierung", keeps a report of the reason for standard error (see
// startbericht.h) and its ExitInstance gives 1; otherwise 0. The report is
// written by main once the terminal is shut down. An allocation failure
// during the start-up (std::bad_alloc, or a name the register cannot
// store) takes the same way, with the reason "nicht genug Speicher".
//
// The data files are read with a shared lock on their folder, which a
// zolmanet run that places a new set there holds exclusively: the start-up
// waits for it. A folder that holds the working folder of a zolmanet run
// killed before its set stood whole is read not at all: the start-up
// fails the same way, with the report of ZolmaHalbBericht.
//
// Once the main dialog exists, memory that runs out is no failed start-up:
// the dialog framework hands a failure during an event of the user to
// OnAllocFailure, which shows "Nicht genug Speicher" over the dialog that
// handled the event; the dialog stays and the user can try again. Only
// when even that message cannot be shown does the failure reach
// InitInstance, which then ends the program with exit code 1 and the
// report "nicht genug Speicher".
#ifndef ZOLMA_APP_ZOLMAAPP_H
#define ZOLMA_APP_ZOLMAAPP_H

#include <string>
#include <vector>

#include "platform/ui/afxwin.h"

// The reason of a failure for lack of memory: the line of the report for
// standard error, and the dialog's message box.
inline constexpr char kZolmaKeinSpeicher[] = "nicht genug Speicher";
inline constexpr char kZolmaKeinSpeicherBox[] = "Nicht genug Speicher";
// The message box of a failed start-up, and the first line of its report.
inline constexpr char kZolmaStartFehler[] = "Fehler bei der Initialisierung";
// The caption of the program's own message boxes.
inline constexpr char kZolmaKrv[] = "KRV Entfernungsberechnung";

class CZOLMAApp : public CWinApp {
 public:
  CZOLMAApp() = default;
  ~CZOLMAApp() override = default;
  BOOL InitInstance() override;
  int ExitInstance() override { return m_nExitCode; }
  // Shows "Nicht genug Speicher" over dlg; false when there was no memory
  // for the message either.
  bool OnAllocFailure(CDialog& dlg) override;
  // The lines for standard error after a failure; empty after a normal end
  // (and after a failure that left no memory for them: main then names the
  // reason).
  const std::vector<std::string>& Bericht() const { return m_bericht; }
  // True until the main dialog runs: a failure now is a failed start-up.
  bool ImStart() const { return m_bImStart; }

 private:
  int m_nExitCode = 0;
  std::vector<std::string> m_bericht;
  bool m_bOhneSpeicherBox = false;  // OnAllocFailure found no memory for its message
  volatile bool m_bImStart = true;  // read by main's last words at an abrupt end
};

// The data files the program reads, in the order of reading, joined by
// ", ": "DMFEHL, DMEBHF, ...".
std::string ZolmaDatendateien();

#endif  // ZOLMA_APP_ZOLMAAPP_H

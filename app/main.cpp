// main.cpp - the program zolma: the application object and the terminal.
//
// The program opens its data files from the current folder. Its name
// without extension is the sender name of its messages. After a failure
// that ended it with "Fehler bei der Initialisierung", the application's
// report goes to standard error once the terminal is shut down, each line
// headed by the program's name; the exit code is the application's.
// Whatever fails beyond the application's own handling ends the program
// with its reason and exit code 1: "Fehler bei der Initialisierung" and
// "nicht genug Speicher" for an allocation that failed before the
// application ran (the terminal's set-up). A signal that ends a program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) ends it once the terminal is given
// back, by that signal; the support runtime's own abrupt ends give the
// terminal back too (utend.h).
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "app/zolmaapp.h"
#include "platform/print/winprint.h"
#include "platform/ui/cursesui.h"
#include "platform/ui/uihost.h"
#include "support/utend.h"

#if defined(ZOLMA_ALLOCFAIL_HOOK) && ZOLMA_ALLOCFAIL_HOOK
#include <cstdlib>

#include "tests/common/allocfail.h"
#endif

CZOLMAApp theApp;

namespace {

// The program's file name without folder and extension.
std::string programmName(int argc, char** argv) {
  std::string name = argc > 0 && argv[0] ? argv[0] : "zolma";
  size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

// The last words before the support runtime ends the process at once
// (utend.h), prepared while memory is there: the terminal given back, and
// for an end for want of memory the report that the program gives
// otherwise, "Fehler bei der Initialisierung" first while it starts.
char g_startLines[256];
char g_memoryLine[128];

void prepareLastWords(const char* kopf) {
  std::snprintf(g_startLines, sizeof g_startLines, "%s: %s\n", kopf, kZolmaStartFehler);
  std::snprintf(g_memoryLine, sizeof g_memoryLine, "%s: %s\n", kopf, kZolmaKeinSpeicher);
}

void writeLine(const char* line) { (void)!::write(STDERR_FILENO, line, std::strlen(line)); }

void lastWords(bool noMemory) {
  CursesHost::GiveBackTerminal();
  if (!noMemory) return;
  if (theApp.ImStart()) writeLine(g_startLines);
  writeLine(g_memoryLine);
}

#if defined(ZOLMA_ALLOCFAIL_HOOK) && ZOLMA_ALLOCFAIL_HOOK
// Test hook of a build with the allocation-failure library linked in:
// ZOLMA_TEST_ALLOC_FAIL=n fails the n-th allocation counted from the main
// dialog's first frame on, once; ZOLMA_TEST_ALLOC_FAIL_START=n the n-th
// counted from the start of the program (the terminal's set-up and the
// application's start-up). When the program ends without having
// come that far, it says so on standard error with the count it reached,
// so that a test walking over n knows where to stop (and a test that
// names an n too large to reach learns how many allocations a session
// made).
long g_allocFailAt = 0;

void armAtFirstFrame() {
  CursesTestSetFrameHook(nullptr);
  allocfail::Arm(g_allocFailAt);
}

void allocFailHookStart() {
  const char* atStart = std::getenv("ZOLMA_TEST_ALLOC_FAIL_START");
  const char* n = atStart ? atStart : std::getenv("ZOLMA_TEST_ALLOC_FAIL");
  g_allocFailAt = n ? std::atol(n) : 0;
  if (g_allocFailAt <= 0) return;
  if (atStart)
    allocfail::Arm(g_allocFailAt);
  else
    CursesTestSetFrameHook(armAtFirstFrame);
}

void allocFailHookEnd() {
  allocfail::Disarm();
  if (g_allocFailAt > 0 && !allocfail::Failed())
    std::fprintf(stderr, "zolma: Test: Allokation %ld nicht erreicht (%ld gezaehlt)\n",
                 g_allocFailAt, allocfail::Count());
}
#else
void allocFailHookStart() {}
void allocFailHookEnd() {}
#endif

}  // namespace

int main(int argc, char** argv) {
  // Until the name is known, the lines are headed by the usual one.
  std::string name;
  const char* kopf = "zolma";
  int code = 0;
  try {
    name = programmName(argc, argv);
    kopf = name.c_str();
    AfxSetAppName(kopf);
    prepareLastWords(kopf);
    UtSetLastWords(lastWords);
    allocFailHookStart();
    CursesHost host;
    host.setNoteSource(PrTakeDocumentNote);  // the status line names a printout's place
    // and says when the print service keeps it waiting
    PrSetWaitHook([&host](const std::string& note) { return host.WaitNote(note); });
    code = AfxWinMain();
    PrSetWaitHook(nullptr);
    allocFailHookEnd();
  } catch (const std::bad_alloc&) {
    // Only the start-up lets it out (the application handles its own): the
    // terminal is restored (the host is gone) before the reason is shown.
    std::fprintf(stderr, "%s: %s\n%s: %s\n", kopf, kZolmaStartFehler, kopf, kZolmaKeinSpeicher);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kopf, e.what());
    return 1;
  }
  // A signal from outside ended the dialogs as Ctrl+C does; with the
  // terminal given back, the program ends by that signal, so that its
  // caller sees how it ended (the shell's 128 + the signal's number).
  if (int sig = CursesHost::EndingSignal()) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
  // A failure whose report found no memory names its reason here; Ctrl+C
  // (exit status 130) is an end the user chose and has no report.
  if (code != 0 && code != kUiInterruptExitCode && theApp.Bericht().empty()) {
    if (theApp.ImStart()) std::fprintf(stderr, "%s: %s\n", kopf, kZolmaStartFehler);
    std::fprintf(stderr, "%s: %s\n", kopf, kZolmaKeinSpeicher);
  }
  for (const std::string& line : theApp.Bericht())
    std::fprintf(stderr, "%s: %s\n", kopf, line.c_str());
  return code;
}

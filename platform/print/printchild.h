// printchild.h - print work in a child process of its own.
//
// The libraries that render and hand on a printout (cairo, fontconfig,
// CUPS) do not check all of their own allocations: where memory runs
// short they may crash, and a print service may keep them waiting. So the
// work that calls them runs in a child forked from the program after the
// page is laid out: a crash, an abort or a hang there ends the child, not
// the dialog, and the program is told why. The child reports through a
// pipe: what it does now (PrChildSays: working, connecting to the print
// service, awaiting its answer), then its result (bytes the work made,
// PrWire below) or that memory ran out.
//
// The program keeps the time. While the child waits for the print
// service, the program's watch is asked after every second without a
// result (on the monotonic clock, monoclock.h), and ends the child when
// it says the wait is over. Beside that, the program watches
// procsig::WakeFd() and its terminal: an end signal, or the terminal's
// hang-up (noted as SIGHUP), ends the wait at once and the child with it
// (SIGKILL), so that the page being sent is not sent. A child that says
// nothing for `silenceMs` (real milliseconds) while it works is taken as
// hung and ended.
#ifndef ZOLMA_PLATFORM_PRINT_PRINTCHILD_H
#define ZOLMA_PLATFORM_PRINT_PRINTCHILD_H

#include <cstdint>
#include <functional>
#include <string>

#include "platform/print/winprint.h"

struct PrChildEnd {
  enum Kind {
    kDone,     // the work's result is in `data`
    kMemory,   // memory ran out in the child (std::bad_alloc), or for it,
               // or it died of a signal while memory is short
    kCrashed,  // the child ended without a result: `signal` or `exitCode`
    kHung,     // it said nothing for too long and was ended
    kGaveUp,   // the watch ended the wait
    kEnded,    // an end signal came to the program; the child was ended
    kNoChild,  // fork failed: `error` (errno)
  } kind = kNoChild;
  std::string data;
  int signal = 0;
  int exitCode = 0;
  int error = 0;
};

// What the child does now.
enum class PrChildPhase : char { kWorking = 'W', kConnecting = 'C', kAwaiting = 'A' };
// The program's watch over a child that waits for the print service:
// asked with what it waits for and since when (MonoNowMs); false ends
// the wait.
using PrChildWatch = std::function<bool(PrChildPhase phase, std::int64_t since)>;

// Runs `work` in a child process and waits for it as above. In the child
// the fatal and end signals have their default actions.
PrChildEnd PrRunInChild(const std::function<std::string()>& work, std::int64_t silenceMs,
                        const PrChildWatch& watch = nullptr);
// In the child: tells the program what it does from now on.
void PrChildSays(PrChildPhase phase);

// The reason of an end other than kDone and kMemory, in the user's
// language (code page 1252): "Druckausgabe abgebrochen: Speicherzugriffsfehler".
std::string PrChildReason(const PrChildEnd& end);

// The system's own text for an error number (strerror) or a signal
// (strsignal) in the user's language, as the environment names it (the
// program itself sets only the character type), in code page 1252.
std::string PrErrorText(int err);
std::string PrSignalText(int sig);

// Real milliseconds for a step of `ms` of the print service's waits (on
// the monotonic clock, monoclock.h): `ms`, or the test's step while a
// test runs the waits on a clock it sets.
int PrWaitStepMs(int ms);

// Numbers and texts in the child's result, little-endian with lengths.
namespace prwire {
void putNumber(std::string& out, std::int64_t v);
void putText(std::string& out, const std::string& text);
void putStatus(std::string& out, const PrStatus& status);
void putReal(std::string& out, double v);
// Reads them back in order; a result that ends early reads as 0 and "",
// and ok() is false then.
class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}
  std::int64_t number();
  std::string text();
  PrStatus status();
  double real();
  bool ok() const { return ok_; }

 private:
  const std::string& data_;
  size_t at_ = 0;
  bool ok_ = true;
};
}  // namespace prwire

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
// Test hook: the real step of the waits while a test runs them on a clock
// it sets (0: the waits' own steps).
void PrTestSetWaitStep(int realMs);
#endif

#endif  // ZOLMA_PLATFORM_PRINT_PRINTCHILD_H

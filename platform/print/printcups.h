// printcups.h - the system print service (CUPS): its queues and the
// documents handed to them.
//
// Every exchange with the print service runs in a child process
// (printchild.h), over a connection of its own, with bounded waits that
// the program keeps on the monotonic clock (monoclock.h): the connection
// is awaited for at most kConnectWait, the exchange's answers for at most
// kAnswerWait, and all the exchanges of one printout together wait at
// most kPrintoutWait; a wait that runs out ends the child. While an answer is late the status
// line says so (the layer's wait hook). A service that did not answer in
// time is taken as unreachable and not asked again for kQuietTime, so
// that the printout's further questions cost no wait. The library's calls
// that open the library's own connection, without these limits, are not
// used: queues are looked up in the list of destinations, and a document
// goes to its queue as one IPP Print-Job over the exchange's connection.
//
// Where no print service is set up (nothing names a server or a
// destination, and no local server answers), there simply are no queues.
// When a service that was named, or that answered earlier in this run,
// cannot be reached, gone() says so, and the caller's file printer stands
// in for it.
#ifndef ZOLMA_PLATFORM_PRINT_PRINTCUPS_H
#define ZOLMA_PLATFORM_PRINT_PRINTCUPS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/print/printchild.h"
#include "platform/print/printdev.h"

class PrCupsService {
 public:
  struct Queue {
    std::string name;  // "name" or "name/instance"
    bool isDefault = false;
    std::string info, location;
    bool accepting = true;
    bool stopped = false;
  };

  // The service's queues; none when it cannot be reached (gone() then
  // says whether one that is set up was not reached). Memory that runs out
  // is thrown as std::bad_alloc.
  std::vector<Queue> queues();
  // A print service that is set up, or that answered before, was not
  // reached when last asked.
  bool gone() const { return gone_; }
  // The destination that LPDEST or PRINTER names when the service, as last
  // asked, has no such queue; "" otherwise.
  const std::string& missingDestination() const { return missing_; }

  enum class Handed { kHanded, kUnreachable, kFailed };
  // Renders the document with `render` (false: cairo failed) and hands the
  // PDF to its queue. kFailed with *status set; kUnreachable when the
  // service could not be reached (or stopped answering): the document is
  // then the file printer's to take.
  Handed send(const PrDocument& doc, const std::function<bool(std::string&)>& render,
              PrStatus* status);

 private:
  class Exchange;
  // The waits' state.
  struct WaitState {
    std::int64_t quietUntil = 0;        // not asked before then: it did not answer
    std::int64_t lastWait = -1000000;   // the last second waited for it
    std::int64_t printoutWaitFrom = 0;  // the printout's waits began then
    bool reached = false;               // the service answered in this run
  };

  bool keepWaiting(std::int64_t since, std::int64_t limit);
  PrChildEnd exchange(const std::function<std::string()>& work);
  std::string askQueues();
  std::string sendJob(const PrDocument& doc, const std::function<bool(std::string&)>& render);

  WaitState wait_;
  bool gone_ = false;
  std::string missing_;
};

#endif  // ZOLMA_PLATFORM_PRINT_PRINTCUPS_H

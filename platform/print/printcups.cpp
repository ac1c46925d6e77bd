// printcups.cpp - the print service's queues and jobs, each exchange in a
// child process (printcups.h).
#include "platform/print/printcups.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/print/printowned.h"
#include "platform/ui/cp1252.h"
#include "platform/ui/monoclock.h"

namespace {

// The waits for the print service (see printcups.h), in milliseconds.
constexpr std::int64_t kConnectWait = 3000;
constexpr std::int64_t kAnswerWait = 5000;
constexpr std::int64_t kPrintoutWait = 12000;
constexpr std::int64_t kQuietTime = 60000;
// Waits further apart than this belong to different printouts.
constexpr std::int64_t kPrintoutGap = 60000;
// A child that says nothing for this long is taken as hung: longer than
// any of its own waits between two notes, and than rendering a printout.
constexpr std::int64_t kChildSilence = kPrintoutWait + kAnswerWait;

using Connection = PrOwned<http_t, httpClose>;
using IppMessage = PrOwned<ipp_t, ippDelete>;

// The print service's destinations, freed with the list.
struct DestList {
  cups_dest_t* dests = nullptr;
  int n = 0;
  DestList() = default;
  DestList(const DestList&) = delete;
  DestList& operator=(const DestList&) = delete;
  ~DestList() { cupsFreeDests(n, dests); }
};

// The options of a print job, freed with the list.
struct OptionList {
  cups_option_t* options = nullptr;
  int n = 0;
  OptionList() = default;
  OptionList(const OptionList&) = delete;
  OptionList& operator=(const OptionList&) = delete;
  ~OptionList() { cupsFreeOptions(n, options); }
  void add(const char* name, const char* value) { n = cupsAddOption(name, value, n, &options); }
};

// The rendered document as the request's body: a file in memory only
// (memfd), so that a child ended at any moment (a wait that ran out, a
// signal, a crash) leaves no file anywhere. -1 with errno set when it
// cannot be made or filled.
int documentFd(const std::string& pdf) {
  int fd = ::memfd_create("zolma-druck", MFD_CLOEXEC);
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < pdf.size()) {
    const ssize_t n = ::write(fd, pdf.data() + done, pdf.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      ::close(fd);
      errno = err;
      return -1;
    }
    done += static_cast<size_t>(n);
  }
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// True when a CUPS client settings file names what `directive` names
// ("ServerName" in client.conf, "Default" in lpoptions): a line that
// begins with the directive, in any case, followed by a blank and a value.
bool fileNames(const std::string& path, const char* directive) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  const size_t n = std::strlen(directive);
  char line[1024];
  bool named = false;
  while (!named && std::fgets(line, sizeof line, f)) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    if (strncasecmp(p, directive, n) != 0 || (p[n] != ' ' && p[n] != '\t')) continue;
    for (p += n; *p == ' ' || *p == '\t'; ++p) {
    }
    named = *p != '\0' && *p != '\n' && *p != '\r';
  }
  std::fclose(f);
  return named;
}

// True when a print service is set up for this process, as CUPS clients
// find it: a server named by CUPS_SERVER or by a client.conf (the system's
// in CUPS_SERVERROOT, default /etc/cups, or the user's in ~/.cups), or a
// default destination named by LPDEST, PRINTER or an lpoptions file there.
bool serviceNamed() {
  for (const char* var : {"CUPS_SERVER", "LPDEST", "PRINTER"}) {
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  std::vector<std::string> folders;
  const char* root = std::getenv("CUPS_SERVERROOT");
  folders.push_back(root && *root ? root : "/etc/cups");
  const char* home = std::getenv("HOME");
  if (home && *home) folders.push_back(std::string(home) + "/.cups");
  for (const std::string& d : folders)
    if (fileNames(d + "/client.conf", "ServerName") || fileNames(d + "/lpoptions", "Default"))
      return true;
  return false;
}

// The destination that LPDEST, or else PRINTER, names, as CUPS clients
// take it ("lp" in PRINTER names none); "" for none.
std::string namedDestination() {
  const char* v = std::getenv("LPDEST");
  if (!v || !*v) {
    v = std::getenv("PRINTER");
    if (v && std::strcmp(v, "lp") == 0) v = nullptr;
  }
  return v && *v ? v : "";
}

std::string destName(const cups_dest_t& d) {
  std::string name = d.name ? d.name : "";
  if (d.instance) name += std::string("/") + d.instance;
  return name;
}

DWORD queueError() {
  switch (cupsLastError()) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
      return ERROR_INVALID_PRINTER_STATE;
    case IPP_STATUS_ERROR_NOT_FOUND:
      return ERROR_INVALID_PRINTER_NAME;
    default:
      return ERROR_OPEN_FAILED;
  }
}

// The service's own words on the last request, as a status's reason.
PrStatus queueStatus(const std::string& queue) {
  PrStatus st;
  st.code = queueError();
  st.path = Utf8ToCp1252(queue);
  const char* text = cupsLastErrorString();
  st.reason = Utf8ToCp1252(text && *text ? text : ippErrorString(cupsLastError()));
  return st;
}

// Sends the file at `path` to the document's queue as one IPP Print-Job
// with its copies, sides and paper: the job's id, or 0 (cupsLastError
// says why).
int printJob(http_t* http, const PrDocument& doc, int body) {
  std::string name = doc.printer;
  if (size_t slash = name.find('/'); slash != std::string::npos) name.resize(slash);
  const std::string resource = "/printers/" + name;
  const std::string title = Cp1252ToUtf8(doc.name);
  const std::string copies =
      std::to_string(doc.settings.dmCopies > 0 ? doc.settings.dmCopies : 1);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", name.c_str());
  OptionList options;
  options.add("copies", copies.c_str());
  const char* sides = doc.settings.dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                      : doc.settings.dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                                  : "one-sided";
  options.add("sides", sides);
  options.add("media", doc.settings.dmFormName[0] ? doc.settings.dmFormName : "A4");
  IppMessage request(ippNewRequest(IPP_OP_PRINT_JOB));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
               title.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
               "application/pdf");
  cupsEncodeOptions2(request.get(), options.n, options.options, IPP_TAG_OPERATION);
  cupsEncodeOptions2(request.get(), options.n, options.options, IPP_TAG_JOB);
  // The library frees the request.
  IppMessage response(cupsDoIORequest(http, request.release(), resource.c_str(), body, -1));
  int job = 0;
  if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
    ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
    if (id) job = ippGetInteger(id, 0);
  }
  return job;
}

}  // namespace

// In the child: a connection of its own to the server that CUPS names.
// The program keeps the time: it is told when the connection is being
// made and when an answer is awaited, and ends the child when a wait runs
// out, so that the library is let wait without limit here. Without a
// connection (refused, or no such server: an answer, at once) http() is
// null.
class PrCupsService::Exchange {
 public:
  Exchange() {
    PrChildSays(PrChildPhase::kConnecting);
    http_.reset(
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 0, nullptr));
    if (!http_) return;
    PrChildSays(PrChildPhase::kAwaiting);
    httpSetTimeout(http_.get(), 1.0, waitOn, nullptr);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  http_t* http() const { return http_.get(); }
  // After a request that failed: the service was not reached, rather than
  // answering no.
  bool unreachable() const {
    if (!http_) return true;
    ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
  }

 private:
  static int waitOn(http_t*, void*) noexcept { return 1; }

  Connection http_;
};

// A second or more has passed waiting for the service since `since`:
// true to wait on, with the status line told; false when the wait,
// `limit` or the printout's, has run out or the wait hook stops it. The
// service is then not asked again for kQuietTime.
bool PrCupsService::keepWaiting(std::int64_t since, std::int64_t limit) {
  const std::int64_t now = MonoNowMs();
  if (now - wait_.lastWait > kPrintoutGap) wait_.printoutWaitFrom = since;
  wait_.lastWait = now;
  const std::int64_t end = std::min(since + limit, wait_.printoutWaitFrom + kPrintoutWait);
  const std::int64_t left = (end - now + 999) / 1000;
  if (left > 0 && PrNoteWaiting("Drucksystem antwortet nicht - noch " + std::to_string(left) +
                                " s, dann Druck in Datei"))
    return true;
  wait_.quietUntil = now + kQuietTime;
  return false;
}

// Runs an exchange's work in a child under the waits' limits; a service
// that did not answer in time is not asked again for kQuietTime (then no
// child is started: kGaveUp at once).
PrChildEnd PrCupsService::exchange(const std::function<std::string()>& work) {
  if (MonoNowMs() < wait_.quietUntil) {
    PrChildEnd end;
    end.kind = PrChildEnd::kGaveUp;
    return end;
  }
  return PrRunInChild(work, kChildSilence, [this](PrChildPhase phase, std::int64_t since) {
    return keepWaiting(since, phase == PrChildPhase::kConnecting ? kConnectWait : kAnswerWait);
  });
}

// In the child: whether the service was not reached, then the
// destinations.
std::string PrCupsService::askQueues() {
  DestList list;
  bool unreachable = true;
  {
    Exchange x;
    if (x.http()) list.n = cupsGetDests2(x.http(), &list.dests);
    unreachable = list.n == 0 && x.unreachable();
  }
  std::string out;
  prwire::putNumber(out, unreachable ? 1 : 0);
  prwire::putNumber(out, list.n);
  for (int i = 0; i < list.n; ++i) {
    const cups_dest_t& d = list.dests[i];
    const char* info = cupsGetOption("printer-info", d.num_options, d.options);
    const char* loc = cupsGetOption("printer-location", d.num_options, d.options);
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", d.num_options, d.options);
    const char* state = cupsGetOption("printer-state", d.num_options, d.options);
    prwire::putText(out, destName(d));
    prwire::putNumber(out, d.is_default);
    prwire::putText(out, info ? info : "");
    prwire::putText(out, loc ? loc : "");
    prwire::putNumber(out, !accepting || std::strcmp(accepting, "false") != 0);
    prwire::putNumber(out, state && std::atoi(state) == IPP_PSTATE_STOPPED);
  }
  return out;
}

std::vector<PrCupsService::Queue> PrCupsService::queues() {
  PrChildEnd end = exchange([this] { return askQueues(); });
  if (end.kind == PrChildEnd::kMemory) throw std::bad_alloc();
  std::vector<Queue> out;
  prwire::Reader in(end.data);
  const bool unreachable = end.kind != PrChildEnd::kDone || in.number() != 0;
  const std::int64_t n = in.number();
  for (std::int64_t i = 0; i < n && in.ok(); ++i) {
    Queue q;
    q.name = in.text();
    q.isDefault = in.number() != 0;
    q.info = in.text();
    q.location = in.text();
    q.accepting = in.number() != 0;
    q.stopped = in.number() != 0;
    if (in.ok()) out.push_back(std::move(q));
  }
  if (!unreachable) wait_.reached = true;
  // A service that took the connection and did not answer is there, set
  // up or not.
  const bool gaveUp = end.kind == PrChildEnd::kGaveUp;
  gone_ = unreachable && (wait_.reached || gaveUp || serviceNamed());
  // The destination named in the environment, when the service has none
  // of that name (compared as CUPS does, without regard to case).
  missing_.clear();
  std::string named = namedDestination();
  if (!named.empty() && !unreachable &&
      std::none_of(out.begin(), out.end(), [&named](const Queue& q) {
        return strcasecmp(q.name.c_str(), named.c_str()) == 0;
      }))
    missing_ = named;
  return out;
}

// In the child: renders the document and hands it to its queue; how it
// went and the status of a failure.
std::string PrCupsService::sendJob(const PrDocument& doc,
                                   const std::function<bool(std::string&)>& render) {
  Handed handed = Handed::kFailed;
  PrStatus st;
  std::string pdf;
  int fd = -1;
  if (!render(pdf)) {
    st.code = ERROR_NOT_ENOUGH_MEMORY;
  } else if ((fd = documentFd(pdf)) < 0) {
    st.code = errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_WRITE_FAULT;
    st.reason = PrErrorText(errno);
  } else {
    Exchange x;
    const int job = x.http() ? printJob(x.http(), doc, fd) : 0;
    ::close(fd);
    if (job > 0)
      handed = Handed::kHanded;
    else if (x.unreachable())
      handed = Handed::kUnreachable;
    else
      st = queueStatus(doc.printer);
  }
  std::string out;
  prwire::putNumber(out, static_cast<std::int64_t>(handed));
  prwire::putStatus(out, st);
  return out;
}

PrCupsService::Handed PrCupsService::send(const PrDocument& doc,
                                          const std::function<bool(std::string&)>& render,
                                          PrStatus* status) {
  PrChildEnd end = exchange([this, &doc, &render] { return sendJob(doc, render); });
  if (end.kind == PrChildEnd::kMemory) throw std::bad_alloc();
  if (end.kind == PrChildEnd::kGaveUp) {
    gone_ = true;
    return Handed::kUnreachable;
  }
  if (end.kind != PrChildEnd::kDone) {
    status->code = end.kind == PrChildEnd::kEnded ? ERROR_PRINT_CANCELLED : ERROR_WRITE_FAULT;
    status->reason = PrChildReason(end);
    return Handed::kFailed;
  }
  prwire::Reader in(end.data);
  auto handed = static_cast<Handed>(in.number());
  PrStatus st = in.status();
  if (!in.ok()) {
    status->code = ERROR_WRITE_FAULT;
    return Handed::kFailed;
  }
  if (handed == Handed::kFailed && st.code == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
  if (handed == Handed::kUnreachable) gone_ = true;
  if (handed == Handed::kFailed) *status = std::move(st);
  return handed;
}

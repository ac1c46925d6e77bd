// printreal.cpp - the real backend: the renderer (printrender.h) and one
// destination per kind of printer, the file printer (printfile.h) and the
// print service's queues (printcups.h).
//
// Printers: the built-in file printer "PDF-Datei", and, unless the layer's
// settings switch it off, every queue of the system print service. The
// print service's default queue is the default printer when it has one;
// otherwise the file printer is. When LPDEST or PRINTER names a queue the
// service does not have, the file printer takes the page and its note
// says so: "Drucker Buero nicht gefunden - gedruckt: FILE". When a service
// that was named, or that answered earlier in this run, cannot be
// reached, the file printer stands in for it, and the note of a document
// it prints says so: "Drucksystem nicht erreichbar - gedruckt: FILE".
//
// Each document is asked for at its start (begin): a queue must exist and
// accept jobs; the file printer creates its temporary file then. At its
// end (submit) the pages are rendered and handed on in a child process
// (printchild.h), so that a library that fails there ends the child, not
// the program: a crash becomes a failed EndDoc with its reason, memory
// that ran out becomes std::bad_alloc, and the file printer's temporary
// file is removed either way.
//
// Memory that runs out (std::bad_alloc) while a printout is asked for,
// drawn or handed on ends it like any other failure: whatever was begun
// for the document is released, and the exception goes on to the caller.
#include <strings.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/printchild.h"
#include "platform/print/printcups.h"
#include "platform/print/printdev.h"
#include "platform/print/printfile.h"
#include "platform/print/printrender.h"

namespace {

constexpr char kPrinted[] = "Gedruckt: ";
constexpr char kServiceGone[] = "Drucksystem nicht erreichbar - gedruckt: ";
// Rendering and writing a printout into its file says nothing for at most
// this long before it is taken as hung.
constexpr std::int64_t kFileWorkSilence = 60000;

class RealBackend : public PrBackend {
 public:
  std::vector<PrPrinterInfo> printers() override {
    std::vector<PrPrinterInfo> out;
    out.push_back(PrPrinterInfo{kPrFilePrinterName, "DATEI:", "ZOLMA PDF",
                                "PDF-Dateien im Ordner " + PrGetSettings().fileFolder, "",
                                PrPrinterKind::kFile});
    for (PrCupsService::Queue& q : queues())
      out.push_back(PrPrinterInfo{std::move(q.name), "CUPS:", "CUPS", std::move(q.info),
                                  std::move(q.location), PrPrinterKind::kQueue});
    return out;
  }

  std::string defaultPrinter() override {
    for (const PrCupsService::Queue& q : queues())
      if (q.isDefault) return q.name;
    return kPrFilePrinterName;
  }

  PrFaceMetrics metrics(const PrFontDesc& font) override { return renderer_.metrics(font); }

  double advance(const PrFontDesc& font, const std::string& text) override {
    return renderer_.advance(font, text);
  }

  bool begin(PrDocument& doc, PrStatus* status) override {
    try {
      if (doc.kind == PrPrinterKind::kQueue) return queueAccepts(doc, status);
      return PrFileBegin(doc, fileHeadline(), status);
    } catch (...) {
      discard(doc);
      throw;
    }
  }

  bool submit(PrDocument& doc, PrStatus* status, std::string* note) override {
    try {
      if (PrFileHolds(doc)) return toFolder(doc, status, note);
      return toQueue(doc, status, note);
    } catch (...) {
      discard(doc);
      throw;
    }
  }

  void discard(PrDocument& doc) noexcept override { doc.ticket.reset(); }

 private:
  std::vector<PrCupsService::Queue> queues() {
    if (!PrGetSettings().useSystemQueue) return {};
    return cups_.queues();
  }

  // How the note of a file printer's document begins: it may stand in for
  // a queue that was named and not found, or for a service not reached.
  std::string fileHeadline() const {
    if (!PrGetSettings().useSystemQueue) return kPrinted;
    if (cups_.gone()) return kServiceGone;
    if (!cups_.missingDestination().empty())
      return "Drucker " + cups_.missingDestination() + " nicht gefunden - gedruckt: ";
    return kPrinted;
  }

  std::function<bool(std::string&)> renderer(const PrDocument& doc) {
    return [this, &doc](std::string& pdf) { return renderer_.render(doc, pdf); };
  }

  // Renders the document and writes it into the file printer's temporary
  // file, in a child; then gives the file its name.
  bool toFolder(PrDocument& doc, PrStatus* status, std::string* note) {
    auto work = [this, &doc] {
      PrStatus st;
      std::string pdf;
      if (!renderer_.render(doc, pdf))
        st.code = ERROR_NOT_ENOUGH_MEMORY;
      else
        PrFileWrite(doc, pdf, &st);
      std::string out;
      prwire::putStatus(out, st);
      return out;
    };
    PrChildEnd end = PrRunInChild(work, kFileWorkSilence);
    if (end.kind == PrChildEnd::kMemory) throw std::bad_alloc();
    PrStatus st;
    if (end.kind == PrChildEnd::kDone) {
      prwire::Reader in(end.data);
      st = in.status();
      if (!in.ok()) st.code = ERROR_WRITE_FAULT;
    } else {
      st.code = end.kind == PrChildEnd::kEnded ? ERROR_PRINT_CANCELLED : ERROR_WRITE_FAULT;
      st.reason = PrChildReason(end);
    }
    if (st.code == ERROR_NOT_ENOUGH_MEMORY) throw std::bad_alloc();
    if (st.code != ERROR_SUCCESS) {
      discard(doc);
      *status = std::move(st);
      return false;
    }
    return PrFileName(doc, status, note);
  }

  // At the start of a document: the queue exists and accepts jobs. A
  // service that cannot be reached hands the document to the file printer.
  bool queueAccepts(PrDocument& doc, PrStatus* status) {
    std::vector<PrCupsService::Queue> all = queues();
    const PrCupsService::Queue* q = find(all, doc.printer);
    if (!q && all.empty() && cups_.gone()) return standIn(doc, status);
    status->path = doc.printer;
    if (!q) {
      status->code = ERROR_INVALID_PRINTER_NAME;
      return false;
    }
    if (!q->accepting) status->code = ERROR_INVALID_PRINTER_STATE;
    return q->accepting;
  }

  static const PrCupsService::Queue* find(const std::vector<PrCupsService::Queue>& all,
                                          const std::string& name) {
    for (const PrCupsService::Queue& q : all)
      if (strcasecmp(q.name.c_str(), name.c_str()) == 0) return &q;
    return nullptr;
  }

  // The print service cannot be reached for a document meant for its
  // queue: the file printer takes the document, and its note says so.
  bool standIn(PrDocument& doc, PrStatus* status) {
    doc.printer = kPrFilePrinterName;
    doc.port = "DATEI:";
    return PrFileBegin(doc, kServiceGone, status);
  }

  // Hands the document to its queue. A service that cannot be reached (or
  // stops answering) hands it to the file printer instead. The notes are
  // made before the job goes, so that memory running out after it went
  // does not report a printout that was handed on.
  bool toQueue(PrDocument& doc, PrStatus* status, std::string* note) {
    std::string handed = "An Drucker " + doc.printer +
                         " \xFC"
                         "bergeben";
    std::string handedStopped = handed + " (Drucker angehalten)";
    switch (cups_.send(doc, renderer(doc), status)) {
      case PrCupsService::Handed::kFailed:
        return false;
      case PrCupsService::Handed::kUnreachable:
        return standIn(doc, status) && toFolder(doc, status, note);
      case PrCupsService::Handed::kHanded:
        break;
    }
    // The job is with the service: the remark on a stopped queue is left
    // out when memory runs out for the question.
    bool stopped = false;
    try {
      std::vector<PrCupsService::Queue> all = queues();
      const PrCupsService::Queue* q = find(all, doc.printer);
      stopped = q && q->stopped;
    } catch (const std::bad_alloc&) {
    }
    *note = std::move(stopped ? handedStopped : handed);
    return true;
  }

  PrRenderer renderer_;
  PrCupsService cups_;
};

}  // namespace

std::unique_ptr<PrBackend> PrMakeRealBackend() { return std::make_unique<RealBackend>(); }

// printcairo.cpp - the real backend: CUPS, fontconfig, cairo PDF.
//
// Printers: the built-in file printer "PDF-Datei", and, unless the layer's
// settings switch it off, every destination of the system print service.
// The print service's default destination is the default printer when it
// has one; otherwise the file printer is. Where no print service is set up
// (nothing names a server or a destination, and no local server answers),
// the file printer is simply the printer. When a service that was named,
// or that answered earlier in this run, cannot be reached, the file
// printer stands in for it, and the note of a document it prints says so:
// "Drucksystem nicht erreichbar - gedruckt: FILE".
//
// Fonts are resolved through fontconfig: the face named ("Courier New"
// becomes a metric-compatible face such as Liberation Mono), its weight and
// slant. The face name weighs more than a variable pitch asked for, so a
// fixed-pitch face that is named stays; only a fixed pitch asked of a
// variable-pitch face gives way to the family's standard face: Arial for
// FF_SWISS, Times New Roman for FF_ROMAN, Courier New for FF_MODERN.
//
// A finished document is rendered to PDF with cairo, page by page, the
// device dots (600 an inch from the printable area's top left) mapped to
// the sheet, scaled down when the sheet's printable area is smaller than
// that of A4 portrait, for which the program lays its pages out, and then handed to the print
// service (with its copies and sides) or written into the file printer's folder.
//
// Each document is asked for at its start: a queue must exist and accept
// jobs; the file printer creates its file then, under a temporary name in
// its folder, and renames it when the document is complete, so that a
// folder it cannot write to fails before anything is drawn and no partial
// file is ever left behind.
//
// Every exchange with the print service runs over a connection of its own
// with bounded waits (Exchange): the connection is tried a second at a
// time for at most kConnectWait, each answer is awaited a second at a time
// for at most kAnswerWait, and all the exchanges of one printout together
// wait at most kPrintoutWait. While an answer is late the status line says
// so (the layer's wait hook). A service that did not answer in time is
// taken as unreachable and not asked again for kQuietTime, so that the
// printout's further questions cost no wait; a document begun on or
// handed to its queue then goes to the file printer. The library's calls
// that open the library's own connection, without these limits, are not
// used: queues are looked up in the list of destinations, and a document
// goes to its queue as one IPP Print-Job over the exchange's connection.
//
// Memory that runs out (std::bad_alloc) while a printout is asked for,
// drawn or handed on ends it like any other failure: every object of cairo,
// fontconfig and CUPS is held by an owner that releases it on every way
// out, the file printer's temporary file is removed, and the exception goes
// on to the caller. Nothing throws through the libraries' own code: the
// PDF stream's and the wait's callbacks note the failure, let the library
// call end, and it is raised again once the library has returned.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/print/printdev.h"
#include "platform/ui/cp1252.h"
#include "support/utfault.h"

namespace {

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
std::string g_lastFile;
#endif

constexpr double kProbeSize = 1000.0;  // the size at which faces are measured

// The waits for the print service (see the module comment).
using Clock = std::chrono::steady_clock;
constexpr auto kConnectWait = std::chrono::seconds(3);
constexpr auto kAnswerWait = std::chrono::seconds(5);
constexpr auto kPrintoutWait = std::chrono::seconds(12);
constexpr auto kQuietTime = std::chrono::seconds(60);
// Waits further apart than this belong to different printouts.
constexpr auto kPrintoutGap = std::chrono::seconds(60);
constexpr int kConnectStepMs = 1000;

// An object of a C library, released by `Free` when its owner goes.
template <auto Free>
struct Release {
  template <class T>
  void operator()(T* p) const noexcept {
    Free(p);
  }
};
template <class T, auto Free>
using Owned = std::unique_ptr<T, Release<Free>>;

using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Context = Owned<cairo_t, cairo_destroy>;
using FontFace = Owned<cairo_font_face_t, cairo_font_face_destroy>;
using ScaledFont = Owned<cairo_scaled_font_t, cairo_scaled_font_destroy>;
using FontOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using Pattern = Owned<FcPattern, FcPatternDestroy>;
using Connection = Owned<http_t, httpClose>;
using IppMessage = Owned<ipp_t, ippDelete>;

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

// A file of the print service's temporary folder, removed when its owner
// goes ("" when there is none).
struct TempCopy {
  char path[1024] = "";
  TempCopy() = default;
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  ~TempCopy() { remove(); }
  void remove() {
    if (path[0]) ::unlink(path);
    path[0] = '\0';
  }
};

// The PDF stream's end: appends to `pdf`. Memory that runs out there is
// noted, not thrown through cairo; the stream then fails.
struct PdfSink {
  std::string* pdf;
  bool outOfMemory = false;
};

struct Face {
  FontFace face;
  ScaledFont probe;
  PrFaceMetrics metrics;
};

const char* genericFace(DWORD pitchAndFamily) {
  switch (pitchAndFamily & 0xF0) {
    case FF_SWISS:
      return "Arial";
    case FF_ROMAN:
      return "Times New Roman";
    case FF_MODERN:
      return "Courier New";
    default:
      return (pitchAndFamily & 0x3) == FIXED_PITCH ? "monospace" : "sans-serif";
  }
}

// Matches a family with weight and slant; null when nothing matches.
Pattern match(const std::string& family, const PrFontDesc& desc) {
  Pattern pat(FcPatternCreate());
  if (!pat) return nullptr;
  FcPatternAddString(pat.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  int weight = desc.weight > 0 ? desc.weight : FW_NORMAL;
  FcPatternAddInteger(pat.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pat.get(), FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
  FcDefaultSubstitute(pat.get());
  FcResult result;
  return Pattern(FcFontMatch(nullptr, pat.get(), &result));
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

bool isFixed(FcPattern* p) {
  int spacing = FC_PROPORTIONAL;
  if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
  return spacing >= FC_MONO;
}

class CairoBackend : public PrBackend {
 public:
  CairoBackend() { FcInit(); }
  ~CairoBackend() override {
    faces_.clear();
    // Let go of the font caches of cairo and fontconfig, so that a leak
    // checker sees nothing left; the next backend starts them again.
    cairo_debug_reset_static_data();
    FcFini();
  }
  CairoBackend(const CairoBackend&) = delete;
  CairoBackend& operator=(const CairoBackend&) = delete;

  std::vector<PrPrinterInfo> printers() override {
    std::vector<PrPrinterInfo> out;
    out.push_back(PrPrinterInfo{kPrFilePrinterName, "DATEI:", "ZOLMA PDF",
                                "PDF-Dateien im Ordner " + PrGetSettings().fileFolder, ""});
    if (!PrGetSettings().useSystemQueue) return out;
    DestList list;
    askDests(list);
    for (int i = 0; i < list.n; ++i) {
      const cups_dest_t& d = list.dests[i];
      PrPrinterInfo p;
      p.name = destName(d);
      p.port = "CUPS:";
      p.driver = "CUPS";
      const char* info = cupsGetOption("printer-info", d.num_options, d.options);
      const char* loc = cupsGetOption("printer-location", d.num_options, d.options);
      p.comment = info ? info : "";
      p.location = loc ? loc : "";
      out.push_back(std::move(p));
    }
    return out;
  }

  std::string defaultPrinter() override {
    if (PrGetSettings().useSystemQueue) {
      DestList list;
      askDests(list);
      std::string name;
      for (int i = 0; i < list.n; ++i)
        if (list.dests[i].is_default) name = destName(list.dests[i]);
      if (!name.empty()) return name;
    }
    return kPrFilePrinterName;
  }

  PrFaceMetrics metrics(const PrFontDesc& font) override { return resolve(font).metrics; }

  double advance(const PrFontDesc& font, const std::string& text) override {
    Face& f = resolve(font);
    if (!f.probe) return static_cast<double>(text.size()) * f.metrics.aveWidth;
    std::string utf8 = Cp1252ToUtf8(text);
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(f.probe.get(), utf8.c_str(), &te);
    return te.x_advance / kProbeSize;
  }

  bool begin(PrDocument& doc, DWORD* error) override {
    try {
      if (doc.port == "CUPS:") return queueAccepts(doc, error);
      doc.serviceGone = PrGetSettings().useSystemQueue && serviceGone_;
      return createSpoolFile(doc, error);
    } catch (...) {
      discard(doc);
      throw;
    }
  }

  bool submit(PrDocument& doc, DWORD* error, std::string* note) override {
    try {
      std::string pdf;
      if (!render(doc, pdf)) {
        discard(doc);
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
      }
      if (doc.port == "CUPS:") return toQueue(doc, pdf, error, note);
      return toFolder(doc, pdf, error, note);
    } catch (...) {
      discard(doc);
      throw;
    }
  }

  void discard(PrDocument& doc) noexcept override {
    if (!doc.spoolFile.empty()) ::unlink(doc.spoolFile.c_str());
    doc.spoolFile.clear();
  }

 private:
  // One exchange with the print service, over a connection of its own to
  // the server that CUPS names, with the bounded waits of the module
  // comment. Without a connection (refused, no such server, not answering
  // in time, or not asked again yet) http() is null.
  class Exchange {
   public:
    explicit Exchange(CairoBackend& backend) : backend_(backend) {
      if (Clock::now() < backend_.quietUntil_) {
        gaveUp_ = true;
        return;
      }
      const Clock::time_point start = Clock::now();
      for (;;) {
        const Clock::time_point attempt = Clock::now();
        http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 kConnectStepMs, nullptr));
        if (http_) break;
        // Refused, or no such server: an answer, and it came at once.
        if (Clock::now() - attempt < std::chrono::milliseconds(kConnectStepMs / 2)) return;
        if (!backend_.keepWaiting(start, kConnectWait)) {
          gaveUp_ = true;
          return;
        }
      }
      answersFrom_ = Clock::now();
      httpSetTimeout(http_.get(), 1.0, stillWaiting, this);
    }
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    http_t* http() const { return http_.get(); }
    // After each call of the library: memory that ran out while it waited
    // is raised now.
    void rethrow() const {
      if (outOfMemory_) throw std::bad_alloc();
    }
    // The wait ran out (or was stopped) before the service answered.
    bool gaveUp() const { return gaveUp_; }
    // After a request that failed: the service was not reached or did not
    // answer, rather than answering no.
    bool unreachable() const {
      if (!http_ || gaveUp_) return true;
      ipp_status_t status = cupsLastError();
      return status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL;
    }

   private:
    // The library's call after each second without an answer. Once given
    // up, the exchange's further requests (a call may make several) give
    // up at their first moment without an answer.
    // Memory that runs out there gives up the wait and is raised again by
    // rethrow, not thrown through the library.
    static int stillWaiting(http_t* http, void* self) noexcept {
      auto* x = static_cast<Exchange*>(self);
      bool wait = false;
      try {
        wait = !x->gaveUp_ && x->backend_.keepWaiting(x->answersFrom_, kAnswerWait);
      } catch (...) {
        x->outOfMemory_ = true;
      }
      if (wait) return 1;
      if (!x->gaveUp_) httpSetTimeout(http, 0.01, stillWaiting, self);
      x->gaveUp_ = true;
      return 0;
    }

    CairoBackend& backend_;
    Connection http_;
    Clock::time_point answersFrom_;
    bool gaveUp_ = false;
    bool outOfMemory_ = false;
  };

  // A second or more has passed waiting for the service since `since`:
  // true to wait on, with the status line told; false when the wait,
  // `limit` or the printout's, has run out or the wait hook stops it. The
  // service is then not asked again for kQuietTime.
  bool keepWaiting(Clock::time_point since, Clock::duration limit) {
    const Clock::time_point now = Clock::now();
    if (now - lastWait_ > kPrintoutGap) printoutWaitFrom_ = since;
    lastWait_ = now;
    const Clock::time_point end = std::min(since + limit, printoutWaitFrom_ + kPrintoutWait);
    const auto left = std::chrono::ceil<std::chrono::seconds>(end - now).count();
    if (left > 0 && PrNoteWaiting("Drucksystem antwortet nicht - noch " + std::to_string(left) +
                                  " s, dann Druck in Datei"))
      return true;
    quietUntil_ = now + kQuietTime;
    return false;
  }

  // The print service's destinations into `list` (empty before); remembers
  // whether a print service that is set up, or that answered before, could
  // not be reached.
  void askDests(DestList& list) {
    Exchange x(*this);
    if (x.http()) list.n = cupsGetDests2(x.http(), &list.dests);
    x.rethrow();
    bool unreachable = list.n == 0 && x.unreachable();
    if (!unreachable) reached_ = true;
    // A service that took the connection and did not answer is there,
    // set up or not.
    serviceGone_ = unreachable && (reached_ || x.gaveUp() || serviceNamed());
  }

  // The destination of a queue name ("name" or "name/instance") in the
  // service's list, which `list` keeps; null when the service does not
  // know it or cannot be reached (serviceGone_ then says so).
  cups_dest_t* findQueue(const std::string& printer, DestList& list) {
    std::string name = printer, instance;
    size_t slash = name.find('/');
    if (slash != std::string::npos) {
      instance = name.substr(slash + 1);
      name.resize(slash);
    }
    askDests(list);
    return cupsGetDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), list.n,
                       list.dests);
  }

  // The print service cannot be reached for a document meant for its
  // queue: the file printer takes the document, and its note says so.
  bool standIn(PrDocument& doc, DWORD* error) {
    serviceGone_ = true;
    doc.port = "DATEI:";
    doc.printer = kPrFilePrinterName;
    doc.serviceGone = true;
    return createSpoolFile(doc, error);
  }

  static std::string destName(const cups_dest_t& d) {
    std::string name = d.name ? d.name : "";
    if (d.instance) name += std::string("/") + d.instance;
    return name;
  }

  // The face of a font, resolved once and kept. A face is made whole
  // before it is kept, so that memory running out on the way keeps
  // nothing half made.
  Face& resolve(const PrFontDesc& desc) {
    std::string key = desc.face + "|" + std::to_string(desc.weight) + "|" +
                      (desc.italic ? "i" : "r") + "|" + std::to_string(desc.pitchAndFamily);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    Face f = makeFace(desc);
    return faces_.emplace(std::move(key), std::move(f)).first->second;
  }

  static Face makeFace(const PrFontDesc& desc) {
    Face f;
    std::string family = desc.face.empty() ? genericFace(desc.pitchAndFamily) : desc.face;
    Pattern found = match(family, desc);
    DWORD pitch = desc.pitchAndFamily & 0x3;
    if (found && pitch == FIXED_PITCH && !isFixed(found.get())) {
      Pattern other = match(genericFace(desc.pitchAndFamily), desc);
      if (other) found = std::move(other);
    }
    if (!found) {
      f.metrics.resolvedFamily = family;
      return f;
    }
    FcChar8* name = nullptr;
    if (FcPatternGetString(found.get(), FC_FAMILY, 0, &name) == FcResultMatch && name)
      f.metrics.resolvedFamily = reinterpret_cast<const char*>(name);
    f.metrics.fixedPitch = isFixed(found.get());
    f.face.reset(cairo_ft_font_face_create_for_pattern(found.get()));
    found.reset();
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, kProbeSize, kProbeSize);
    cairo_matrix_init_identity(&identity);
    FontOptions opts = fontOptions();
    f.probe.reset(cairo_scaled_font_create(f.face.get(), &size, &identity, opts.get()));
    if (cairo_scaled_font_status(f.probe.get()) != CAIRO_STATUS_SUCCESS) {
      f.probe.reset();
      return f;
    }
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(f.probe.get(), &fe);
    f.metrics.ascent = fe.ascent / kProbeSize;
    f.metrics.descent = fe.descent / kProbeSize;
    f.metrics.maxWidth = fe.max_x_advance / kProbeSize;
    cairo_text_extents_t te;
    cairo_scaled_font_text_extents(f.probe.get(), "x", &te);
    f.metrics.aveWidth = te.x_advance / kProbeSize;
    return f;
  }

  static FontOptions fontOptions() {
    FontOptions o(cairo_font_options_create());
    cairo_font_options_set_hint_style(o.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o.get(), CAIRO_HINT_METRICS_OFF);
    return o;
  }

  // The PDF stream's writer (a PdfSink): nothing is thrown through cairo.
  static cairo_status_t append(void* closure, const unsigned char* data,
                               unsigned int length) noexcept {
    auto* sink = static_cast<PdfSink*>(closure);
    if (sink->outOfMemory) return CAIRO_STATUS_NO_MEMORY;
    try {
      sink->pdf->append(reinterpret_cast<const char*>(data), length);
    } catch (...) {
      sink->outOfMemory = true;
      return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
  }

  static void setColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                         ((c >> 16) & 0xFF) / 255.0);
  }

  void drawText(cairo_t* cr, const PrTextOp& t) {
    Face& f = resolve(t.font);
    if (!f.face || t.emDots <= 0) return;
    std::string utf8 = Cp1252ToUtf8(t.text);
    cairo_set_font_face(cr, f.face.get());
    cairo_set_font_size(cr, t.emDots);
    cairo_set_font_options(cr, fontOptions().get());
    setColor(cr, t.color);
    double baseline = t.dy + t.ascentDots;
    cairo_move_to(cr, t.dx, baseline);
    cairo_show_text(cr, utf8.c_str());
    if (t.font.underline || t.font.strikeOut) {
      cairo_text_extents_t te;
      cairo_text_extents(cr, utf8.c_str(), &te);
      cairo_set_line_width(cr, t.emDots * 0.05);
      if (t.font.underline) {
        cairo_move_to(cr, t.dx, baseline + t.emDots * 0.1);
        cairo_rel_line_to(cr, te.x_advance, 0);
      }
      if (t.font.strikeOut) {
        cairo_move_to(cr, t.dx, baseline - t.emDots * 0.25);
        cairo_rel_line_to(cr, te.x_advance, 0);
      }
      cairo_stroke(cr);
    }
  }

  static void drawLine(cairo_t* cr, const PrLineOp& l) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3.0);  // about a third of a point
    cairo_move_to(cr, l.dx0, l.dy0);
    cairo_line_to(cr, l.dx1, l.dy1);
    cairo_stroke(cr);
  }

  static void drawBitmap(cairo_t* cr, const PrBitmapOp& b) {
    if (!b.bitmap || b.bitmap->width <= 0 || b.bitmap->height <= 0 || b.sw == 0 || b.sh == 0)
      return;
    int w = b.bitmap->width, h = b.bitmap->height;
    Surface img(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    if (cairo_surface_status(img.get()) != CAIRO_STATUS_SUCCESS) return;
    cairo_surface_flush(img.get());
    unsigned char* data = cairo_image_surface_get_data(img.get());
    int stride = cairo_image_surface_get_stride(img.get());
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t px =
            b.bitmap
                ->pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        std::uint32_t v = px & 0xFFFFFFu;
        std::memcpy(data + static_cast<size_t>(y) * static_cast<size_t>(stride) +
                        static_cast<size_t>(x) * 4,
                    &v, 4);
      }
    }
    cairo_surface_mark_dirty(img.get());
    cairo_save(cr);
    cairo_translate(cr, b.dx, b.dy);
    cairo_scale(cr, b.dw / b.sw, b.dh / b.sh);
    cairo_translate(cr, -b.sx, -b.sy);
    cairo_set_source_surface(cr, img.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, b.sx, b.sy, b.sw, b.sh);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  // Renders the document into `pdf`: false when cairo fails; memory that
  // runs out in our own code is thrown once cairo has let go of it all.
  bool render(const PrDocument& doc, std::string& pdf) {
    double scale = 72.0 / kPrDotsPerInch;
    double wPt = doc.paperWidthDots * scale, hPt = doc.paperHeightDots * scale;
    std::string title = Cp1252ToUtf8(doc.name);
    PdfSink sink{&pdf};
    bool ok = false;
    {
      Surface s(cairo_pdf_surface_create_for_stream(append, &sink, wPt, hPt));
      cairo_pdf_surface_set_metadata(s.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
      cairo_pdf_surface_set_metadata(s.get(), CAIRO_PDF_METADATA_CREATOR, "zolma");
      {
        Context cr(cairo_create(s.get()));
        drawPages(doc, cr.get(), scale);
      }  // the context goes before the surface is finished
      cairo_surface_finish(s.get());
      ok = cairo_surface_status(s.get()) == CAIRO_STATUS_SUCCESS;
    }
    if (sink.outOfMemory) throw std::bad_alloc();
    return ok;
  }

  void drawPages(const PrDocument& doc, cairo_t* cr, double scale) {
    for (const PrPage& page : doc.pages) {
      cairo_save(cr);
      cairo_scale(cr, scale, scale);
      cairo_translate(cr, kPrMarginDots, kPrMarginDots);
      cairo_scale(cr, doc.fit, doc.fit);
      for (const PrOp& op : page.ops) {
        if (auto* t = std::get_if<PrTextOp>(&op)) drawText(cr, *t);
        if (auto* l = std::get_if<PrLineOp>(&op)) drawLine(cr, *l);
        if (auto* b = std::get_if<PrBitmapOp>(&op)) drawBitmap(cr, *b);
      }
      cairo_restore(cr);
      cairo_show_page(cr);
    }
  }

  // At the start of a document: the queue exists and accepts jobs. A
  // service that cannot be reached hands the document to the file printer.
  bool queueAccepts(PrDocument& doc, DWORD* error) {
    DestList list;
    cups_dest_t* dest = findQueue(doc.printer, list);
    if (!dest && list.n == 0 && serviceGone_) return standIn(doc, error);
    if (!dest) {
      *error = ERROR_INVALID_PRINTER_NAME;
      return false;
    }
    const char* accepting =
        cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    bool ok = !accepting || std::strcmp(accepting, "false") != 0;
    if (!ok) *error = ERROR_INVALID_PRINTER_STATE;
    return ok;
  }

  // A queue that is stopped (disabled) takes jobs and holds them.
  bool queueStopped(const std::string& printer) {
    DestList list;
    cups_dest_t* dest = findQueue(printer, list);
    if (!dest) return false;
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    return state && std::atoi(state) == IPP_PSTATE_STOPPED;
  }

  static DWORD queueError() {
    switch (cupsLastError()) {
      case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return ERROR_INVALID_PRINTER_STATE;
      case IPP_STATUS_ERROR_NOT_FOUND:
        return ERROR_INVALID_PRINTER_NAME;
      default:
        return ERROR_OPEN_FAILED;
    }
  }

  // Hands the PDF to the queue. A service that cannot be reached (or
  // stops answering) hands it to the file printer instead.
  // The notes are made before the job goes, so that memory running out
  // after it went does not report a printout that was handed on.
  bool toQueue(PrDocument& doc, const std::string& pdf, DWORD* error, std::string* note) {
    TempCopy copy;
    int fd = cupsTempFd(copy.path, sizeof copy.path);
    if (fd < 0) {
      copy.path[0] = '\0';
      *error = ERROR_OPEN_FAILED;
      return false;
    }
    bool written = writeAll(fd, pdf, error);
    if (::close(fd) != 0 && written) {
      written = false;
      *error = ERROR_WRITE_FAULT;
    }
    if (!written) return false;
    std::string handed = "An Drucker " + doc.printer +
                         " \xFC"
                         "bergeben";
    std::string handedStopped = handed + " (Drucker angehalten)";
    int job = 0;
    bool unreachable = false;
    {
      Exchange x(*this);
      if (x.http()) job = printJob(x.http(), doc, copy.path);
      if (job <= 0) x.rethrow();
      unreachable = job <= 0 && x.unreachable();
    }
    copy.remove();
    if (unreachable) return standIn(doc, error) && toFolder(doc, pdf, error, note);
    if (job <= 0) {
      *error = queueError();
      return false;
    }
    // The job is with the service: the remark on a stopped queue is left
    // out when memory runs out for the question.
    bool stopped = false;
    try {
      stopped = queueStopped(doc.printer);
    } catch (const std::bad_alloc&) {
    }
    *note = std::move(stopped ? handedStopped : handed);
    return true;
  }

  // Sends the file at `path` to the document's queue as one IPP Print-Job
  // with its copies, sides and paper: the job's id, or 0 (cupsLastError
  // says why).
  static int printJob(http_t* http, const PrDocument& doc, const char* path) {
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
    IppMessage response(cupsDoFileRequest(http, request.release(), resource.c_str(), path));
    int job = 0;
    if (cupsLastError() <= IPP_STATUS_OK_CONFLICTING) {
      ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
      if (id) job = ippGetInteger(id, 0);
    }
    return job;
  }

  // The layer's error code for a failed file operation.
  static DWORD fileError(int err) {
    switch (err) {
      case EACCES:
      case EPERM:
      case EROFS:
        return ERROR_ACCESS_DENIED;
      case ENOENT:
      case ENOTDIR:
      case EEXIST:
        return ERROR_PATH_NOT_FOUND;
      case ENOSPC:
      case EDQUOT:
        return ERROR_DISK_FULL;
      default:
        return ERROR_OPEN_FAILED;
    }
  }

  // Writes the whole text; false with *error set when a write fails (a
  // test's write budget, support/utfault.h, stands in for a full disk).
  static bool writeAll(int fd, const std::string& data, DWORD* error) {
    size_t written = 0;
    while (written < data.size()) {
      auto chunk =
          static_cast<size_t>(UtFaultWriteRoom(static_cast<long long>(data.size() - written)));
      if (chunk == 0) {
        *error = ERROR_DISK_FULL;
        return false;
      }
      ssize_t n = ::write(fd, data.data() + written, chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        *error =
            n < 0 && (errno == ENOSPC || errno == EDQUOT) ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
        return false;
      }
      written += static_cast<size_t>(n);
    }
    return true;
  }

  static std::filesystem::path fileFolder() {
    const std::string& f = PrGetSettings().fileFolder;
    return f.empty() ? std::filesystem::path(".") : std::filesystem::path(f);
  }

  // At the start of a document the file printer makes its folder and
  // creates the document's file under a temporary name in it, so that a
  // folder it cannot write to fails before anything is drawn.
  static bool createSpoolFile(PrDocument& doc, DWORD* error) {
    namespace fs = std::filesystem;
    fs::path folder = fileFolder();
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::error_code statEc;
    if (!fs::is_directory(folder, statEc)) {
      *error = fileError(ec ? ec.value() : statEc ? statEc.value() : ENOTDIR);
      return false;
    }
    static unsigned serial = 0;
    for (int tries = 0; tries < 100; ++tries) {
      std::string spool = (folder / (".zolma-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(++serial) + ".tmp"))
                              .string();
      int fd = ::open(spool.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        doc.spoolFile = std::move(spool);
        return true;
      }
      if (errno != EEXIST) {
        *error = fileError(errno);
        return false;
      }
    }
    *error = ERROR_OPEN_FAILED;
    return false;
  }

  static std::string fileStem(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
      bool keep =
          (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
      if (keep)
        out += static_cast<char>(c);
      else if (!out.empty() && out.back() != '_')
        out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out.empty() ? "Druck" : out;
  }

  // Writes the PDF into the temporary file, then gives it its name: the
  // document's name and the time, with "-2", "-3", ... when that file
  // exists. An existing file is never replaced, and a failure leaves no
  // file behind; the note is made before the file gets its name, so that
  // memory running out leaves none either.
  bool toFolder(PrDocument& doc, const std::string& pdf, DWORD* error, std::string* note) {
    namespace fs = std::filesystem;
    if (doc.spoolFile.empty()) {
      *error = ERROR_OPEN_FAILED;
      return false;
    }
    int fd = ::open(doc.spoolFile.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
      *error = fileError(errno);
      discard(doc);
      return false;
    }
    bool ok = writeAll(fd, pdf, error);
    if (ok && ::fsync(fd) != 0) {
      ok = false;
      *error = fileError(errno);
    }
    if (::close(fd) != 0 && ok) {
      ok = false;
      *error = ERROR_WRITE_FAULT;
    }
    if (!ok) {
      discard(doc);
      return false;
    }
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string base = fileStem(doc.name) + "-" + stamp;
    fs::path folder = fileFolder();
    for (int i = 1; i < 1000; ++i) {
      fs::path path = folder / (i == 1 ? base + ".pdf" : base + "-" + std::to_string(i) + ".pdf");
      std::string printed =
          (doc.serviceGone ? "Drucksystem nicht erreichbar - gedruckt: " : "Gedruckt: ") +
          Utf8ToCp1252(path.string());
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
      std::string written = path.string();
#endif
      if (!claim(doc.spoolFile, path, error)) {
        if (*error == ERROR_ALREADY_EXISTS) continue;
        discard(doc);
        return false;
      }
      doc.spoolFile.clear();
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
      g_lastFile = std::move(written);
#endif
      *note = std::move(printed);
      return true;
    }
    discard(doc);
    *error = ERROR_OPEN_FAILED;
    return false;
  }

  // Renames the temporary file to `path` unless that exists: true when
  // done; false with ERROR_ALREADY_EXISTS, or another error.
  static bool claim(const std::string& spool, const std::filesystem::path& path, DWORD* error) {
    if (::link(spool.c_str(), path.c_str()) == 0) {
      ::unlink(spool.c_str());
      return true;
    }
    if (errno == EEXIST) {
      *error = ERROR_ALREADY_EXISTS;
      return false;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) {
      *error = fileError(errno);
      return false;
    }
    // A file system without hard links: rename after a look.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
      *error = ERROR_ALREADY_EXISTS;
      return false;
    }
    if (::rename(spool.c_str(), path.c_str()) != 0) {
      *error = fileError(errno);
      return false;
    }
    return true;
  }

  std::map<std::string, Face> faces_;
  bool serviceGone_ = false;            // a print service set up was not reached when last asked
  bool reached_ = false;                // a print service answered in this run
  Clock::time_point quietUntil_;        // not asked before then: it did not answer
  Clock::time_point lastWait_;          // the last second waited for it
  Clock::time_point printoutWaitFrom_;  // the printout's waits began then
};

}  // namespace

std::unique_ptr<PrBackend> PrMakeRealBackend() { return std::make_unique<CairoBackend>(); }

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
std::string PrLastFileWritten() { return g_lastFile; }
#endif

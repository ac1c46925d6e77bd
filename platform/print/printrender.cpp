// printrender.cpp - fonts through fontconfig and documents to PDF
// through cairo (printrender.h).
#include "platform/print/printrender.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <variant>

#include "platform/print/printchild.h"
#include "platform/print/printowned.h"
#include "platform/ui/cp1252.h"
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
#include "platform/print/printtest.h"
#endif

namespace {

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
// While this is set (through PrTestCrashInRender), render raises SIGSEGV before it draws anything.
bool g_crashInRender = false;
#endif

// Every metric below is divided by this, so metrics come out per unit of font size; for example,
// an ascent of 905 at the probe size becomes 0.905.
constexpr double kProbeSize = 1000.0;  // the size at which faces are measured
// A child that measures a face says nothing for at most this long.
constexpr std::int64_t kMeasureSilence = 30000;

using Surface = PrOwned<cairo_surface_t, cairo_surface_destroy>;
using Context = PrOwned<cairo_t, cairo_destroy>;
using FontFace = PrOwned<cairo_font_face_t, cairo_font_face_destroy>;
using ScaledFont = PrOwned<cairo_scaled_font_t, cairo_scaled_font_destroy>;
using FontOptions = PrOwned<cairo_font_options_t, cairo_font_options_destroy>;
using Pattern = PrOwned<FcPattern, FcPatternDestroy>;

// The PDF stream's end: appends to `pdf`. Memory that runs out there is
// noted, not thrown through cairo; the stream then fails.
struct PdfSink {
  // The caller's string; each chunk cairo writes through append is added to its end.
  std::string* pdf;
  // Set by append once an append throws; every later append fails at once, and render turns the
  // flag into std::bad_alloc only after cairo is done.
  bool outOfMemory = false;
};

// A face's key: what makes two fonts the same face.
std::string faceKey(const PrFontDesc& desc) {
  // For example, face "Arial", weight 700, italic, pitchAndFamily 34 gives "Arial|700|i|34".
  // Underline and strike-out are not part of the key, so fonts that differ only there share one
  // Face.
  return desc.face + "|" + std::to_string(desc.weight) + "|" + (desc.italic ? "i" : "r") + "|" +
         std::to_string(desc.pitchAndFamily);
}

// face stays null when fontconfig finds no match, and probe stays null when the scaled font fails;
// metrics then keep their defaults apart from what was already filled in.
struct Face {
  FontFace face;
  ScaledFont probe;
  PrFaceMetrics metrics;
};

const char* genericFace(DWORD pitchAndFamily) {
  // The family is taken from the high four bits and the pitch from the low two. For example,
  // FF_MODERN gives "Courier New", and an unknown family with FIXED_PITCH gives "monospace".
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
  // A weight of zero or less takes FW_NORMAL; the weight is then converted from the OpenType scale
  // to fontconfig's.
  int weight = desc.weight > 0 ? desc.weight : FW_NORMAL;
  FcPatternAddInteger(pat.get(), FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pat.get(), FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions fill in the pattern before FcFontMatch sees it; the match result code is
  // not looked at, only whether a pattern came back.
  FcConfigSubstitute(nullptr, pat.get(), FcMatchPattern);
  FcDefaultSubstitute(pat.get());
  FcResult result;
  return Pattern(FcFontMatch(nullptr, pat.get(), &result));
}

bool isFixed(FcPattern* p) {
  int spacing = FC_PROPORTIONAL;
  // A font with no spacing value counts as proportional; FC_MONO and anything above it counts as
  // fixed.
  if (FcPatternGetInteger(p, FC_SPACING, 0, &spacing) != FcResultMatch) return false;
  return spacing >= FC_MONO;
}

FontOptions fontOptions() {
  FontOptions o(cairo_font_options_create());
  // With hinting off, advances scale linearly, so metrics taken at the probe size and divided down
  // match text drawn at any size.
  cairo_font_options_set_hint_style(o.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o.get(), CAIRO_HINT_METRICS_OFF);
  return o;
}

Face makeFace(const PrFontDesc& desc) {
  Face f;
  std::string family = desc.face.empty() ? genericFace(desc.pitchAndFamily) : desc.face;
  Pattern found = match(family, desc);
  DWORD pitch = desc.pitchAndFamily & 0x3;
  // A fixed pitch was asked for but the family found is proportional, so the match is tried again
  // with the generic face. If that also finds nothing, the first match is kept.
  if (found && pitch == FIXED_PITCH && !isFixed(found.get())) {
    Pattern other = match(genericFace(desc.pitchAndFamily), desc);
    if (other) found = std::move(other);
  }
  // No face is made; drawText then draws nothing in this font.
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
  // The probe failed, so the sizes stay at their defaults; measure then reports the face as not
  // probed.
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
  // The average width is taken as the advance of "x".
  cairo_scaled_font_text_extents(f.probe.get(), "x", &te);
  f.metrics.aveWidth = te.x_advance / kProbeSize;
  return f;
}


// The PDF stream's writer (a PdfSink): nothing is thrown through cairo.
cairo_status_t append(void* closure, const unsigned char* data,
                             unsigned int length) noexcept {
  auto* sink = static_cast<PdfSink*>(closure);
  // Once one append has failed, this stops cairo from writing more into a string that may be
  // incomplete.
  if (sink->outOfMemory) return CAIRO_STATUS_NO_MEMORY;
  try {
    sink->pdf->append(reinterpret_cast<const char*>(data), length);
  } catch (...) {
    sink->outOfMemory = true;
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// COLORREF keeps red in the low byte; for example, 0x0000FF gives pure red (1, 0, 0).
void setColor(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                       ((c >> 16) & 0xFF) / 255.0);
}

// Coordinates are in page dots; drawPages has already set up the scale.
void drawLine(cairo_t* cr, const PrLineOp& l) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 3.0);  // about a third of a point
  cairo_move_to(cr, l.dx0, l.dy0);
  cairo_line_to(cr, l.dx1, l.dy1);
  cairo_stroke(cr);
}

void drawBitmap(cairo_t* cr, const PrBitmapOp& b) {
  // An empty bitmap or a zero source width or height is skipped; a zero source size would divide
  // by zero in the scale below.
  if (!b.bitmap || b.bitmap->width <= 0 || b.bitmap->height <= 0 || b.sw == 0 || b.sh == 0)
    return;
  int w = b.bitmap->width, h = b.bitmap->height;
  // RGB24 uses four bytes per pixel and ignores the top byte, so each pixel's top byte is masked
  // off. Rows are addressed by stride, which can be more than w*4.
  Surface img(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
  if (cairo_surface_status(img.get()) != CAIRO_STATUS_SUCCESS) return;
  // Cairo needs a flush before its data is written directly and mark_dirty afterwards.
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
  // These steps map the source rectangle onto the destination; for example, sw 100 and dw 200
  // double x, and translating by -sx puts the source's corner at dx.
  cairo_scale(cr, b.dw / b.sw, b.dh / b.sh);
  cairo_translate(cr, -b.sx, -b.sy);
  cairo_set_source_surface(cr, img.get(), 0, 0);
  // Nearest-neighbour filtering keeps pixels sharp when they are scaled up.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  // Only the source rectangle is filled, so the rest of the bitmap is not drawn.
  cairo_rectangle(cr, b.sx, b.sy, b.sw, b.sh);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

// The faces resolved so far, each made once and kept. A face is made
// whole before it is kept, so that memory running out on the way keeps
// nothing half made.
struct PrRenderer::Faces {
  std::map<std::string, Face> byKey;

  // The Face is made in full before emplace, and std::map keeps references stable, so the returned
  // reference stays valid as more faces are added.
  Face& resolve(const PrFontDesc& desc) {
    std::string key = faceKey(desc);
    auto it = byKey.find(key);
    if (it != byKey.end()) return it->second;
    Face f = makeFace(desc);
    return byKey.emplace(std::move(key), std::move(f)).first->second;
  }

  void drawText(cairo_t* cr, const PrTextOp& t) {
    Face& f = resolve(t.font);
    // Without a face, or with a size of zero or less, the text is left out.
    if (!f.face || t.emDots <= 0) return;
    // The text is CP1252, and cairo_show_text takes UTF-8.
    std::string utf8 = Cp1252ToUtf8(t.text);
    cairo_set_font_face(cr, f.face.get());
    cairo_set_font_size(cr, t.emDots);
    cairo_set_font_options(cr, fontOptions().get());
    setColor(cr, t.color);
    // t.dy is the top of the text; for example, dy 100 with ascentDots 40 puts the baseline at
    // 140.
    double baseline = t.dy + t.ascentDots;
    cairo_move_to(cr, t.dx, baseline);
    cairo_show_text(cr, utf8.c_str());
    // The underline sits 0.1 em below the baseline and the strike-out 0.25 em above it, each 0.05
    // em thick and as long as the text's advance; for example, emDots 50 gives an underline 5 dots
    // down and 2.5 dots thick.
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

  // Scaling comes first (dots to points), then the margin in dots, then fit, so fit does not
  // shrink the margin. save/restore keeps these transforms from building up from page to page.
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
};

// What a child measured of a face: its metrics and, when it has a probe,
// the advance of each character at the probe's size.
struct PrRenderer::Measured {
  PrFaceMetrics metrics;
  bool probed = false;
  // Indexed by CP1252 byte, in probe-size units; unused unless probed.
  std::array<double, 256> advance{};
};

PrRenderer::PrRenderer() : faces_(std::make_unique<Faces>()) {}

PrRenderer::~PrRenderer() {
  faces_.reset();
  // Let go of the font caches of cairo and fontconfig, so that a leak
  // checker sees nothing left; the next renderer starts them again.
  cairo_debug_reset_static_data();
  FcFini();
}

const PrRenderer::Measured& PrRenderer::measure(const PrFontDesc& font) {
  const std::string key = faceKey(font);
  auto it = measured_.find(key);
  if (it != measured_.end()) return it->second;
  // The face is resolved and measured through PrRunInChild, and the results come back as prwire
  // data in the order read below.
  auto work = [this, &font] {
    Face& f = faces_->resolve(font);
    std::string out;
    prwire::putReal(out, f.metrics.ascent);
    prwire::putReal(out, f.metrics.descent);
    prwire::putReal(out, f.metrics.aveWidth);
    prwire::putReal(out, f.metrics.maxWidth);
    prwire::putNumber(out, f.metrics.fixedPitch ? 1 : 0);
    prwire::putText(out, f.metrics.resolvedFamily);
    prwire::putNumber(out, f.probe ? 1 : 0);
    // Each of the 256 CP1252 bytes is converted to UTF-8 and measured on its own.
    for (int c = 0; f.probe && c < 256; ++c) {
      const std::string utf8 = Cp1252ToUtf8(std::string(1, static_cast<char>(c)));
      cairo_text_extents_t te;
      cairo_scaled_font_text_extents(f.probe.get(), utf8.c_str(), &te);
      prwire::putReal(out, te.x_advance);
    }
    return out;
  };
  PrChildEnd end = PrRunInChild(work, kMeasureSilence);
  if (end.kind == PrChildEnd::kMemory) throw std::bad_alloc();
  Measured m;
  // If the child fails, this result keeps the family as asked, default metrics and no probe; it is
  // cached all the same, so the face is not measured again.
  m.metrics.resolvedFamily = font.face.empty() ? genericFace(font.pitchAndFamily) : font.face;
  prwire::Reader in(end.data);
  if (end.kind == PrChildEnd::kDone) {
    PrFaceMetrics got;
    got.ascent = in.real();
    got.descent = in.real();
    got.aveWidth = in.real();
    got.maxWidth = in.real();
    got.fixedPitch = in.number() != 0;
    got.resolvedFamily = in.text();
    const bool probed = in.number() != 0;
    for (int c = 0; probed && c < 256; ++c) m.advance[static_cast<size_t>(c)] = in.real();
    // The record is taken only when every field was read; otherwise the defaults above stay and
    // probed stays false.
    if (in.ok()) {
      m.metrics = std::move(got);
      m.probed = probed;
    }
  }
  return measured_.emplace(key, std::move(m)).first->second;
}

PrFaceMetrics PrRenderer::metrics(const PrFontDesc& font) { return measure(font).metrics; }

// The sum of the characters' advances, in the order cairo adds them up.
double PrRenderer::advance(const PrFontDesc& font, const std::string& text) {
  const Measured& m = measure(font);
  // Without a probe the width is the length times the average width; for example, 5 bytes at 0.6
  // gives 3.0.
  if (!m.probed) return static_cast<double>(text.size()) * m.metrics.aveWidth;
  double x = 0;
  // The advances are summed at the probe size and divided once; for example, 600 plus 500 gives
  // 1.1.
  for (unsigned char c : text) x += m.advance[c];
  return x / kProbeSize;
}

bool PrRenderer::render(const PrDocument& doc, std::string& pdf) {
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_crashInRender) std::raise(SIGSEGV);
#endif
  // This converts dots to PDF points: a width of W dots becomes W*72/kPrDotsPerInch points.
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
      faces_->drawPages(doc, cr.get(), scale);
    }  // the context goes before the surface is finished
    // finish writes the rest of the PDF through append; the status then shows whether every write
    // and drawing step succeeded.
    cairo_surface_finish(s.get());
    ok = cairo_surface_status(s.get()) == CAIRO_STATUS_SUCCESS;
  }
  // Thrown only after the surface is gone, so the exception never passes through cairo.
  if (sink.outOfMemory) throw std::bad_alloc();
  return ok;
}

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
void PrTestCrashInRender(bool crash) { g_crashInRender = crash; }
#endif

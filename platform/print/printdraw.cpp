// printdraw.cpp - the printing layer's emulated drawing: mapping modes
// and coordinates, paper sizes, fonts and their metrics, text, lines and
// bitmaps.
//
// Every drawing call works on a context of the handle tables (printstate.h)
// and adds its operation, in device dots beside the logical values passed,
// to the page being built; the backend measures the fonts. The bitmap
// resources that LoadBitmapA finds are registered here.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/print/printdev.h"
#include "platform/print/printstate.h"
#include "platform/print/winprint.h"

using prstate::adopt;
using prstate::Call;
using prstate::dcOf;
using prstate::fmt;
using prstate::nameOf;
using prstate::objectOf;
using prstate::quoted;
using prstate::selectedElsewhere;
using prstate::setLastError;

namespace {

// Resource ids stand below this bound in a resource name (MAKEINTRESOURCEA).
constexpr std::uintptr_t kResourceIdLimit = 0x10000;

// The only module handle there is: GetModuleHandleA(nullptr) answers its address, and LoadBitmapA
// refuses any other module.
PrModule g_module{0};
// Bitmap resources by id, filled by PrRegisterBitmap. A later registration under the same id
// replaces the entry, while handles made earlier keep the data they share. An entry with width 0
// is found but refused by LoadBitmapA.
std::map<int, std::shared_ptr<const PrBitmapData>> g_bitmaps;

// ---- coordinates ----

double unitsPerInch(const PrDc& dc) {
  // Logical units per inch for the mapping mode; MM_TEXT falls to the default, where a logical
  // unit is one device dot. For example, MM_LOMETRIC counts tenths of a millimetre, 254 to the
  // inch.
  switch (dc.mapMode) {
    case MM_LOMETRIC:
      return 254.0;
    case MM_HIMETRIC:
      return 2540.0;
    case MM_LOENGLISH:
      return 100.0;
    case MM_HIENGLISH:
      return 1000.0;
    case MM_TWIPS:
      return 1440.0;
    default:
      return dc.dpi;
  }
}

// Every mode but MM_TEXT has y growing upward. With the origin fixed at the top left, content
// below it has negative logical y, and the device value is negated.
bool flipsY(const PrDc& dc) { return dc.mapMode != MM_TEXT; }

// In MM_LOMETRIC at 600 dpi, x = 254 (one inch) gives 254 * 600 / 254 = 600 dots.
double toDevX(const PrDc& dc, double x) { return x * dc.dpi / unitsPerInch(dc); }
// In MM_LOMETRIC at 600 dpi, y = -254 is negated first and lands 600 dots down the page.
double toDevY(const PrDc& dc, double y) {
  return (flipsY(dc) ? -y : y) * dc.dpi / unitsPerInch(dc);
}
// Inverse of toDevX; results are not rounded here, so callers round once at the end.
double toLogX(const PrDc& dc, double x) { return x * unitsPerInch(dc) / dc.dpi; }
double toLogY(const PrDc& dc, double y) {
  return (flipsY(dc) ? -y : y) * unitsPerInch(dc) / dc.dpi;
}

// A font as realised in a context: its em in logical units and in dots.
struct Realised {
  PrFaceMetrics m;
  // The em in the context's logical units; emDots is the same length in device dots.
  double emLog;
  double emDots;
};

// Asks the backend for the face's metrics on every call. A negative height is the em itself. A
// positive one is the cell (ascent + descent), so 115 with ascent 0.9 and descent 0.25 gives an em
// of 115 / 1.15 = 100. Zero takes 12 points, a sixth of an inch, which is 100 dots at 600 dpi. The
// cell > 0 guard keeps a face with zero metrics from dividing by zero.
Realised realise(const PrDc& dc, const PrGdiObject& font) {
  Realised r;
  r.m = PrCurrentBackend().metrics(font.font);
  double cell = r.m.ascent + r.m.descent;
  if (font.font.height < 0) {
    r.emLog = -static_cast<double>(font.font.height);
  } else if (font.font.height > 0) {
    r.emLog = font.font.height / (cell > 0 ? cell : 1.0);
  } else {
    // The device's own size: 12 points.
    r.emLog = toLogX(dc, dc.dpi / 6.0);
  }
  // Converted with the x scale, so the em stays positive even in modes that flip y.
  r.emDots = toDevX(dc, r.emLog);
  return r;
}

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
LONG roundL(double v) { return static_cast<LONG>(std::lround(v)); }

// Descent is taken as height minus ascent, so the two always add up to tmHeight despite rounding.
// With an em of 100, ascent 0.9 and descent 0.25, this gives height 115, ascent 90, descent 25 and
// internal leading 15.
void fillMetrics(const Realised& r, const PrGdiObject& font, TEXTMETRICA* tm) {
  std::memset(tm, 0, sizeof *tm);
  tm->tmHeight = roundL(r.emLog * (r.m.ascent + r.m.descent));
  tm->tmAscent = roundL(r.emLog * r.m.ascent);
  tm->tmDescent = tm->tmHeight - tm->tmAscent;
  tm->tmInternalLeading = tm->tmHeight - roundL(r.emLog);
  tm->tmExternalLeading = 0;
  tm->tmAveCharWidth = roundL(r.emLog * r.m.aveWidth);
  tm->tmMaxCharWidth = roundL(r.emLog * r.m.maxWidth);
  // A font created with weight 0 reports FW_NORMAL.
  tm->tmWeight = font.font.weight ? font.font.weight : FW_NORMAL;
  tm->tmDigitizedAspectX = kPrDotsPerInch;
  tm->tmDigitizedAspectY = kPrDotsPerInch;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = font.font.italic;
  tm->tmUnderlined = font.font.underline;
  tm->tmStruckOut = font.font.strikeOut;
  // Keeps the family nibble as created. Bit 0 is set when the face is not fixed-pitch, following
  // the TEXTMETRIC convention, and bit 0x04 is always set.
  tm->tmPitchAndFamily =
      static_cast<BYTE>((font.font.pitchAndFamily & 0xF0) | (r.m.fixedPitch ? 0 : 1) | 0x04);
  tm->tmCharSet = static_cast<BYTE>(font.font.charSet);
}

// A null text gives "", and a negative count takes the whole NUL-terminated string. Otherwise it
// reads at most count bytes and stops at a NUL, so "abc" with count 10 gives "abc".
std::string textOf(LPCSTR text, int count) {
  if (!text) return "";
  if (count < 0) return text;
  return std::string(text, strnlen(text, static_cast<size_t>(count)));
}

// '&' marks an access key: it is dropped, "&&" stands for '&'.
std::string withoutPrefix(const std::string& s) {
  // For example, "a&&b&c" becomes "a&bc", and a lone '&' at the end is dropped.
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      if (i + 1 < s.size() && s[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

}  // namespace

// ---- paper sizes and bitmap resources --------------------------------------------

bool PrPaperDots(short paper, int* width, int* height) {
  // Sizes in millimetres, portrait.
  double w, h;
  // Millimetres are converted at 25.4 per inch and rounded. A4 comes to 4961 x 7016 dots, and
  // Letter (8.5 x 11 inches) to 5100 x 6600.
  switch (paper) {
    case DMPAPER_A4:
      w = 210, h = 297;
      break;
    case DMPAPER_A5:
      w = 148, h = 210;
      break;
    case DMPAPER_A3:
      w = 297, h = 420;
      break;
    case DMPAPER_LETTER:
      w = 215.9, h = 279.4;
      break;
    default:
      return false;
  }
  *width = static_cast<int>(std::lround(w * kPrDotsPerInch / 25.4));
  *height = static_cast<int>(std::lround(h * kPrDotsPerInch / 25.4));
  return true;
}

// Compares the printable areas, each sheet less a margin on every side. A4 portrait gives 4761 x
// 6816. Letter portrait gives 4900 / 4761 = 1.029 across and 6400 / 6816 = 0.939 down, so the
// result is 0.939. Larger sheets clamp to 1, so pages are never enlarged, and a sheet smaller than
// its margins clamps to 0.
double PrFitScale(int paperWidthDots, int paperHeightDots) {
  int a4w, a4h;
  PrPaperDots(DMPAPER_A4, &a4w, &a4h);
  double sx = static_cast<double>(paperWidthDots - 2 * kPrMarginDots) / (a4w - 2 * kPrMarginDots);
  double sy = static_cast<double>(paperHeightDots - 2 * kPrMarginDots) / (a4h - 2 * kPrMarginDots);
  return std::clamp(std::min(sx, sy), 0.0, 1.0);
}

// Without a positive size and pixels, an empty entry is stored. The pixel count is multiplied in
// size_t rather than int.
void PrRegisterBitmap(int id, int width, int height, const std::uint32_t* pixels) {
  auto b = std::make_shared<PrBitmapData>();
  if (width > 0 && height > 0 && pixels) {
    b->width = width;
    b->height = height;
    b->pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  g_bitmaps[id] = b;
}

// ---- mapping modes and coordinates ------------------------------------------------

int SetMapMode(HDC h, int mode) {
  auto c = Call<int>::on("SetMapMode", h, PR_LOG(fmt(", %d", mode)));
  PrDc* dc = c.open(dcOf(h), 0);
  if (!dc) return c.answer();
  // Any mode outside MM_TEXT..MM_TWIPS fails and leaves the context's mode unchanged; success
  // answers the previous mode.
  if (mode < MM_TEXT || mode > MM_TWIPS) return c.fail(ERROR_INVALID_PARAMETER, 0);
  int previous = dc->mapMode;
  dc->mapMode = mode;
  return c.ok(previous);
}

int GetMapMode(HDC h) {
  auto c = Call<int>::on("GetMapMode", h);
  PrDc* dc = c.open(dcOf(h), 0);
  if (!dc) return c.answer();
  return c.ok(dc->mapMode);
}

BOOL GetWindowExtEx(HDC h, SIZE* size) {
  auto c = Call<BOOL>::on("GetWindowExtEx", h);
  PrDc* dc = c.open(dcOf(h), FALSE);
  if (!dc) return c.answer();
  if (!size) return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  // MM_TEXT and memory contexts report 1 x 1. Otherwise the extent is the printable area in
  // logical units, with both axes converted by toLogX so cy stays positive. A4 portrait in
  // MM_LOMETRIC at 600 dpi gives 2015 x 2885.
  if (dc->mapMode == MM_TEXT || dc->memory) {
    size->cx = 1;
    size->cy = 1;
  } else {
    size->cx = roundL(toLogX(*dc, dc->paperW - 2 * kPrMarginDots));
    size->cy = roundL(toLogX(*dc, dc->paperH - 2 * kPrMarginDots));
  }
  return c.ok(TRUE, PR_LOG(fmt(" -> %d %d", size->cx, size->cy)));
}

namespace {

// The window and the viewport keep their origin at (0, 0).
BOOL zeroOrigin(const char* call, HDC h, POINT* origin) {
  // No call sets an origin, so both answers are always (0, 0).
  auto c = Call<BOOL>::on(call, h);
  if (!c.open(dcOf(h), FALSE)) return c.answer();
  if (!origin) return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  *origin = POINT{0, 0};
  return c.ok(TRUE);
}

}  // namespace

BOOL GetWindowOrgEx(HDC h, POINT* origin) { return zeroOrigin("GetWindowOrgEx", h, origin); }

BOOL GetViewportOrgEx(HDC h, POINT* origin) { return zeroOrigin("GetViewportOrgEx", h, origin); }

namespace {

// Converts in place, rounding each coordinate separately, so a round trip can drift: one device
// dot in MM_LOMETRIC at 600 dpi becomes 0.42 and rounds to 0. A null array or negative count fails
// before any point changes; a count of 0 succeeds and changes nothing. Only the first point is
// logged.
BOOL convertPoints(const char* call, HDC h, POINT* points, int count, bool toLogical) {
  auto c = Call<BOOL>::on(call, h, PR_LOG(fmt(", %d", count)));
  PrDc* dc = c.open(dcOf(h), FALSE);
  if (!dc) return c.answer();
  if (!points || count < 0) return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  for (int i = 0; i < count; ++i) {
    POINT& p = points[i];
    if (toLogical) {
      p = POINT{roundL(toLogX(*dc, p.x)), roundL(toLogY(*dc, p.y))};
    } else {
      p = POINT{roundL(toDevX(*dc, p.x)), roundL(toDevY(*dc, p.y))};
    }
  }
  return c.ok(TRUE,
              count > 0 ? PR_LOG(fmt(" -> (%d, %d)", points[0].x, points[0].y)) : std::string());
}

}  // namespace

BOOL DPtoLP(HDC h, POINT* points, int count) {
  return convertPoints("DPtoLP", h, points, count, true);
}
BOOL LPtoDP(HDC h, POINT* points, int count) {
  return convertPoints("LPtoDP", h, points, count, false);
}

// ---- fonts and text ------------------------------------------------------------------

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  Call<HFONT> c("CreateFontA",
                PR_LOG(fmt("%d, %d, %d, %d, %d, %u, %u, %u, %u, %u, 0x%x, %u, 0x%x, %s", height,
                           width, escapement, orientation, weight, static_cast<unsigned>(italic),
                           static_cast<unsigned>(underline), static_cast<unsigned>(strikeOut),
                           static_cast<unsigned>(charSet), static_cast<unsigned>(outPrecision),
                           static_cast<unsigned>(clipPrecision), static_cast<unsigned>(quality),
                           static_cast<unsigned>(pitchAndFamily), quoted(face).c_str())));
  if (!c.open()) return c.answer();
  if (weight < 0 || weight > 1000) return c.fail(ERROR_INVALID_PARAMETER, nullptr);
  // Only height, weight, the three flags, charSet, pitchAndFamily and face are kept; width,
  // escapement, orientation, the precisions and quality are only logged. A null face becomes "".
  auto f = std::make_unique<PrGdiObject>(
      PrGdiObject{PrGdiObject::Kind::Font, false,
                  PrFontDesc{height, weight, italic != 0, underline != 0, strikeOut != 0, charSet,
                             pitchAndFamily, face ? face : ""},
                  nullptr});
  // The raw pointer is taken before adopt takes ownership, since it is the handle returned.
  PrGdiObject* h = f.get();
  const std::string handle = adopt(std::move(f), "font");
  return c.made(h, PR_LOG(handle));
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ object) {
  Call<HGDIOBJ> c("SelectObject", PR_LOG(fmt("%s, %s", nameOf(h).c_str(), nameOf(object).c_str())));
  if (!c.open()) return c.answer();
  PrDc* dc = dcOf(h);
  PrGdiObject* o = objectOf(object);
  if (!dc || !o) return c.fail(ERROR_INVALID_HANDLE, nullptr);
  HGDIOBJ previous;
  // Anything that is not a font is treated as a bitmap. A bitmap goes only into a memory context,
  // and a non-stock bitmap already selected in another context is refused. The answer is the
  // previously selected object of the same kind.
  if (o->kind == PrGdiObject::Kind::Font) {
    previous = dc->font;
    dc->font = o;
  } else {
    // A bitmap goes into one memory context at a time.
    if (!dc->memory || (!o->stock && selectedElsewhere(dc, o)))
      return c.fail(ERROR_INVALID_PARAMETER, nullptr);
    previous = dc->bitmap;
    dc->bitmap = o;
  }
  return c.made(previous, PR_LOG(nameOf(previous)));
}

BOOL GetTextMetricsA(HDC h, TEXTMETRICA* metrics) {
  auto c = Call<BOOL>::on("GetTextMetricsA", h);
  PrDc* dc = c.open(dcOf(h), FALSE);
  if (!dc) return c.answer();
  if (!metrics) return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  fillMetrics(realise(*dc, *dc->font), *dc->font, metrics);
  return c.ok(TRUE, PR_LOG(fmt(" (%s) -> height %d", nameOf(dc->font).c_str(), metrics->tmHeight)));
}

BOOL GetTextExtentPointA(HDC h, LPCSTR text, int count, SIZE* size) {
  std::string s = textOf(text, count);
  auto c = Call<BOOL>::on("GetTextExtentPointA", h,
                          PR_LOG(fmt(", %s, %d", quoted(s.c_str()).c_str(), count)));
  PrDc* dc = c.open(dcOf(h), FALSE);
  if (!dc) return c.answer();
  if (!text || !size || count < 0) return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  Realised r = realise(*dc, *dc->font);
  TEXTMETRICA tm;
  fillMetrics(r, *dc->font, &tm);
  // The width is the em in logical units times the backend's advance in ems, so 100 and 2.35 give
  // 235. The height is tmHeight, whatever the text.
  size->cx = roundL(r.emLog * PrCurrentBackend().advance(dc->font->font, s));
  size->cy = tm.tmHeight;
  return c.ok(TRUE, PR_LOG(fmt(" -> %d %d", size->cx, size->cy)));
}

COLORREF SetTextColor(HDC h, COLORREF color) {
  auto c =
      Call<COLORREF>::on("SetTextColor", h, PR_LOG(fmt(", 0x%06x", static_cast<unsigned>(color))));
  PrDc* dc = c.open(dcOf(h), CLR_INVALID);
  if (!dc) return c.answer();
  COLORREF previous = dc->color;
  // Only the low 24 bits are kept; the previous colour is answered.
  dc->color = color & 0xFFFFFFu;
  return c.ok(previous);
}

COLORREF GetTextColor(HDC h) {
  auto c = Call<COLORREF>::on("GetTextColor", h);
  PrDc* dc = c.open(dcOf(h), CLR_INVALID);
  if (!dc) return c.answer();
  return c.ok(dc->color);
}

int DrawTextA(HDC h, LPCSTR text, int count, RECT* rect, UINT format) {
  std::string s = textOf(text, count);
  auto c = Call<int>::on("DrawTextA", h,
                         PR_LOG(fmt(", %s, %d, (%d, %d, %d, %d), 0x%x", quoted(s.c_str()).c_str(),
                                    count, rect ? rect->left : 0, rect ? rect->top : 0,
                                    rect ? rect->right : 0, rect ? rect->bottom : 0, format)));
  PrDc* dc = c.open(dcOf(h), 0);
  if (!dc) return c.answer();
  // Text is recorded only in a printing context inside a page; memory contexts are refused.
  if (!text || !rect || dc->memory || !dc->inPage) return c.fail(ERROR_INVALID_PARAMETER, 0);
  // Apart from DT_NOPREFIX, the format flags are not applied: the text is placed at the
  // rectangle's top left.
  if (!(format & DT_NOPREFIX)) s = withoutPrefix(s);
  Realised r = realise(*dc, *dc->font);
  TEXTMETRICA tm;
  fillMetrics(r, *dc->font, &tm);
  PrTextOp op;
  op.font = dc->font->font;
  op.resolvedFamily = r.m.resolvedFamily;
  op.x = rect->left;
  op.y = rect->top;
  op.dx = toDevX(*dc, rect->left);
  op.dy = toDevY(*dc, rect->top);
  op.emDots = r.emDots;
  // The ascent in dots lets the backend place the baseline below the recorded top.
  op.ascentDots = r.emDots * r.m.ascent;
  op.text = s;
  op.color = dc->color;
  // Appended to the last page of the context's document, the page being built.
  dc->doc->pages.back().ops.emplace_back(std::move(op));
  // The answer is the font's cell height, however long the text is.
  return c.ok(static_cast<int>(tm.tmHeight));
}

BOOL MoveToEx(HDC h, int x, int y, POINT* previous) {
  auto c = Call<BOOL>::on("MoveToEx", h, PR_LOG(fmt(", %d, %d", x, y)));
  PrDc* dc = c.open(dcOf(h), FALSE);
  if (!dc) return c.answer();
  // Only the position is stored, so this works in memory contexts and outside pages too.
  if (previous) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return c.ok(TRUE);
}

BOOL LineTo(HDC h, int x, int y) {
  auto c = Call<BOOL>::on("LineTo", h, PR_LOG(fmt(", %d, %d", x, y)));
  PrDc* dc = c.open(dcOf(h), FALSE);
  if (!dc) return c.answer();
  // A refused line leaves the current position where it was.
  if (dc->memory || !dc->inPage) return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  PrLineOp op{dc->pos.x,      dc->pos.y,     x, y, toDevX(*dc, dc->pos.x), toDevY(*dc, dc->pos.y),
              toDevX(*dc, x), toDevY(*dc, y)};
  dc->doc->pages.back().ops.emplace_back(op);
  // The end point becomes the start of the next LineTo.
  dc->pos = POINT{x, y};
  return c.ok(TRUE);
}

// ---- bitmaps -----------------------------------------------------------------------

HINSTANCE GetModuleHandleA(LPCSTR name) {
  // Only a null name, the program itself, is answered. Any name fails without going through Call's
  // logging.
  if (name) {
    setLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &g_module;
}

HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name) {
  auto id = reinterpret_cast<std::uintptr_t>(name);
  // Values below the bound are resource ids; anything above is a string pointer and is quoted.
  Call<HBITMAP> c("LoadBitmapA", id < kResourceIdLimit
                                     ? PR_LOG(fmt("module, #%u", static_cast<unsigned>(id)))
                                     : PR_LOG(quoted(name)));
  if (!c.open()) return c.answer();
  // String names are never found; only ids registered through PrRegisterBitmap can load.
  if (module != &g_module || id >= kResourceIdLimit)
    return c.fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  auto it = g_bitmaps.find(static_cast<int>(id));
  if (it == g_bitmaps.end() || it->second->width <= 0)
    return c.fail(ERROR_RESOURCE_NAME_NOT_FOUND, nullptr);
  // Each load makes a new handle that shares the registered pixel data.
  auto b = std::make_unique<PrGdiObject>(
      PrGdiObject{PrGdiObject::Kind::Bitmap, false, PrFontDesc{}, it->second});
  PrGdiObject* h = b.get();
  const std::string handle = adopt(std::move(b), "bitmap");
  return c.made(h, PR_LOG(handle));
}

int GetObjectA(HGDIOBJ object, int size, void* out) {
  auto c = Call<int>::on("GetObjectA", object, PR_LOG(fmt(", %d", size)));
  PrGdiObject* o = c.open(objectOf(object), 0);
  if (!o) return c.answer();
  // Only bitmaps are described, and only into a buffer of at least sizeof(BITMAP).
  if (o->kind != PrGdiObject::Kind::Bitmap || !o->bitmap || !out ||
      size < static_cast<int>(sizeof(BITMAP)))
    return c.fail(ERROR_INVALID_PARAMETER, 0);
  // Described as 24 bits per pixel in one plane, rows padded to 4 bytes: width 10 gives (240 + 31)
  // / 32 * 4 = 32 bytes. bmBits is null.
  BITMAP bm{0,  o->bitmap->width, o->bitmap->height, ((o->bitmap->width * 24 + 31) / 32) * 4, 1,
            24, nullptr};
  std::memcpy(out, &bm, sizeof bm);
  return c.ok(static_cast<int>(sizeof bm), PR_LOG(fmt(" -> %d x %d", bm.bmWidth, bm.bmHeight)));
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs,
                DWORD rop) {
  auto c =
      Call<BOOL>::on("StretchBlt", dst,
                     PR_LOG(fmt(", %d, %d, %d, %d, %s, %d, %d, %d, %d, 0x%x", x, y, w, h,
                                nameOf(src).c_str(), xs, ys, ws, hs, static_cast<unsigned>(rop))));
  PrDc* s = dcOf(src);
  // A source that is not a context yields null here, so the call fails as a bad destination would.
  PrDc* d = c.open(s ? dcOf(dst) : nullptr, FALSE);
  if (!d) return c.answer();
  // Only SRCCOPY from a memory context holding a bitmap, into a page of a printing context.
  if (rop != SRCCOPY || d->memory || !d->inPage || !s->memory || !s->bitmap || !s->bitmap->bitmap)
    return c.fail(ERROR_INVALID_PARAMETER, FALSE);
  PrBitmapOp op;
  op.bitmap = s->bitmap->bitmap;
  op.x = x, op.y = y, op.w = w, op.h = h;
  op.dx = toDevX(*d, x);
  op.dy = toDevY(*d, y);
  // Extents are differences of converted corners, so they keep their sign. In MM_LOMETRIC at 600
  // dpi, y 0 with h -254 gives dy 0 and dh 600, and a positive h would give a negative dh.
  op.dw = toDevX(*d, x + w) - op.dx;
  op.dh = toDevY(*d, y + h) - op.dy;
  // The source is mapped through the source context's own mode, not the destination's.
  op.sx = toDevX(*s, xs);
  op.sy = toDevY(*s, ys);
  op.sw = toDevX(*s, xs + ws) - op.sx;
  op.sh = toDevY(*s, ys + hs) - op.sy;
  d->doc->pages.back().ops.emplace_back(std::move(op));
  return c.ok(TRUE);
}

// printrender.h - the real backend's renderer: fonts through fontconfig,
// documents to PDF through cairo.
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
// that of A4 portrait, for which the program lays its pages out.
//
// Every object of cairo and fontconfig is held by an owner that releases
// it on every way out; nothing throws through the libraries' own code.
// The libraries are called in child processes only (printchild.h): a face
// is measured there once, its metrics and the advance of each of the 256
// characters kept by the program, which adds them up for a text as cairo
// does (no kerning), and the PDF is rendered in the child that hands it
// on. A face whose measuring fails is measured as one that nothing
// matches.
#ifndef ZOLMA_PLATFORM_PRINT_PRINTRENDER_H
#define ZOLMA_PLATFORM_PRINT_PRINTRENDER_H

#include <map>
#include <memory>
#include <string>

#include "platform/print/printdev.h"

class PrRenderer {
 public:
  PrRenderer();
  ~PrRenderer();
  PrRenderer(const PrRenderer&) = delete;
  PrRenderer& operator=(const PrRenderer&) = delete;

  PrFaceMetrics metrics(const PrFontDesc& font);
  // The advance width of a text (code page 1252) in ems.
  double advance(const PrFontDesc& font, const std::string& text);
  // In a child: the document's pages as PDF into `pdf`: false when cairo
  // fails; memory that runs out in our own code is thrown
  // (std::bad_alloc) once cairo has let go of it all.
  bool render(const PrDocument& doc, std::string& pdf);

 private:
  struct Faces;
  struct Measured;
  const Measured& measure(const PrFontDesc& font);

  std::unique_ptr<Faces> faces_;  // in a child: the faces it resolved
  std::map<std::string, Measured> measured_;
};

#endif  // ZOLMA_PLATFORM_PRINT_PRINTRENDER_H

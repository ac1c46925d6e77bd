// printfile.h - the file printer "PDF-Datei": each document a PDF file in
// the folder that the layer's settings name (printer "druck").
//
// At the start of a document (begin) the folder is made when missing and
// the document's file is created under a temporary name in it,
// ".zolma-PID-N.tmp", so that a folder it cannot write to fails before
// anything is drawn. The PDF is written into that file (write), and the
// file then gets its name (name): the document's name and the time, with
// "-2", "-3", ... when that file exists. An existing file is never
// replaced, and no partial file is ever left behind: the temporary file
// is removed when its ticket goes, and named in advance for the
// fatal-signal handler (procsig.h), which removes it after a crash.
//
// A temporary file whose process is no longer alive is what a run that
// was killed left: begin removes such files and the note of the printout
// says so.
//
// Failures carry the folder and the system's own text for the cause
// (PrStatus), with the layer's codes: ERROR_ACCESS_DENIED, ERROR_PATH_NOT_FOUND,
// ERROR_DISK_FULL, ERROR_WRITE_FAULT, ERROR_OPEN_FAILED.
#ifndef ZOLMA_PLATFORM_PRINT_PRINTFILE_H
#define ZOLMA_PLATFORM_PRINT_PRINTFILE_H

#include <string>

#include "platform/print/printdev.h"

// Creates the document's temporary file; its ticket (doc.ticket) holds it.
// `headline` heads the note when the file is named ("Gedruckt: " or a
// stand-in's words). False with *status set when the folder cannot take
// it.
bool PrFileBegin(PrDocument& doc, const std::string& headline, PrStatus* status);
// True when the document's ticket is the file printer's.
bool PrFileHolds(const PrDocument& doc);
// Writes the PDF into the document's temporary file: false with *status
// set. Calls no library but the C library's file functions.
bool PrFileWrite(const PrDocument& doc, const std::string& pdf, PrStatus* status);
// Gives the written file its name: true with *note saying where it went;
// false with *status set. Either way the ticket holds no file after.
bool PrFileName(PrDocument& doc, PrStatus* status, std::string* note);

// The layer's code and the reason for a system error `err` on the file
// printer's folder.
PrStatus PrFileStatus(int err);

#endif  // ZOLMA_PLATFORM_PRINT_PRINTFILE_H

// Debug log and byte-string helpers.
//
// Owns the process-wide log stream (null at start) and the German 7-bit
// conversion table. The helpers treat every byte as unsigned and use the
// fixed white-space set of StrIsSpace, never the locale.
#include "support/utlog.h"

#include <climits>
#include <cstdarg>
#include <cstring>

namespace {

std::FILE* g_log = nullptr;

void LogV(int level, bool flush, const char* format, va_list ap) {
  if (!g_log || level < kUtLogMinLevel || !format) return;
  std::vfprintf(g_log, format, ap);
  std::fputc('\n', g_log);
  if (flush) std::fflush(g_log);
}

// The German 7-bit table.
constexpr struct German7Bit {
  unsigned char t[256];
  constexpr German7Bit() : t() {
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i < 0x80 ? i : ' ');
    t[0x81] = '}';   // ue
    t[0x84] = '{';   // ae
    t[0x8E] = '[';   // Ae
    t[0x94] = '|';   // oe
    t[0x99] = '\\';  // Oe
    t[0x9A] = ']';   // Ue
    t[0xE1] = '~';   // sharp s
  }
} kGerman7Bit;

}  // namespace

void UtLogSetStream(std::FILE* stream) { g_log = stream; }

std::FILE* UtLogStream() { return g_log; }

void UtLogWrite(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogV(level, true, format, ap);
  va_end(ap);
}

void UtLogWriteNoFlush(int level, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  LogV(level, false, format, ap);
  va_end(ap);
}

char* StrTrimRight(char* text) {
  if (!text) return nullptr;
  std::size_t n = std::strlen(text);
  while (n > 0 && StrIsSpace(static_cast<unsigned char>(text[n - 1]))) --n;
  text[n] = '\0';
  return text;
}

unsigned char* StrTranslate(unsigned char* bytes, std::size_t n, const unsigned char table[256]) {
  if (!bytes || !table) return bytes;
  for (std::size_t i = 0; i < n; ++i) bytes[i] = table[bytes[i]];
  return bytes;
}

char* UtToGerman7Bit(char* bytes, int n) {
  if (!bytes || n <= 0) return bytes;
  StrTranslate(reinterpret_cast<unsigned char*>(bytes), static_cast<std::size_t>(n), kGerman7Bit.t);
  return bytes;
}

void StrReverse(char* target, const char* source, std::size_t n) {
  if (!target || !source || n == 0) return;
  if (target == source) {
    for (std::size_t i = 0, j = n - 1; i < j; ++i, --j) {
      char c = target[i];
      target[i] = target[j];
      target[j] = c;
    }
    return;
  }
  for (std::size_t i = 0; i < n; ++i) target[i] = source[n - 1 - i];
}

namespace {

// A field read character by character: it ends after its length or at a
// terminator, whichever comes first, so a short string is never read
// beyond its end.
struct Feld {
  const char* text;
  int length;
  int i = 0;
  bool atEnd() const { return i >= length || text[i] == '\0'; }
  unsigned char ch() const { return static_cast<unsigned char>(text[i]); }
  void skipSpace() {
    while (!atEnd() && StrIsSpace(ch())) ++i;
  }
};

int Refuse(int* error) {
  *error = 1;
  return 0;
}

// The digits at the field's position into *value; false when the number
// does not fit an int.
bool ReadDigits(Feld& f, int* value, bool* digits) {
  while (!f.atEnd() && f.ch() >= '0' && f.ch() <= '9') {
    const int d = f.ch() - '0';
    if (*value > (INT_MAX - d) / 10) return false;
    *value = *value * 10 + d;
    *digits = true;
    ++f.i;
  }
  return true;
}

}  // namespace

int StrToIntFeld(const char* field, int length, int* error) {
  int dummy;
  if (!error) error = &dummy;
  *error = 0;
  if (!field || length <= 0) return Refuse(error);
  Feld f{field, length};
  f.skipSpace();
  if (f.i >= length) return Refuse(error);  // white space only
  bool negative = false;
  if (!f.atEnd() && (f.ch() == '+' || f.ch() == '-')) {
    negative = f.ch() == '-';
    ++f.i;
    if (f.atEnd()) return Refuse(error);  // a sign alone
  }
  int value = 0;
  bool digits = false;
  if (!ReadDigits(f, &value, &digits)) return Refuse(error);
  f.skipSpace();
  if (!f.atEnd() || !digits) *error = 1;
  return negative ? -value : value;
}

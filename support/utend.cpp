// utend.cpp - the runtime's abrupt ends and their last words (utend.h).
#include "support/utend.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*g_lastWords)(int) = nullptr;
}  // namespace

void UtSetLastWords(void (*lastWords)(int)) { g_lastWords = lastWords; }

void UtEndProcess(int code) {
  std::fflush(nullptr);
  if (g_lastWords) g_lastWords(code);
  std::_Exit(code);
}

// utend.cpp - the runtime's abrupt ends and their last words (utend.h).
#include "support/utend.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*g_lastWords)(bool) = nullptr;
}  // namespace

void UtSetLastWords(void (*lastWords)(bool)) { g_lastWords = lastWords; }

void UtEndProcess(int code, bool noMemory) {
  std::fflush(nullptr);
  if (g_lastWords) g_lastWords(noMemory);
  std::_Exit(code);
}

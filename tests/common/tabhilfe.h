// Small helpers of the table manager's tests (tests/dm, tests/dmnet): every
// outstanding load of a table released, a text made of given bytes, a
// fixed-width field as a string, and a protected call that reports the
// raise it caught.
#ifndef ZOLMA_TESTS_COMMON_TABHILFE_H
#define ZOLMA_TESTS_COMMON_TABHILFE_H

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/dtacc/dm/dm.h"
#include "support/msg.h"

namespace tabhilfe {

// Releases every outstanding load of the table (at most 40000, so that a
// count that does not fall cannot hang a test).
void UnloadAll(DbTabDesc* tab);

// A text of the given bytes (for names with bytes 0x80 .. 0xFF).
std::string Raw(std::initializer_list<unsigned> bytes);

// The n characters of a fixed-width field as a string.
std::string Field(const char* p, std::size_t n);

// What a protected call caught: raise code 0 when nothing was raised.
struct Raised {
  int code = 0;
  std::string ssid;
  unsigned number = 0;
  std::string types;                // the stored type letters
  std::vector<std::string> params;  // the 's' parameters, in order
};

// The record of a protected block that ended with `code`: the message the
// raise left in the frame read and freed.
Raised RaisedFrom(int code, MsgTrapFrame& frame);

// Runs fn inside a trap frame and reports what it raised.
template <class F>
Raised Catch(F&& fn) {
  MsgTrapFrame frame;
  const int code = MsgTry(frame, std::forward<F>(fn));
  return RaisedFrom(code, frame);
}

}  // namespace tabhilfe

#endif  // ZOLMA_TESTS_COMMON_TABHILFE_H

// Test support for the network tables (GREN, NGAT, TDRG, RBGT, STEN, LOST,
// NESR): a private working directory for the data files (the loader opens
// them from the current directory), registration of a table's physical
// name, a protected load that reports the raise it caught, and a full
// unload for the end of a test.
#ifndef ZOLMA_TESTS_DMNET_DMNET_FIXTURE_H
#define ZOLMA_TESTS_DMNET_DMNET_FIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/dtacc/dm/dm.h"
#include "support/msg.h"
#include "support/utname.h"
#include "tests/common/tabhilfe.h"
#include "tests/common/tempdir.h"
#include "tools/dmwriter/dmwriter.h"

namespace dmnettest {

// Creates (once per process) a temporary directory and makes it the current
// directory; it is removed at exit.
inline void EnterDataDir() { std::filesystem::current_path(tempdir::ForProcess("dmnet")); }

// Writes the file under `phys` in the working directory and registers the
// table code as its logical name.
inline void WriteTable(const dmw::DataFile& file, const char* code, const char* phys) {
  EnterDataDir();
  file.write(phys);
  ASSERT_EQ(UtSetName(code, phys), 0);
}

// What a protected load caught: raise code 0 when nothing was raised.
using LoadOutcome = tabhilfe::Raised;

inline LoadOutcome LoadTable(DbTabDesc* tab) {
  return tabhilfe::Catch([&] { DbLoadTab(tab); });
}

// Loads and expects success.
inline void LoadOk(DbTabDesc* tab) {
  LoadOutcome o = LoadTable(tab);
  ASSERT_EQ(o.code, 0) << o.ssid << o.number << (o.params.size() > 2 ? " " + o.params[2] : "");
  ASSERT_TRUE(DbIsLoaded(tab));
}

using tabhilfe::Field;
using tabhilfe::Raw;
using tabhilfe::UnloadAll;

}  // namespace dmnettest

#endif  // ZOLMA_TESTS_DMNET_DMNET_FIXTURE_H

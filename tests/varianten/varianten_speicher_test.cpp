// The route over variants when memory runs out inside the variant search:
// the n-th allocation of the engine's hooked sites fails in turn while the
// result pool cannot give more nodes than it holds. The request returns 0
// with its answer or 1999 with its lack of memory (EbAnfrageOhneSpeicher);
// nothing but its code leaves it, it releases the route lists and its
// frame, and the same request again is right.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/ebanfrage.h"
#include "engine/ebint.h"
#include "tests/varianten/var_netz.h"

using namespace vartest;

namespace {

std::uint32_t km(const EbErgebnis& e) {
  return e.hin.kmWzVxt + e.hin.kmDrVxt + e.hin.kmWz + e.hin.kmDr;
}

TEST(VariantenSpeicher, AnAllocationFailingInTheVariantSearchIsTheRequestsCode) {
  Umgebung u(schwellenNetz());  // the route over variants, 31 -> 41 at 70 km
  ASSERT_EQ(u.initCode, 0);
  EbAnfrage a = testnetz::dialogAnfrage(10, 20, 0, 0, kTag);
  a.profilKey = 0;
  a.festeFolge = 0;                                                // the route over the variants
  EbAnfrage leer = testnetz::dialogAnfrage(10, 4711, 0, 0, kTag);  // no such station
  EbErgebnis erg;
  ASSERT_EQ(testnetz::mitAbschnitten(a, &erg), 0);
  ASSERT_EQ(km(erg), 70u);

  // A request that fails at once first leaves the result slots empty, so
  // that the variant search needs nodes the pool does not have.
  int ohneSpeicher = 0;
  ASSERT_NO_FATAL_FAILURE(testnetz::nteAllokationDurchlaufen(a, 70, leer, false, &ohneSpeicher));
  EXPECT_GT(ohneSpeicher, 0);  // the variant search did need new nodes
}

}  // namespace

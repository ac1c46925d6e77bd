// The route over variants when memory runs out inside the variant search:
// the n-th allocation of the engine's hooked sites fails in turn while the
// result pool cannot give more nodes than it holds. The request returns 0
// with its answer or 1999 with its lack of memory (EbAnfrageOhneSpeicher);
// nothing but its code leaves it, it releases the route lists and its
// frame, and the same request again is right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "common/dtacc/dm/dm_sten.h"
#include "engine/ebanfrage.h"
#include "engine/ebint.h"
#include "engine/ebkette.h"
#include "engine/ebliste.h"
#include "support/msg.h"
#include "support/utfault.h"
#include "tests/varianten/var_netz.h"

using namespace vartest;

namespace {

long gBis = 0;  // 0: off; else the hooked allocations left until the failing one
bool gFehlgeschlagen = false;
bool nteSchlaegtFehl() {
  // The engine's own sites; the typed lists and the message contexts end
  // the process when they fail (the support runtime's own ends).
  const UtFaultSite site = UtFaultAskingSite();
  if (site != kUtFaultEbKette && site != kUtFaultEbSpeicher) return false;
  if (gBis == 0 || --gBis != 0) return false;
  gFehlgeschlagen = true;
  return true;
}

// Every node the pool holds taken into one slot; given back at the end.
class VollerPool {
 public:
  VollerPool() {
    MsgTrapFrame frame;
    const int code = MsgTry(frame, [&] {
      slot_ = EbListeBelegen();
      StenSatz l{};
      while (EbListenPoolFrei() > 0)
        EbListeAnfuegen(static_cast<std::uint32_t>(slot_), &l, EB_ELEM_LINIE, 0);
    });
    EXPECT_EQ(code, 0);
  }
  ~VollerPool() {
    MsgTrapFrame frame;
    MsgTry(frame, [&] { EbListeFreigeben(static_cast<std::uint32_t>(slot_)); });
  }
  VollerPool(const VollerPool&) = delete;
  VollerPool& operator=(const VollerPool&) = delete;

 private:
  std::int32_t slot_ = -1;
};

// Two variants over the profile 1 (as in the route tests): the first fails
// its threshold, the second is the route, 31 -> 41 at 70 km.
Netz variantenNetz() {
  Netz n;
  for (std::uint32_t s : {10u, 20u, 31u, 41u}) n.station(s);
  n.linie(31, 41, 70);
  n.linie(20, 31, 50);
  n.linie(10, 41, 80);
  n.linie(10, 20, 90);
  n.profil(1, 7, 5, 0x01);
  n.profil(1, 8, 3, 0x01);
  n.abbild(7, 10, 31, "Nord hoch", 100);
  n.abbild(7, 20, 41, "Sued", 0);
  n.abbild(8, 10, 31, "Nord tief", 10);
  return n;
}

std::int32_t rechnen(EbAnfrage a, EbErgebnis* erg) {
  EbAbschnitte abschnitte;
  std::memset(&abschnitte, 0, sizeof abschnitte);
  return EbGfEntfernungsBerechnung(erg, &abschnitte, &a, EB_FLAG_ABSCHNITTE);
}

std::uint32_t km(const EbErgebnis& e) {
  return e.hin.kmWzVxt + e.hin.kmDrVxt + e.hin.kmWz + e.hin.kmDr;
}

TEST(VariantenSpeicher, AnAllocationFailingInTheVariantSearchIsTheRequestsCode) {
  Umgebung u(variantenNetz());
  ASSERT_EQ(u.initCode, 0);
  EbAnfrage a = testnetz::dialogAnfrage(10, 20, 0, 0, kTag);
  a.profilKey = 0;
  a.festeFolge = 0;                                                // the route over the variants
  EbAnfrage leer = testnetz::dialogAnfrage(10, 4711, 0, 0, kTag);  // no such station
  EbErgebnis erg;
  ASSERT_EQ(rechnen(a, &erg), 0);
  ASSERT_EQ(km(erg), 70u);

  int ohneSpeicher = 0;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE(n);
    // A request that fails at once first leaves the result slots empty, so
    // that the variant search needs nodes the pool does not have.
    ASSERT_NE(rechnen(leer, &erg), 0);
    std::int32_t code = -1;
    gFehlgeschlagen = false;
    {
      VollerPool voll;
      UtFaultSetAnyHook(&nteSchlaegtFehl);
      gBis = n;
      EXPECT_NO_THROW(code = rechnen(a, &erg));
      gBis = 0;
      UtFaultSetAnyHook(nullptr);
    }
    if (code == 0) {
      EXPECT_EQ(km(erg), 70u);
    } else {
      EXPECT_EQ(code, 1999);
      EXPECT_TRUE(EbAnfrageOhneSpeicher());
      ++ohneSpeicher;
    }
    EXPECT_EQ(listeEbWegeVar.elements, nullptr);
    EXPECT_EQ(listeEbWegeBhf.elements, nullptr);
    EXPECT_EQ(MsgTopFrame(), nullptr);
    EXPECT_EQ(rechnen(a, &erg), 0);
    EXPECT_EQ(km(erg), 70u);
    if (!gFehlgeschlagen) break;
  }
  EXPECT_GT(ohneSpeicher, 0);  // the variant search did need new nodes
}

}  // namespace

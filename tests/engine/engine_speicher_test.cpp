// The engine when memory runs out: a request that runs out of memory
// returns 1999 and says so (EbAnfrageOhneSpeicher), releases what it holds
// and lets nothing but its code out; a 50 km list ends on it instead of
// coming out short, while a request that fails for a reason of its station
// still leaves just that station out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "common/dtacc/dm/dm_fastpath.h"
#include "engine/eb.h"
#include "engine/ebanfrage.h"
#include "engine/ebfuenfzig.h"
#include "engine/ebint.h"
#include "engine/ebliste.h"
#include "support/msg.h"
#include "support/utfault.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

// The rows of a list: the stations in their order.
void zeileMerken(void* kontext, std::int32_t bahnhof, const EbhfSatz&, std::int32_t km) {
  static_cast<std::vector<std::int32_t>*>(kontext)->push_back(bahnhof * 1000 + km);
}

std::vector<std::int32_t> Liste(EbListenAnfrageFn fn = nullptr) {
  std::vector<std::int32_t> zeilen;
  zeilen.reserve(64);
  const EbFuenfzigKmAuftrag auftrag{11, kTag, fn, &zeileMerken, &zeilen};
  EbFuenfzigKmListe(auftrag);
  return zeilen;
}

// A pool that cannot grow: every node it holds taken into one slot, and
// every allocation of a new node failing.
class KeinNeuerKnoten {
 public:
  KeinNeuerKnoten() {
    UtFaultSetAnyHook([] { return UtFaultAskingSite() == kUtFaultEbKette; });
  }
  ~KeinNeuerKnoten() { UtFaultSetAnyHook(nullptr); }
  KeinNeuerKnoten(const KeinNeuerKnoten&) = delete;
  KeinNeuerKnoten& operator=(const KeinNeuerKnoten&) = delete;

 private:
  testnetz::VollerPool voll_;
};

class EngineSpeicher : public ::testing::Test {
 protected:
  void SetUp() override {
    netz_.Schreiben();
    ASSERT_EQ(EbGfInitEntfernungsBerechnung(), 0);
    referenz_ = Liste();
    ASSERT_FALSE(referenz_.empty());
  }
  void TearDown() override { EbGfEndeEntfernungsBerechnung(); }

  Netz netz_;
  std::vector<std::int32_t> referenz_;
};

TEST_F(EngineSpeicher, ARequestWithoutMemoryReturns1999AndSaysSo) {
  EbErgebnis erg;
  {
    KeinNeuerKnoten voll;
    EXPECT_EQ(testnetz::mitAbschnitten(DialogAnfrage(11, 21), &erg), 1999);
    EXPECT_TRUE(EbAnfrageOhneSpeicher());
    // Released on the way out: the route lists' arrays and the frame.
    EXPECT_EQ(listeEbWegeVar.elements, nullptr);
    EXPECT_EQ(listeEbWegeBhf.elements, nullptr);
    EXPECT_EQ(MsgTopFrame(), nullptr);
  }
  EXPECT_EQ(testnetz::mitAbschnitten(DialogAnfrage(11, 21), &erg), 0);
  EXPECT_FALSE(EbAnfrageOhneSpeicher());
  EXPECT_EQ(Summe(erg.hin), 67u);
  // A request that fails for a reason of its own is no lack of memory.
  EXPECT_NE(testnetz::mitAbschnitten(DialogAnfrage(11, 4711), &erg), 0);
  EXPECT_FALSE(EbAnfrageOhneSpeicher());
}

TEST_F(EngineSpeicher, AListEndsWhenARequestRunsOutOfMemory) {
  for (bool schnell : {true, false}) {
    SCOPED_TRACE(schnell);
    DbSetFastPaths(schnell);
    {
      KeinNeuerKnoten voll;
      EXPECT_THROW(Liste(), std::bad_alloc);
    }
    // Nothing lost: the same list again is whole.
    EXPECT_EQ(Liste(), referenz_);
  }
  DbSetFastPaths(true);
}

// A stand-in for the engine's request that fails for the first station of
// the reference list with a given code, and asks the engine for the others.
std::int32_t gFehlerStation = 0;
std::int32_t gFehlerCode = 0;
bool gMitEngine = false;  // the failing request runs the engine first
std::int32_t MitFehler(EbErgebnis* erg, EbAbschnitte* ab, EbAnfrage* a, std::uint32_t flags) {
  if (a->hin.ibn != gFehlerStation) return EbGfEntfernungsBerechnung(erg, ab, a, flags);
  if (gMitEngine) {
    KeinNeuerKnoten voll;  // the engine's own request runs out of memory ...
    EbGfEntfernungsBerechnung(erg, ab, a, flags);
  }
  return gFehlerCode;  // ... but the answer is this code
}

TEST_F(EngineSpeicher, AStationsOwnFailureLeavesJustThatStationOut) {
  struct Fall {
    std::int32_t code;
    bool mitEngine;
    bool endet;
  } faelle[] = {
      {1102, false, false},  // station missing
      {1999, false, false},  // the engine's code without the engine's lack of memory
      {1407, false, false},  // no nodes
      {1999, true, true},    // the engine ran out of memory in it
  };
  gFehlerStation = referenz_[0] / 1000;
  std::vector<std::int32_t> ohneErste(referenz_.begin() + 1, referenz_.end());
  for (const Fall& f : faelle) {
    SCOPED_TRACE(testing::Message() << f.code << (f.mitEngine ? " after the engine" : ""));
    gFehlerCode = f.code;
    gMitEngine = f.mitEngine;
    if (f.endet) {
      EXPECT_THROW(Liste(&MitFehler), std::bad_alloc);
    } else {
      EXPECT_EQ(Liste(&MitFehler), ohneErste);
    }
  }
}

// A request with two vias, the pool unable to give more nodes than it
// holds, and the n-th allocation of the engine's hooked sites failing in
// turn (the node-list store, the pool's nodes): the request returns 0 with
// its answer, or 1999 with its lack of memory; nothing but its code leaves
// it, it releases what it holds, and the same request again is right.
TEST_F(EngineSpeicher, AnAllocationFailingInsideARequestIsItsCode) {
  EbAnfrage a = DialogAnfrage(11, 21, 12, 22);
  a.hin.relSchluessel2 = 0;
  EbErgebnis erg;
  ASSERT_EQ(testnetz::mitAbschnitten(a, &erg), 0);
  ASSERT_EQ(Summe(erg.hin), 81u);
  // A short request first: the result slots then hold few nodes, and the
  // request with vias needs more than the pool has left.
  int ohneSpeicher = 0;
  ASSERT_NO_FATAL_FAILURE(
      testnetz::nteAllokationDurchlaufen(a, 81, DialogAnfrage(22, 21), true, &ohneSpeicher));
  EXPECT_GT(ohneSpeicher, 0);  // the request did need new nodes
}

}  // namespace

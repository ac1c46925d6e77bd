// The distance request through EbGfEntfernungsBerechnung over the fixture
// network: the request check, the rail route with its via stations and
// relation, the answer fields, the return trip, the Ne/See, bus and LOST
// request types, and the "+Urbo" suffix.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/eb.h"
#include "engine/ebanfrage.h"
#include "engine/ebergebnis.h"
#include "engine/ebint.h"
#include "support/msg.h"
#include "support/utday.h"
#include "support/utlog.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

// What the message file was handed last.
struct Meldung {
  int anzahl = 0;
  std::string ssid;
  unsigned nummer = 0;
  std::vector<long long> zahlen;   // 'd' and 'l' parameters, in order
  std::vector<std::string> texte;  // 's' parameters, in order
};
// Shared across tests. SetUp replaces it with a fresh Meldung, so counts and parameters never
// carry over from an earlier test.
Meldung gMeldung;

// Installed as the message file's writer in SetUp. It keeps only the last message: ssid, number
// and both parameter lists are overwritten, while anzahl accumulates. A 'd' parameter is read as
// 16 bits and an 'l' as 32 bits, both widened to long long, so a test compares them in one vector,
// e.g. {80, 4711} for an unknown station.
void Schreiber(const Meldungskontext* m) {
  Meldung& g = gMeldung;
  ++g.anzahl;
  // SS_id is taken as exactly two characters, not as a terminated string, so the comparison with
  // "EB" sees both bytes.
  g.ssid.assign(m->SS_id, 2);
  g.nummer = m->Meldungsnummer;
  g.zahlen.clear();
  g.texte.clear();
  // The loop stops at paramCount or at kMsgMaxParams, whichever comes first, so a count larger
  // than the params array never reads past it.
  for (int k = 0; k < m->paramCount && k < kMsgMaxParams; ++k) {
    const MsgParamDesc& d = m->params[k];
    // A negative offset marks a parameter without data. It is skipped and adds to neither list, so
    // positions in the lists follow only the parameters that have data.
    if (d.offset < 0) continue;
    if (d.type == 'd') g.zahlen.push_back(MsgDataU16(m, d.offset));
    if (d.type == 'l') g.zahlen.push_back(MsgDataI32(m, d.offset));
    // Text parameters are copied by their length from the message data, not up to a terminator, so
    // blanks inside that length are kept.
    if (d.type == 's')
      g.texte.emplace_back(reinterpret_cast<const char*>(m->data) + d.offset, d.length);
  }
}

// Each test gets a freshly written network and an initialised engine, and TearDown ends the
// engine. Tests therefore share no engine state except the globals gMeldung and EbAnfrageZaehler.
class EngineAnfrage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Writing comes before initialisation so that the engine finds the fixture's data files when
    // it starts.
    netz.Schreiben();
    ASSERT_EQ(EbGfInitEntfernungsBerechnung(), 0);
    std::memset(&abschnitte, 0, sizeof abschnitte);
    gMeldung = Meldung{};
    // The writer is installed only after initialisation, so gMeldung counts just what the requests
    // themselves write.
    MsgFileSetWriter(Schreiber);
    MsgFileTestSetSwitch(1);
  }
  void TearDown() override {
    // Switch and writer are undone in the reverse order of SetUp, before the engine ends.
    MsgFileTestSetSwitch(0);
    MsgFileSetWriter(nullptr);
    EbGfEndeEntfernungsBerechnung();
  }

  // Ends the engine, writes the network again and initialises anew.
  void NeuLaden() {
    // A change to netz, such as a file added to ohneDatei, reaches the engine only through this
    // end, write and init sequence.
    EbGfEndeEntfernungsBerechnung();
    netz.Schreiben();
    ASSERT_EQ(EbGfInitEntfernungsBerechnung(), 0);
  }

  std::int32_t Rechne(EbAnfrage& a, std::uint32_t flags = EB_FLAG_ABSCHNITTE) {
    // Clearing before every request keeps segments left from an earlier request from passing as
    // this one's. The default flags ask for the segment list.
    std::memset(&abschnitte, 0, sizeof abschnitte);
    return EbGfEntfernungsBerechnung(&erg, &abschnitte, &a, flags);
  }

  Netz netz;
  // erg is not cleared between requests; tests that need a clean check fill it themselves.
  EbErgebnis erg;
  EbAbschnitte abschnitte;
};

// A type '4' request with the Ne/See station 500 and the transfer 11.
EbAnfrage NeSeeAnfrage(char typ) {
  // Starts from the dialog request 11 -> 21 and adds a Ne/See leg to station 500 over transfer 11.
  // 'V' puts 500 at the start of the outbound chain (NeSeeOnly shows 500 -> 11). 'N' on the return
  // side is what a single journey needs, since 'H' there raises 1386.
  EbAnfrage a = DialogAnfrage(11, 21);
  a.anfrageTyp = typ;
  a.verkehrNr = 5;
  a.gattungNr = 6;
  a.neBhfHin = 500;
  a.neUebHin = 11;
  a.neLageHin = 'V';
  a.neLageRueck = 'N';
  return a;
}

// Every field the request clears, still as cleared.
void ErwarteGeleert(const EbErgebnis& e) {
  // The request check must blank the text fields and zero the numbers even when it rejects the
  // request. This is why the check test fills erg with 0x5A first.
  for (const EbWeg* w : {&e.hin, &e.rueck}) {
    EXPECT_EQ(Feld(w->bezVon, 20), Leer(20));
    EXPECT_EQ(Feld(w->bezNach, 20), Leer(20));
    EXPECT_EQ(Feld(w->wegetext, EB_WEGETEXT_LAENGE), Leer(EB_WEGETEXT_LAENGE));
    EXPECT_EQ(Feld(w->textStartUrbo, 25), Leer(25));
    EXPECT_EQ(Feld(w->relFueller, 4), Leer(4));
    EXPECT_EQ(w->relAStart, ' ');
    EXPECT_EQ(w->endMarke, ' ');
    EXPECT_EQ(w->bhfVon, 0u);
    EXPECT_EQ(w->kmWz, 0u);
  }
  EXPECT_EQ(e.neSeeHin.tarifgebiet, ' ');
  EXPECT_EQ(Feld(e.busbezVon, 20), Leer(20));
  // Zero here, whereas a computed rail route sets it to 'N' or 'J'.
  EXPECT_EQ(e.rueckwegFlag, 0);
  EXPECT_EQ(e.wegetextProblem, 0);
}

// ---- the request check -------------------------------------------------------

TEST_F(EngineAnfrage, RequestCheckRaisesInItsOrder) {
  // Each case changes one or two fields of a valid dialog request. Cases with two changes pin
  // which check runs first, e.g. type '2' together with text flag 'X' still raises 1308, the
  // type's code.
  struct Fall {
    const char* name;
    std::function<void(EbAnfrage&)> aendern;
    std::int32_t code;
  };
  const std::vector<Fall> faelle = {
      {"type 2", [](EbAnfrage& a) { a.anfrageTyp = '2'; }, 1308},
      {"type 0", [](EbAnfrage& a) { a.anfrageTyp = '0'; }, 1308},
      {"type 8", [](EbAnfrage& a) { a.anfrageTyp = '8'; }, 1308},
      {"type beyond a character", [](EbAnfrage& a) { a.anfrageTyp = 0x131; }, 1308},
      {"type before text flag",
       [](EbAnfrage& a) {
         a.anfrageTyp = '2';
         a.textFlag = 'X';
       },
       1308},
      {"text flag", [](EbAnfrage& a) { a.textFlag = 'X'; }, 1309},
      {"text flag before FahrtCode",
       [](EbAnfrage& a) {
         a.textFlag = '2';
         a.fahrtCode = '3';
       },
       1309},
      {"FahrtCode 3", [](EbAnfrage& a) { a.fahrtCode = '3'; }, 1304},
      {"FahrtCode 0", [](EbAnfrage& a) { a.fahrtCode = '0'; }, 1304},
      {"FahrtCode letter", [](EbAnfrage& a) { a.fahrtCode = 'A'; }, 1304},
      {"ZweiWege", [](EbAnfrage& a) { a.zweiWege = 'X'; }, 1302},
      {"ZweiWege j without return trip", [](EbAnfrage& a) { a.zweiWege = 'j'; }, 1305},
      {"Datum", [](EbAnfrage& a) { a.datum = 0xFFFF; }, 1307},
      {"Datum after ZweiWege",
       [](EbAnfrage& a) {
         a.datum = 0xFFFF;
         a.zweiWege = '?';
       },
       1302},
      {"Ibv 0", [](EbAnfrage& a) { a.hin.ibv = 0; }, 1301},
      {"Ibn 0", [](EbAnfrage& a) { a.hin.ibn = 0; }, 1301},
      {"return Ibv 0",
       [](EbAnfrage& a) {
         // FahrtCode '2' with zweiWege 'J' asks for a separate return route. Only the return
         // destination is set, so the missing return origin raises 1301 like an outbound one.
         a.fahrtCode = '2';
         a.zweiWege = 'J';
         a.rueck.ibn = 11;
       },
       1301},
      {"Ne/See traffic number",
       [](EbAnfrage& a) {
         // The lambda replaces the whole request with a Ne/See one before breaking a single field.
         a = NeSeeAnfrage('4');
         a.verkehrNr = 0;
       },
       1381},
      {"Ne/See category number",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('5');
         a.gattungNr = 0;
       },
       1382},
      {"Ne-Lage of a single journey",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         a.neLageRueck = 'H';
       },
       1386},
      {"Ne-Lage letter",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         a.neLageHin = 'X';
       },
       1386},
      {"Ne/See station of a single journey",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         a.neUebHin = 0;
       },
       1384},
      {"Ne-Lage pair of a return trip",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         // FahrtCode '5' makes this a return trip, and 'V' on both ways is a pair the check
         // refuses with 1383.
         a.fahrtCode = '5';
         a.neLageRueck = 'V';
       },
       1383},
      {"Ne/See station of a return trip",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         a.fahrtCode = '5';
         a.neLageRueck = 'H';
         a.neBhfRueck = 500;
       },
       1384},
      {"two Ne-Bahnhof",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         a.fahrtCode = '5';
         a.neLageRueck = 'H';
         // Two different Ne/See stations, 500 out and 501 back, raise 1385.
         a.neBhfRueck = 501;
         a.neUebRueck = 11;
       },
       1385},
      {"type 4 with two Ne-Uebergang",
       [](EbAnfrage& a) {
         a = NeSeeAnfrage('4');
         a.fahrtCode = '5';
         a.neLageRueck = 'H';
         a.neBhfRueck = 500;
         // The same station 500 reached over transfers 11 and 12 raises 1387 for type '4'. Types
         // '5' and '6' accept two transfers, as the tests with two transfer stations show.
         a.neUebRueck = 12;
       },
       1387},
      {"no fixed point sequence", [](EbAnfrage& a) { a.festeFolge = 0; }, 1420},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    EbAnfrage a = DialogAnfrage(11, 21);
    f.aendern(a);
    // The counter must rise by one even for a rejected request, so it is read before each call.
    const std::int32_t vorher = EbAnfrageZaehler;
    // The 0x5A pattern makes any field the check fails to clear show up in ErwarteGeleert.
    std::memset(&erg, 0x5A, sizeof erg);
    EXPECT_EQ(Rechne(a), f.code);
    EXPECT_EQ(EbAnfrageZaehler, vorher + 1);
    if (f.code == 1420) continue;  // the variant search may write warnings
    ErwarteGeleert(erg);
    // Raises whose code is their message number are not written.
    EXPECT_EQ(gMeldung.anzahl, 0);
  }
}

TEST_F(EngineAnfrage, RequestCounterWrapsWithoutOverflow) {
  // Counting goes on past the largest value (UBSan flags a signed overflow).
  EbAnfrageZaehler = INT32_MAX;
  EbAnfrage a = DialogAnfrage(11, 21);
  // Type '2' is rejected with 1308 at once but still counts, so a single call carries the counter
  // past its largest value.
  a.anfrageTyp = '2';
  EXPECT_EQ(Rechne(a), 1308);
  // After INT32_MAX the counter reads INT32_MIN: it wraps round rather than staying at the top.
  EXPECT_EQ(EbAnfrageZaehler, INT32_MIN);
  // Reset because the counter is global and the large value would otherwise carry into later
  // tests.
  EbAnfrageZaehler = 0;
}

TEST_F(EngineAnfrage, UnknownStationRaises1101AndWritesItsMessage) {
  // Station 4711 is not in the fixture network. The raise code is 1101, but the message written
  // carries number 1102, with 80 and the station number as parameters and the request day as text.
  EbAnfrage a = DialogAnfrage(11, 4711);
  EXPECT_EQ(Rechne(a), 1101);
  ASSERT_EQ(gMeldung.anzahl, 1);
  EXPECT_EQ(gMeldung.ssid, "EB");
  EXPECT_EQ(gMeldung.nummer, 1102u);
  EXPECT_EQ(gMeldung.zahlen, (std::vector<long long>{80, 4711}));
  EXPECT_EQ(gMeldung.texte, std::vector<std::string>{UtDayText(kTag)});

  // A via station is looked up on its own.
  a = DialogAnfrage(11, 21, 4712);
  EXPECT_EQ(Rechne(a), 1101);
  EXPECT_EQ(gMeldung.zahlen, (std::vector<long long>{80, 4712}));
}

TEST_F(EngineAnfrage, StationWithoutAreaRaises1310) {
  EbAnfrage a = DialogAnfrage(11, 99);
  // 1310 is raised without writing anything, unlike 1101, which writes its message.
  EXPECT_EQ(Rechne(a), 1310);
  EXPECT_EQ(gMeldung.anzahl, 0);
}

// ---- the rail route ----------------------------------------------------------

TEST_F(EngineAnfrage, ViaStations) {
  struct Fall {
    const char* name;
    std::int32_t via1, via2;
    std::uint32_t km;
    const char* abschnitte;
  };
  // 'only the second' yields the same 63 km route as 'one', so a lone second via is routed like a
  // first, yet bpNachlauf still reports 12 and bpVorlauf 0 as given. 'via equal to the origin'
  // keeps the 67 km of 'none' while bpVorlauf still echoes 11.
  const Fall faelle[] = {
      {"none", 0, 0, 67, "S11-100 G100-300 S300-21"},
      {"one", 12, 0, 63, "S11-12 S12-200 G200-300 S300-21"},
      {"two", 12, 22, 81, "S11-12 S12-200 G200-300 S300-22 S22-300 S300-21"},
      {"only the second", 0, 12, 63, "S11-12 S12-200 G200-300 S300-21"},
      {"via equal to the origin", 11, 0, 67, "S11-100 G100-300 S300-21"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    EbAnfrage a = DialogAnfrage(11, 21, f.via1, f.via2);
    ASSERT_EQ(Rechne(a), 0);
    EXPECT_EQ(Summe(erg.hin), f.km);
    // gefuellt is 1 once the engine has filled the list; flags 0 leave it at 0 (see
    // SegmentListOnlyWhenAsked).
    EXPECT_EQ(abschnitte.gefuellt, 1);
    EXPECT_EQ(Abschnitte(abschnitte.hin), f.abschnitte);
    EXPECT_EQ(erg.hin.bpVorlauf, static_cast<std::uint32_t>(f.via1));
    EXPECT_EQ(erg.hin.bpNachlauf, static_cast<std::uint32_t>(f.via2));
    EXPECT_EQ(erg.hin.bhfVon, 11u);
    EXPECT_EQ(erg.hin.bhfNach, 21u);
    EXPECT_EQ(Feld(erg.hin.bezVon, 20), "Adorf" + Leer(15));
    EXPECT_EQ(Feld(erg.hin.bezNach, 20), "Cestadt" + Leer(13));
  }
}

TEST_F(EngineAnfrage, AnswerFieldsOfARailRoute) {
  EbAnfrage a = DialogAnfrage(11, 21);
  ASSERT_EQ(Rechne(a), 0);
  const EbWeg& h = erg.hin;
  EXPECT_EQ(erg.wegetextProblem, 0);
  EXPECT_EQ(erg.rueckwegFlag, 'N');
  EXPECT_EQ(h.kmWz, 62u);  // 5 + 50 + 7
  // With kmWz 62 this gives the 67 km that Summe reports for the same route in ViaStations: 62 + 5
  // = 67.
  EXPECT_EQ(h.kmDr, 5u);   // the GREN pair's second part
  EXPECT_EQ(h.kmWzVxt, 0u);
  EXPECT_EQ(h.kmDrVxt, 0u);
  EXPECT_EQ(h.linienMarke, 'N');
  EXPECT_EQ(h.endMarke, 'N');
  EXPECT_EQ(h.reserviert, ' ');
  EXPECT_EQ(Feld(h.relFueller, 4), Leer(4));
  EXPECT_EQ(h.relRichtung, 0u);
  EXPECT_EQ(h.relAStart, 'N');
  EXPECT_EQ(h.relAEnde, 'N');
  EXPECT_EQ(h.relBStart, 'N');
  EXPECT_EQ(h.relBEnde, 'N');
  EXPECT_EQ(Feld(h.textStartUrbo, 25), Leer(25));
  EXPECT_EQ(h.anstossStart, 11u);
  EXPECT_EQ(h.anstossZiel, 21u);
  // The origin sits in the first outbound slot and the destination in slot 7.
  EXPECT_EQ(erg.punkte[EB_PUNKTE_HIN + 0], 11);
  EXPECT_EQ(erg.punkte[EB_PUNKTE_HIN + 7], 21);
  // Kilometre parts of the segments as the segment list gives them.
  EXPECT_EQ(abschnitte.hin[1].km1, 50);
  EXPECT_EQ(abschnitte.hin[1].km2, 5);
  // A single journey leaves the return part as cleared.
  EXPECT_EQ(erg.rueck.bhfVon, 0u);
  EXPECT_EQ(Feld(erg.rueck.bezVon, 20), Leer(20));
  EXPECT_EQ(erg.rueck.endMarke, ' ');
  // The relation key part 2 stays as the caller set it.
  EXPECT_EQ(a.hin.relSchluessel2, 0);
}

TEST_F(EngineAnfrage, FinalLineSegmentsAndTheLineFlag) {
  // 11 -> 12 is one final line segment with kilometres.
  EbAnfrage a = DialogAnfrage(11, 12);
  // Without EB_FLAG_KEIN_1405, a route made of one final line segment is refused with 1405 and
  // nothing is written. With the flag, the same route is answered with endMarke 'A'.
  EXPECT_EQ(Rechne(a), 1405);
  EXPECT_EQ(gMeldung.anzahl, 0);

  ASSERT_EQ(Rechne(a, EB_FLAG_ABSCHNITTE | EB_FLAG_KEIN_1405), 0);
  EXPECT_EQ(erg.hin.endMarke, 'A');
  EXPECT_EQ(erg.hin.linienMarke, 'J');
  EXPECT_EQ(erg.hin.kmWz, 10u);

  // Some final segments among others.
  a = DialogAnfrage(11, 21, 12);
  ASSERT_EQ(Rechne(a), 0);
  // 'J' where final segments are mixed with others, against 'A' above, where the only kilometre
  // segment is final.
  EXPECT_EQ(erg.hin.endMarke, 'J');
  EXPECT_EQ(erg.hin.linienMarke, 'J');

  // A leg without kilometre segment (origin equals destination): 'A', no
  // error.
  a = DialogAnfrage(11, 11);
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.hin.endMarke, 'A');
  EXPECT_EQ(Summe(erg.hin), 0u);
}

TEST_F(EngineAnfrage, SegmentListOnlyWhenAskedAndWhenTextsAreBuilt) {
  EbAnfrage a = DialogAnfrage(11, 21);
  abschnitte.gefuellt = 7;
  // With flags 0 the engine clears gefuellt and the first segment, even though the test planted 7.
  ASSERT_EQ(EbGfEntfernungsBerechnung(&erg, &abschnitte, &a, 0), 0);
  EXPECT_EQ(abschnitte.gefuellt, 0);
  EXPECT_EQ(abschnitte.hin[0].art, 0);

  a.textFlag = '0';
  abschnitte.gefuellt = 7;
  // Text flag '0' leaves the caller's segment list untouched even with EB_FLAG_ABSCHNITTE, so
  // gefuellt keeps the planted 7. The 67 km are still computed.
  ASSERT_EQ(EbGfEntfernungsBerechnung(&erg, &abschnitte, &a, EB_FLAG_ABSCHNITTE), 0);
  EXPECT_EQ(abschnitte.gefuellt, 7);
  EXPECT_EQ(Summe(erg.hin), 67u);

  // Without a segment list of the caller's the flag changes nothing.
  a.textFlag = '1';
  ASSERT_EQ(EbGfEntfernungsBerechnung(&erg, nullptr, &a, EB_FLAG_ABSCHNITTE), 0);
  EXPECT_EQ(Summe(erg.hin), 67u);
}

// Routes over a relation are computed without route texts here: the
// relation's text needs the station master, which has no data.
TEST_F(EngineAnfrage, RelationFromTheRequestKey) {
  EbAnfrage a = DialogAnfrage(11, 21);
  a.textFlag = '0';
  // Key 777 is the fixture's relation from 100 to 300. Its 45 km go to kmWzVxt, the remaining 5 +
  // 7 = 12 km to kmWz, and Summe adds them to 57.
  a.hin.relSchluessel2 = 777;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.hin.kmWzVxt, 45u);
  EXPECT_EQ(erg.hin.kmDrVxt, 0u);
  EXPECT_EQ(erg.hin.kmWz, 12u);
  EXPECT_EQ(Summe(erg.hin), 57u);
  EXPECT_EQ(erg.hin.relSchluessel, 1u);
  EXPECT_EQ(erg.hin.relNummer, 777u);
  EXPECT_EQ(erg.hin.relAttribut, 4242u);
  EXPECT_EQ(erg.hin.relRichtung, 1u);
  EXPECT_EQ(erg.hin.fvRelation[0], 100u);
  EXPECT_EQ(erg.hin.fvRelation[1], 300u);
  EXPECT_EQ(a.hin.relSchluessel2, 777);

  // Used against its direction.
  a = DialogAnfrage(11, 21);
  a.textFlag = '0';
  a.hin.relSchluessel2 = 777;
  // Direction 2 reverses the relation, so fvRelation reads 300 then 100.
  a.hin.relRichtung = 2;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(Summe(erg.hin), 167u);  // 60 + 45 + 62
  EXPECT_EQ(erg.hin.kmWzVxt, 45u);
  EXPECT_EQ(erg.hin.relRichtung, 2u);
  EXPECT_EQ(erg.hin.fvRelation[0], 300u);
  EXPECT_EQ(erg.hin.fvRelation[1], 100u);
  // Use against the direction sets the top bit of the caller's key. Forward use leaves 777 as it
  // was.
  EXPECT_EQ(static_cast<std::uint32_t>(a.hin.relSchluessel2), 777u | 0x80000000u);

  // A key that FBRR does not hold.
  a = DialogAnfrage(11, 21);
  a.hin.relSchluessel2 = 778;
  // Key 778 raises 1131 and writes message 1132 with the key and 1 as parameters.
  EXPECT_EQ(Rechne(a), 1131);
  ASSERT_EQ(gMeldung.anzahl, 1);
  EXPECT_EQ(gMeldung.nummer, 1132u);
  EXPECT_EQ(gMeldung.zahlen, (std::vector<long long>{778, 1}));
}

// ---- return trips ------------------------------------------------------------

TEST_F(EngineAnfrage, ReturnTripMirrorsTheOutboundPart) {
  EbAnfrage a = DialogAnfrage(11, 21, 12);
  // FahrtCode '2' asks for a return trip. Without zweiWege the return part mirrors the outbound
  // route, hence the same 63 km as 11 -> 21 via 12.
  a.fahrtCode = '2';
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.rueckwegFlag, 'N');
  const EbWeg& r = erg.rueck;
  EXPECT_EQ(r.bhfVon, 21u);
  EXPECT_EQ(r.bhfNach, 11u);
  EXPECT_EQ(Feld(r.bezVon, 20), "Cestadt" + Leer(13));
  EXPECT_EQ(Feld(r.bezNach, 20), "Adorf" + Leer(15));
  EXPECT_EQ(Summe(r), 63u);
  EXPECT_EQ(r.anstossStart, 21u);
  EXPECT_EQ(r.anstossZiel, 11u);
  EXPECT_EQ(r.endMarke, erg.hin.endMarke);
  EXPECT_EQ(Feld(r.wegetext, EB_WEGETEXT_LAENGE), Leer(EB_WEGETEXT_LAENGE));
  // Without relation and without a break point after it, the break point
  // before stays first.
  EXPECT_EQ(r.bpVorlauf, 12u);
  EXPECT_EQ(r.bpNachlauf, 0u);
  // A mirrored return part adds nothing to the return segment list.
  EXPECT_EQ(abschnitte.rueck[0].art, 0);

  // With both break points they change places.
  a = DialogAnfrage(11, 21, 12, 22);
  // FahrtCode '9' also yields a mirrored return part.
  a.fahrtCode = '9';
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.rueck.bpVorlauf, 22u);
  EXPECT_EQ(erg.rueck.bpNachlauf, 12u);

  // A relation is mirrored into travel order.
  a = DialogAnfrage(11, 21);
  a.textFlag = '0';
  a.fahrtCode = '2';
  a.hin.relSchluessel2 = 777;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.rueck.relRichtung, 2u);
  // The result matches the outbound use against the direction: 300 before 100, direction 2.
  EXPECT_EQ(erg.rueck.fvRelation[0], 300u);
  EXPECT_EQ(erg.rueck.fvRelation[1], 100u);
}

TEST_F(EngineAnfrage, SeparateReturnRoute) {
  // The same way back: the chains compare equal, the return part is the
  // mirror.
  EbAnfrage a = DialogAnfrage(11, 21);
  a.fahrtCode = '2';
  a.zweiWege = 'J';
  a.rueck.ibv = 21;
  a.rueck.ibn = 11;
  ASSERT_EQ(Rechne(a), 0);
  // The requested way back is the reverse of the outbound one, so the flag stays 'N' and no return
  // segments are listed, as for a plain return trip.
  EXPECT_EQ(erg.rueckwegFlag, 'N');
  EXPECT_EQ(erg.rueck.bhfVon, 21u);
  EXPECT_EQ(Summe(erg.rueck), 67u);
  EXPECT_EQ(abschnitte.rueck[0].art, 0);

  // Another way back.
  a.rueck.ibn = 12;
  ASSERT_EQ(Rechne(a), 0);
  // Changing only the return destination to 12 gives a different chain. The flag turns 'J', and
  // the return is computed and listed on its own: 53 km over 21, 300, 200, 12.
  EXPECT_EQ(erg.rueckwegFlag, 'J');
  EXPECT_EQ(erg.rueck.bhfVon, 21u);
  EXPECT_EQ(erg.rueck.bhfNach, 12u);
  EXPECT_EQ(Feld(erg.rueck.bezNach, 20),
            "B\x84"
            "ckersdorf" +
                Leer(9));
  EXPECT_EQ(Summe(erg.rueck), 53u);
  EXPECT_EQ(Abschnitte(abschnitte.rueck), "S21-300 G300-200 S200-12");
  EXPECT_EQ(erg.rueck.anstossStart, 21u);
  EXPECT_EQ(erg.rueck.anstossZiel, 12u);
  // The return points use the outbound layout, offset by EB_PUNKTE_RUECK.
  EXPECT_EQ(erg.punkte[EB_PUNKTE_RUECK + 0], 21);
  EXPECT_EQ(erg.punkte[EB_PUNKTE_RUECK + 7], 12);
}

// ---- Ne/See, bus and LOST ------------------------------------------------------

TEST_F(EngineAnfrage, NeSeeOnly) {
  EbAnfrage a = NeSeeAnfrage('4');
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(Feld(erg.hin.bezVon, 20), "Seehafen" + Leer(12));
  EXPECT_EQ(Feld(erg.hin.bezNach, 20), "Adorf" + Leer(15));
  EXPECT_EQ(erg.neSeeHin.streckenNr, 7u);
  EXPECT_EQ(erg.neSeeHin.kmNe, 14u);  // NGAT holds the request's value
  EXPECT_EQ(erg.neSeeHin.neSeeCode, 999u);
  EXPECT_EQ(erg.neSeeHin.tarifgebiet, 'A');
  // Type '4' computes only the Ne/See leg, one 'N' segment of 14 km. The rail markers endMarke and
  // linienMarke stay blank.
  EXPECT_EQ(Abschnitte(abschnitte.hin), "N500-11");
  EXPECT_EQ(abschnitte.hin[0].km1, 14);
  EXPECT_EQ(erg.hin.endMarke, ' ');
  EXPECT_EQ(erg.hin.linienMarke, ' ');

  // Without an NGAT record the NESR kilometres stay; 'H' turns the chain.
  a.gattungNr = 9;
  a.neLageHin = 'H';
  ASSERT_EQ(Rechne(a), 0);
  // NESR's 12 km show that for category 6 the NGAT value of 14 takes precedence.
  EXPECT_EQ(erg.neSeeHin.kmNe, 12u);
  EXPECT_EQ(Feld(erg.hin.bezVon, 20), "Adorf" + Leer(15));
  EXPECT_EQ(Feld(erg.hin.bezNach, 20), "Seehafen" + Leer(12));

  // A return trip copies the Ne/See part.
  a = NeSeeAnfrage('4');
  a.fahrtCode = '2';
  a.neLageRueck = 'H';
  a.neBhfRueck = 500;
  a.neUebRueck = 11;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.neSeeRueck.kmNe, 14u);
  EXPECT_EQ(erg.neSeeRueck.tarifgebiet, 'A');

  // No NESR record for the pair.
  a = NeSeeAnfrage('4');
  a.neUebHin = 21;
  // Transfer 21 has no NESR record with station 500, so the request raises 1111 and writes message
  // 1112.
  EXPECT_EQ(Rechne(a), 1111);
  EXPECT_EQ(gMeldung.nummer, 1112u);
}

TEST_F(EngineAnfrage, NeSeeWithoutNgatTableRaises1113) {
  netz.ohneDatei.push_back("NGAT");
  NeuLaden();
  EbAnfrage a = NeSeeAnfrage('4');
  // Without the NGAT file even category 6 raises 1113. Message 1114 carries transfer, station,
  // traffic and category numbers: 11, 500, 5, 6.
  EXPECT_EQ(Rechne(a), 1113);
  EXPECT_EQ(gMeldung.nummer, 1114u);
  EXPECT_EQ(gMeldung.zahlen, (std::vector<long long>{11, 500, 5, 6}));
}

TEST_F(EngineAnfrage, NeSeeAtTheOriginThenRail) {
  EbAnfrage a = NeSeeAnfrage('6');
  // Type '6' puts the Ne/See leg before the rail route. Summe stays at the rail route's 67 km; the
  // 14 Ne/See km appear only in neSeeHin.kmNe. bhfVon names the Ne/See station 500.
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(Feld(erg.hin.bezVon, 20), "Seehafen" + Leer(12));
  EXPECT_EQ(Feld(erg.hin.bezNach, 20), "Cestadt" + Leer(13));
  EXPECT_EQ(Abschnitte(abschnitte.hin), "N500-11 S11-100 G100-300 S300-21");
  EXPECT_EQ(Summe(erg.hin), 67u);
  EXPECT_EQ(erg.neSeeHin.kmNe, 14u);
  EXPECT_EQ(erg.hin.bhfVon, 500u);

  // Rail then Ne/See at the destination.
  a = NeSeeAnfrage('5');
  a.hin.ibv = 21;
  a.hin.ibn = 11;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(Feld(erg.hin.bezNach, 20), "Seehafen" + Leer(12));
  EXPECT_EQ(Abschnitte(abschnitte.hin), "S21-300 G300-100 S100-11 N11-500");
  EXPECT_EQ(erg.hin.bhfNach, 500u);
}

TEST_F(EngineAnfrage, TwoTransferStationsMakeASeparateReturnRoute) {
  // Rail 21 -> 11, Ne/See 11 -> 500; back Ne/See 500 -> 12, rail 12 -> 21.
  EbAnfrage a = NeSeeAnfrage('5');
  a.hin.ibv = 21;
  a.hin.ibn = 11;
  a.fahrtCode = '2';
  a.neLageRueck = 'H';
  a.neBhfRueck = 500;
  a.neUebRueck = 12;
  a.rueck.ibv = 12;
  a.rueck.ibn = 21;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.rueckwegFlag, 'J');
  EXPECT_EQ(Summe(erg.hin), 67u);
  EXPECT_EQ(Summe(erg.rueck), 53u);
  EXPECT_EQ(Feld(erg.rueck.bezVon, 20), "Seehafen" + Leer(12));
  EXPECT_EQ(Feld(erg.rueck.bezNach, 20), "Cestadt" + Leer(13));
  EXPECT_EQ(Abschnitte(abschnitte.rueck), "N500-12 S12-200 G200-300 S300-21");
  EXPECT_EQ(erg.neSeeHin.kmNe, 14u);
  EXPECT_EQ(erg.neSeeRueck.kmNe, 13u);
  EXPECT_EQ(erg.neSeeRueck.streckenNr, 8u);
}

TEST_F(EngineAnfrage, TwoTransferStationsWithTheNeSeePartAtTheOrigin) {
  // Ne/See 500 -> 11, rail 11 -> 21; back rail 21 -> 12, Ne/See 12 -> 500:
  // the return chain ends at the Ne/See station, which the answer names.
  EbAnfrage a = NeSeeAnfrage('6');
  a.fahrtCode = '2';
  a.neLageRueck = 'H';
  a.neBhfRueck = 500;
  a.neUebRueck = 12;
  a.rueck.ibv = 21;
  a.rueck.ibn = 12;
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.rueckwegFlag, 'J');
  EXPECT_EQ(Abschnitte(abschnitte.hin), "N500-11 S11-100 G100-300 S300-21");
  EXPECT_EQ(Abschnitte(abschnitte.rueck), "S21-300 G300-200 S200-12 N12-500");
  EXPECT_EQ(Summe(erg.hin), 67u);
  EXPECT_EQ(Summe(erg.rueck), 53u);
  EXPECT_EQ(Feld(erg.rueck.bezVon, 20), "Cestadt" + Leer(13));
  EXPECT_EQ(Feld(erg.rueck.bezNach, 20), "Seehafen" + Leer(12));
  // bhfNach names the Ne/See station 500, not the rail end 12.
  EXPECT_EQ(erg.rueck.bhfNach, 500u);
  EXPECT_EQ(erg.neSeeRueck.kmNe, 13u);
  EXPECT_EQ(erg.neSeeRueck.streckenNr, 8u);
}

TEST_F(EngineAnfrage, LostRequest) {
  EbAnfrage a = DialogAnfrage(11, 21);
  a.anfrageTyp = '7';
  a.verkehrNr = 5;
  a.gattungNr = 6;
  // Type '7' takes names, texts and 33 km from a LOST record for 11 -> 21 instead of the 67 km
  // rail route. rueckwegFlag stays 0 and endMarke blank.
  ASSERT_EQ(Rechne(a), 0);
  EXPECT_EQ(erg.hin.bhfVon, 11u);
  EXPECT_EQ(erg.hin.bhfNach, 21u);
  EXPECT_EQ(Feld(erg.hin.bezVon, 20), "Von-Ort-Text" + Leer(8));
  EXPECT_EQ(Feld(erg.hin.bezNach, 20), "Nach-Ort-Text" + Leer(7));
  EXPECT_EQ(Feld(erg.hin.wegetext, 12), "Hinweis eins");
  EXPECT_EQ(Feld(erg.rueck.wegetext, 12), "Hinweis zwei");
  EXPECT_EQ(erg.hin.kmWz, 33u);
  EXPECT_EQ(erg.rueckwegFlag, 0);
  EXPECT_EQ(erg.hin.endMarke, ' ');

  a.hin.ibn = 22;
  // There is no LOST record for 11 -> 22, so the request raises 1121 and writes message 1122.
  EXPECT_EQ(Rechne(a), 1121);
  EXPECT_EQ(gMeldung.nummer, 1122u);
}

TEST_F(EngineAnfrage, BusRequestLooksUpStationZero) {
  EbAnfrage a = DialogAnfrage(11, 21);
  a.anfrageTyp = '3';
  // The message parameters {80, 0} show that a type '3' request looks up station 0, which this
  // network lacks.
  EXPECT_EQ(Rechne(a), 1101);
  EXPECT_EQ(gMeldung.nummer, 1102u);
  EXPECT_EQ(gMeldung.zahlen, (std::vector<long long>{80, 0}));
}

TEST_F(EngineAnfrage, DebugRenderingsWriteNothingBelowLevelThree) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  UtLogSetStream(f);
  // A return trip with a via exercises both routes while logging goes to the temporary file, which
  // must stay empty at the default level.
  EbAnfrage a = DialogAnfrage(11, 21, 12);
  a.fahrtCode = '2';
  EXPECT_EQ(Rechne(a), 0);
  // The stream is reset before the file is closed, so logging never holds a closed stream.
  UtLogSetStream(nullptr);
  EXPECT_EQ(std::ftell(f), 0);
  std::fclose(f);
}

// ---- the "+Urbo" suffix ---------------------------------------------------------

TEST(EngineUrbo, SuffixStaysInsideTheField) {
  struct Fall {
    std::string name;
    std::size_t position;
  };
  // '+Urbo' must start right after the text but never beyond position 20, so its five characters
  // always end inside the 25-byte field. Texts of 21 and 25 characters are overwritten from 20 on.
  const Fall faelle[] = {
      {"Siebzehn Zeichen.", 17},
      {"", 0},
      {"A", 1},
      {"Zwanzig Zeichen lang", 20},
      {"Einundzwanzig Zeichen", 20},
      {"Fuenfundzwanzig Zeichen!!", 20},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // klar starts as a copy of text. After the call it must hold blanks where text got the suffix
    // (for the 21-character case, its character at 20 is blanked), while both agree on everything
    // before that position.
    char text[25], klar[25];
    std::memset(text, ' ', 25);
    std::memcpy(text, f.name.data(), f.name.size());
    std::memcpy(klar, text, 25);
    EbUrboAnhaengen(text, klar);
    EXPECT_EQ(Feld(text + f.position, 5), "+Urbo");
    EXPECT_EQ(Feld(klar + f.position, 5), Leer(5));
    EXPECT_EQ(Feld(text, f.position), Feld(klar, f.position));
  }
  // Zero bytes count as padding.
  char text[25] = {'O', 's', 't'};
  char klar[25] = {'O', 's', 't'};
  EbUrboAnhaengen(text, klar);
  EXPECT_EQ(Feld(text, 8), "Ost+Urbo");
}

}  // namespace

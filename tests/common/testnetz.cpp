// Shared test support for the engine's test areas: data directories, the
// registration of the engine's table names, record builders, the engine
// brought up over a written network, the dialog request and the reading
// of raises. See testnetz.h.
#include "tests/common/testnetz.h"

#include "tests/common/tempdir.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "common/dtacc/dm/dm_sten.h"
#include "engine/ebanfrage.h"
#include "engine/ebint.h"
#include "engine/ebkette.h"
#include "engine/ebliste.h"
#include "support/utfault.h"

namespace testnetz {

// alleOhneDatei and alleNamenEntfernen both walk this array, so a table missing here keeps a
// registration from an earlier test.
const char* const kAlleTabellen[kTabellenAnzahl] = {"EBGG", "EBGB", "EBHF", "TDRG", "FBRR", "GREN",
                                                    "STEN", "RBGT", "NESR", "NGAT", "LOST", "FBRW"};

// The file is written before its name is registered.
int dateiSchreiben(const dmw::DataFile& f, const char* code, const std::filesystem::path& pfad) {
  f.write(pfad);
  return UtSetName(code, pfad.c_str());
}

void alleOhneDatei() {
  // UtSetName's result is not checked here.
  for (const char* c : kAlleTabellen) UtSetName(c, kDbNoFileName);
}

void alleNamenEntfernen() {
  for (const char* c : kAlleTabellen) UtRemoveName(kUtRegisterGroup, c);
}

std::string kennbuchstaben(char fuell, char art, char kmTeil) {
  // For example, kennbuchstaben('J', 'B', 'K') gives "JJJJJBJJNNJKJJ".
  std::string s(14, fuell);
  s[5] = art;
  s[8] = s[9] = 'N';
  s[11] = kmTeil;
  return s;
}

dmw::EbhfRecord bahnhof(std::uint32_t nr, const std::string& name, const std::string& name2,
                        std::uint16_t gebiet, const std::string& flagZeichen,
                        const std::string& buchstaben) {
  dmw::EbhfRecord r;
  r.station_number = nr;
  r.station_name = name;
  r.second_name = name2;
  r.tariff_area = gebiet;
  r.flag_chars = flagZeichen;
  r.flag_letters = buchstaben;
  return r;
}

dmw::StenPair stenPaar(std::uint32_t a, std::uint32_t b, std::uint16_t km1, std::uint16_t km2,
                       std::uint16_t flags, std::uint16_t ab) {
  dmw::StenPair p;
  p.station_a = a;
  p.station_b = b;
  p.valid_from = ab;
  p.km_part1 = km1;
  p.km_part2 = km2;
  p.flags = flags;
  return p;
}

dmw::GrenPair grenPaar(std::uint32_t a, std::uint32_t b, std::uint16_t km1, std::uint16_t km2) {
  dmw::GrenPair p;
  p.station_a = a;
  p.station_b = b;
  p.km_part1 = km1;
  p.km_part2 = km2;
  return p;
}

Umgebung::Umgebung(const std::string& praefix) {
  // Every table starts without a file, so any table the area never writes with datei() stays
  // fileless when the engine comes up.
  dir_ = tempdir::Make(praefix);
  alleOhneDatei();
}

Umgebung::~Umgebung() {
  // The engine is ended first, then the names and the files it was brought up over are removed.
  EbGfEndeEntfernungsBerechnung();
  alleNamenEntfernen();
  tempdir::Remove(dir_);
}

void Umgebung::datei(const char* code, const dmw::DataFile& f) {
  // For example, datei("STEN", f) writes <dir>/DMSTEN and registers "STEN" for it; the
  // registration result is dropped.
  dateiSchreiben(f, code, dir_ / (std::string("DM") + code));
}

void Umgebung::hochfahren() { initCode = EbGfInitEntfernungsBerechnung(); }

testing::AssertionResult datensatzHochfahren(const std::string& dir) {
  // The first name that cannot be registered ends the call, and the names registered before it
  // stay registered.
  for (const char* code : kDatensatzDateien) {
    const std::string pfad = dir + "/DM" + code;
    if (UtSetName(code, pfad.c_str()) != 0)
      return testing::AssertionFailure() << "cannot register " << code << " as " << pfad;
  }
  for (const char* code : kDatensatzOhneDatei)
    if (UtSetName(code, kDbNoFileName) != 0)
      return testing::AssertionFailure() << "cannot register " << code << " without a file";
  // The 7 file tables and the 5 fileless ones together cover all twelve engine names before the
  // engine is initialised.
  const int code = EbGfInitEntfernungsBerechnung();
  if (code != 0)
    return testing::AssertionFailure()
           << "the engine's initialisation over " << dir << " returned " << code;
  return testing::AssertionSuccess();
}

EbAnfrage dialogAnfrage(std::int32_t von, std::int32_t nach, std::int32_t via1, std::int32_t via2,
                        UtDayNumber tag) {
  EbAnfrage a;
  EbAnfrageFuellen(&a, tag, von, nach, via1, via2, '1');
  return a;
}

std::vector<EbAbschnitt> bisEndmarke(const EbAbschnitt* liste) {
  std::vector<EbAbschnitt> v;
  // Stops at the first entry whose art is 0, or after EB_MAX_ABSCHNITTE entries if no end mark
  // comes first.
  for (int i = 0; i < EB_MAX_ABSCHNITTE && liste[i].art != 0; ++i) v.push_back(liste[i]);
  return v;
}

Meldung meldungLesen(const Meldungskontext* m) {
  Meldung x;
  x.nummer = m->Meldungsnummer;
  x.ss.assign(m->SS_id, 2);
  const int n = m->paramCount < kMsgMaxParams ? m->paramCount : kMsgMaxParams;
  for (int i = 0; i < n; ++i) {
    const MsgParamDesc& d = m->params[i];
    // A parameter with a negative offset is skipped entirely. 'd' is read as 16-bit and 'l' as
    // 32-bit, both into zahlen in their order. Other letters add nothing.
    if (d.offset < 0) continue;
    if (d.type == 'd') x.zahlen.push_back(MsgDataI16(m, d.offset));
    if (d.type == 'l') x.zahlen.push_back(MsgDataI32(m, d.offset));
    if (d.type == 's')
      x.texte.emplace_back(reinterpret_cast<const char*>(m->data + d.offset), d.length);
  }
  return x;
}

Ausgang auswerten(int code, MsgTrapFrame& frame) {
  Ausgang a;
  a.code = code;
  // When nothing was raised, the frame is not touched.
  if (code == 0) return a;
  if (frame.received != nullptr) {
    Meldung m = meldungLesen(frame.received);
    a.nummer = m.nummer;
    a.ss = std::move(m.ss);
    a.zahlen = std::move(m.zahlen);
    a.texte = std::move(m.texte);
    a.gemeldet = true;
  }
  // The record is freed and the pointer cleared, so the frame holds no record afterwards.
  MsgFree(frame.received);
  frame.received = nullptr;
  return a;
}

// ---- the engine when memory runs out --------------------------------------

std::int32_t mitAbschnitten(EbAnfrage a, EbErgebnis* erg) {
  EbAbschnitte abschnitte;
  // The segment lists start zeroed on every call.
  std::memset(&abschnitte, 0, sizeof abschnitte);
  return EbGfEntfernungsBerechnung(erg, &abschnitte, &a, EB_FLAG_ABSCHNITTE);
}

VollerPool::VollerPool() {
  MsgTrapFrame frame;
  // The filling runs inside its own trap frame. A raise ends it with a nonzero code, and the
  // EXPECT reports that.
  const int code = MsgTry(frame, [&] {
    slot_ = EbListeBelegen();
    StenSatz l{};
    // One line element is appended at a time until the pool reports no free node, so every node
    // ends up in slot_.
    while (EbListenPoolFrei() > 0)
      EbListeAnfuegen(static_cast<std::uint32_t>(slot_), &l, EB_ELEM_LINIE, 0);
  });
  EXPECT_EQ(code, 0);
}

VollerPool::~VollerPool() {
  MsgTrapFrame frame;
  // The release also runs inside its own trap frame, and its code is ignored.
  MsgTry(frame, [&] { EbListeFreigeben(static_cast<std::uint32_t>(slot_)); });
}

namespace {

long gBis = 0;  // 0: off; else the hooked allocations left until the failing one
bool gFehlgeschlagen = false;
bool nteSchlaegtFehl() {
  // The engine's own sites; the typed lists and the message contexts end
  // the process when they fail (the support runtime's own ends).
  const UtFaultSite site = UtFaultAskingSite();
  if (site != kUtFaultEbKette && site != kUtFaultEbSpeicher) return false;
  // With gBis = 3, the first two asks at a hooked site count it down to 2 and then 1 and pass. The
  // third counts it to 0 and fails. Later asks see 0 and pass, so at most one allocation fails per
  // run.
  if (gBis == 0 || --gBis != 0) return false;
  gFehlgeschlagen = true;
  return true;
}

std::uint32_t summe(const EbErgebnis& e) {
  // The outward direction's four kilometre parts added up.
  return e.hin.kmWzVxt + e.hin.kmDrVxt + e.hin.kmWz + e.hin.kmDr;
}

}  // namespace

void nteAllokationDurchlaufen(const EbAnfrage& a, std::uint32_t km, const EbAnfrage& vorher,
                              bool vorherGelingt, int* ohneSpeicher) {
  EbErgebnis erg;
  for (long n = 1; n < 1000; ++n) {
    SCOPED_TRACE(n);
    if (vorherGelingt) {
      // vorher runs before every n, so each attempt starts from the result slots the case needs.
      ASSERT_EQ(mitAbschnitten(vorher, &erg), 0);
    } else {
      ASSERT_NE(mitAbschnitten(vorher, &erg), 0);
    }
    std::int32_t code = -1;
    gFehlgeschlagen = false;
    {
      // The pool is filled before the hook is set, so its own allocations are not counted. The
      // hook is removed before the pool gives its nodes back.
      VollerPool voll;
      UtFaultSetAnyHook(&nteSchlaegtFehl);
      gBis = n;
      EXPECT_NO_THROW(code = mitAbschnitten(a, &erg));
      gBis = 0;
      UtFaultSetAnyHook(nullptr);
    }
    if (code == 0) {
      EXPECT_EQ(summe(erg), km);
    } else {
      EXPECT_EQ(code, 1999);
      EXPECT_TRUE(EbAnfrageOhneSpeicher());
      ++*ohneSpeicher;
    }
    EXPECT_EQ(listeEbWegeVar.elements, nullptr);
    EXPECT_EQ(listeEbWegeBhf.elements, nullptr);
    EXPECT_EQ(MsgTopFrame(), nullptr);
    // Repeated with no hook and no full pool, the request must give the same kilometres.
    EXPECT_EQ(mitAbschnitten(a, &erg), 0);
    EXPECT_EQ(summe(erg), km);
    // If no allocation failed, n is past the request's last hooked allocation, so no larger n can
    // fail one either.
    if (!gFehlgeschlagen) break;
  }
}

}  // namespace testnetz

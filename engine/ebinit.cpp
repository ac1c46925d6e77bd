/*
** ebinit.cpp - initialisation and end of the distance engine.
**
** EbGfInitEntfernungsBerechnung loads the engine's twelve tables through
** the table manager, sets up the element pool of the result chains, takes
** the two result slots and sets up the engine-lifetime route lists.
** EbGfEndeEntfernungsBerechnung releases the tables and the pool again.
** Both count per table, so nested pairs load and unload each table once.
**
** This module owns the load counters and set-up flags of the tables, the
** pool and list counters, and the outbound and return result slot numbers.
*/
#include "engine/ebinit.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

#include "common/dtacc/dm/dm.h"
#include "common/dtacc/dm/dm_katalog.h"
#include "common/dtacc/dm/dm_tabellen.h"
#include "engine/ebint.h"
#include "engine/ebkette.h"
#include "engine/ebkm.h"
#include "engine/ebliste.h"
#include "engine/ebsuche.h"
#include "support/msg.h"
#include "support/utlog.h"

std::int32_t EbSlotHin = -1;
std::int32_t EbSlotRueck = -1;

namespace {

/* One engine table: its catalogue entry, and the engine's counters. */
struct EngineTabelle {
  const DbKatalogTabelle* tab;
  std::uint8_t ladeZaehler;  /* outstanding initialisations */
  std::int32_t eingerichtet; /* 1 once the descriptor set-up has run */
};

/* The tables that the catalogue gives the engine to load. */
constexpr std::size_t engineTabellenZaehlen() {
  std::size_t n = 0;
  for (const DbKennung* k : kDbTabellen)
    if (k->lader == DbLader::Engine) ++n;
  return n;
}
constexpr std::size_t kAnzahl = engineTabellenZaehlen();

/* The engine's tables in the catalogue's load order. */
struct EngineTabellen {
  EngineTabelle t[kAnzahl];
  EngineTabellen() {
    std::size_t n = 0;
    for (int folge = 1; folge <= static_cast<int>(kDbTabellenAnzahl); ++folge)
      for (const DbKatalogTabelle& k : DbKatalogTabellen)
        if (k.kennung->lader == DbLader::Engine && k.kennung->ladefolge == folge)
          t[n++] = EngineTabelle{&k, 0, 0};
  }
  EngineTabelle* suchen(const DbKennung& k) {
    for (EngineTabelle& e : t)
      if (e.tab->kennung == &k) return &e;
    return nullptr;
  }
};
EngineTabellen& tabellen() {
  static EngineTabellen alle;
  return alle;
}

/* Order in which the end unloads the tables: the engine's rule, not the
** load order reversed. */
const DbKennung* const endeReihenfolge[] = {
    &kDbKennungEbhf, &kDbKennungTdrg, &kDbKennungFbrr, &kDbKennungGren,
    &kDbKennungSten, &kDbKennungRbgt, &kDbKennungNesr, &kDbKennungNgat,
    &kDbKennungLost, &kDbKennungFbrw, &kDbKennungEbgb, &kDbKennungEbgg};
static_assert(std::size(endeReihenfolge) == kAnzahl,
              "the end unloads every table the engine loads");

std::uint8_t poolZaehler = 0;
/* Whether the engine-lifetime route lists are set up: the first
** initialisation does it, and they stay for the process. */
bool listenEingerichtet = false;

void tabelleLaden(EngineTabelle* t) {
  ++t->ladeZaehler;
  if (t->ladeZaehler != 1) return;
  if (t->eingerichtet != 1) {
    t->tab->init();
    t->eingerichtet = 1;
  }
  DbLoadTab(t->tab->tab);
}

void initAusfuehren() {
  DbDatenZeitstempel = 0;
  for (EngineTabelle& t : tabellen().t) {
    tabelleLaden(&t);
    /* The stamp ends as the header time of the first file read after
    ** EBHF. */
    if (t.tab->kennung == &kDbKennungEbhf) DbDatenZeitstempel = 0;
  }
  /* Node lists built from an earlier load of the tables must not survive
  ** into this one. */
  EbKnotenCacheLeeren();

  ++poolZaehler;
  if (poolZaehler == 1) {
    EbListenInit();
    /* A new pool hands every slot number out afresh; the route step must
    ** take its work slots again rather than keep numbers that are now
    ** free (or belong to the result slots). */
    EbLaufwegSlotsVergessen();
  }

  EbSlotHin = EbListeBelegen();
  EbSlotRueck = EbListeBelegen();

  if (!listenEingerichtet) {
    EbListeInitWegeVarGlobal(&listeEbWegeVar);
    EbListeInitWegeBhfGlobal(&listeEbWegeBhf);
    listenEingerichtet = true;
  }
}

}  // namespace

std::int32_t EbGfInitEntfernungsBerechnung(void) {
  UtLogWrite(3, "ZOLMA Entfernungsberechnung: Initialisierung");

  MsgTrapFrame frame;
  const int code = MsgTry(frame, [] { EbImRahmen(initAusfuehren); });
  if (code != 0) {
    Meldungskontext* m = frame.received;
    if (m != nullptr) {
      MsgWrite(m);
      UtLogWriteNoFlush(1, "EbGfInitEntfernungsBerechnung> Fehler %c%c%04d\n", m->SS_id[0],
                        m->SS_id[1], static_cast<unsigned>(m->Meldungsnummer));
    }
    MsgFree(m);
  }
  return code;
}

void EbGfEndeEntfernungsBerechnung(void) {
  for (const DbKennung* k : endeReihenfolge) {
    EngineTabelle* t = tabellen().suchen(*k);
    if (t->ladeZaehler == 1) DbUnloadTab(t->tab->tab);
    /* A table that a failed initialisation never reached has a counter of
    ** 0; it stays 0 so that the next initialisation loads it. */
    if (t->ladeZaehler > 0) --t->ladeZaehler;
  }
  if (poolZaehler == 1) EbListenEnde();
  if (poolZaehler > 0) --poolZaehler;
}

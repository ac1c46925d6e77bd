/*
** ebbahnweg.cpp - the rail route of each direction.
**
** For the rail request types '1', '5' and '6' EbBerechneBahnweg builds the
** result chain of the outbound direction and, with a separate return route,
** of the return direction: start element, Ne/See elements where the type
** calls for them, the rail route from the route step, destination element.
** Then it shares relation A names between the directions and sets the
** stations whose names the answer shows. EbErgPunktPruefen checks a
** Ne/See point and appends its two elements; it keeps the last NESR, NGAT
** and transfer-station records it read.
*/
#include "engine/ebbahnweg.h"

#include <cstddef>
#include <cstring>

#include "common/dtacc/dm/dm.h"
#include "common/dtacc/dm/dm_bhfnr.h"
#include "common/dtacc/dm/dm_ebhf.h"
#include "common/dtacc/dm/dm_fbrr.h"
#include "common/dtacc/dm/dm_nesr.h"
#include "common/dtacc/dm/dm_ngat.h"
#include "engine/ebanfrage.h"
#include "engine/ebbahnhof.h"
#include "engine/ebinit.h"
#include "engine/ebint.h"
#include "engine/ebkette.h"
#include "engine/ebsuche.h"
#include "support/msg.h"
#include "support/utday.h"

namespace {

NesrSatz letzterNesr;
NgatSatz letzterNgat;
EbhfSatz letzterUebergang;

/* In the start and destination elements of a chain, the field after the
** tariff area names the relation station that touches that end, or 0. */
void relationsEndenMarkieren(std::uint32_t slot, const EbRelBlockA* a, const EbRelBlockB* b) {
  EbListSlot* s = EbKetteLaufBeginnen(slot);
  while (EbListNode* k = EbKetteNaechstes(s)) {
    if (k->typ != EB_ELEM_START && k->typ != EB_ELEM_ZIEL) continue;
    std::int32_t station = 0;
    if (k->typ == EB_ELEM_START) {
      if (a->gefundenStart == 1)
        station = a->bhfStart;
      else if (b->gefundenStart == 1)
        station = b->bhfStart;
    } else {
      if (a->gefundenEnde == 1)
        station = a->bhfEnde;
      else if (b->gefundenEnde == 1)
        station = b->bhfEnde;
    }
    /* Only the one field changes: written in place in the payload. */
    const std::uint32_t wert = static_cast<std::uint32_t>(station);
    std::memcpy(k->nutzlast + offsetof(EbhfSatz, u32At62), &wert, sizeof wert);
  }
}

/* The route-search request of one direction. */
void suchAnfrageBauen(EbSuchAnfrage* such, const EbAnfrage* anfrage, const EbAnfrageWeg* teil,
                      std::int32_t von, std::int32_t nach, std::uint32_t optionBits,
                      UtDayNumber tag) {
  std::memset(such, 0, sizeof *such);
  such->von = von;
  such->nach = nach;
  such->bpVor = teil->bpVor;
  such->bpNach = teil->bpNach;
  such->konstante = 3;
  such->optionBits = optionBits;
  such->profilKey = anfrage->profilKey;
  such->festeFolge = anfrage->festeFolge;
  such->datum = tag;
  if (teil->relSchluessel2 != 0) {
    FbrrSatz rel;
    if (DbGetFbrr(&rel, teil->relSchluessel1, static_cast<std::uint32_t>(teil->relSchluessel2),
                  tag) != kDbFound)
      MsgRaise(EB_RC_FBRR_SCHLUESSEL, kMsgSsEngine, EB_MSG_FBRR_SCHLUESSEL, kMsgModeNumbered, "lds",
               teil->relSchluessel2, static_cast<int>(teil->relSchluessel1), UtDayText(tag));
    such->relWert = rel.keyNo;
    const std::int32_t s0 = static_cast<std::int32_t>(DbBhfLokal(rel.stations[0]));
    const std::int32_t s1 = static_cast<std::int32_t>(DbBhfLokal(rel.stations[1]));
    const std::int32_t s2 = static_cast<std::int32_t>(DbBhfLokal(rel.stations[2]));
    const std::int32_t s3 = static_cast<std::int32_t>(DbBhfLokal(rel.stations[3]));
    if (teil->relRichtung != 2) {
      such->relBhf[0] = s0;
      such->relBhf[1] = s1;
      such->relBhf[2] = s2;
      such->relBhf[3] = s3;
    } else if (rel.stations[3] == 0) {
      such->relBhf[0] = s1;
      such->relBhf[1] = s0;
      such->relBhf[2] = s2;
      such->relBhf[3] = 0;
    } else {
      such->relBhf[0] = s1;
      such->relBhf[1] = s0;
      such->relBhf[2] = s3;
      such->relBhf[3] = s2;
    }
  } else {
    such->relWert = teil->relSchluessel1;
    for (int i = 0; i < 4; ++i) such->relBhf[i] = teil->relBhf[i];
  }
}

/* One direction of the rail route: the stations its chain starts and ends
** with (each checked in EBHF, and the transfer station with it where one
** is given), the stations the route step runs between, and the Ne/See
** point ahead of or behind the rail part, if any. */
struct EbRichtung {
  int r;                  /* EB_HIN or EB_RUECK */
  std::int32_t slot;      /* result slot of the chain */
  std::int32_t startBhf;  /* start element */
  std::int32_t startPruef; /* station checked with it, 0 for none */
  std::int32_t zielBhf;   /* destination element */
  std::int32_t zielPruef; /* station checked with it, 0 for none */
  std::int32_t von;       /* the route step's ends */
  std::int32_t nach;
  const EbNeSeePunkt* neVor;  /* Ne/See point ahead of the rail part, or null */
  const EbNeSeePunkt* neNach; /* Ne/See point behind it, or null */
};

/* One direction: chain into its slot, the route step, Ne/See points. */
std::int32_t richtungBerechnen(const EbAnfrage* anfrage, EbAuftrag* auftrag,
                               const EbRichtung& d, std::uint32_t flags) {
  const std::uint32_t slot = static_cast<std::uint32_t>(d.slot);
  const UtDayNumber tag = auftrag->datum;
  const int r = d.r;
  EbhfSatz startPuffer, zielPuffer, pruef;
  const EbhfSatz& start = EbBahnhofLesen(&startPuffer, d.startBhf, tag);
  if (d.startPruef != 0) EbBahnhofLesen(&pruef, d.startPruef, tag);
  const EbhfSatz& ziel = EbBahnhofLesen(&zielPuffer, d.zielBhf, tag);
  if (d.zielPruef != 0) EbBahnhofLesen(&pruef, d.zielPruef, tag);

  EbListeAnfuegen(slot, &start, EB_ELEM_START, 0);
  if (d.neVor != nullptr) EbErgPunktPruefen(d.neVor, 0, slot);

  const EbAnfrageWeg* teil = (r == EB_HIN) ? &anfrage->hin : &anfrage->rueck;
  EbSuchAnfrage such;
  suchAnfrageBauen(&such, anfrage, teil, d.von, d.nach, auftrag->optionBits[r], tag);
  const std::int32_t km = EbLaufwegBerechnen(&such, &auftrag->relA[r], &auftrag->relB[r],
                                             auftrag->beruehrung[r], flags, slot);

  if (d.neNach != nullptr) EbErgPunktPruefen(d.neNach, 1, slot);
  EbListeAnfuegen(slot, &ziel, EB_ELEM_ZIEL, 0);
  relationsEndenMarkieren(slot, &auftrag->relA[r], &auftrag->relB[r]);
  return km;
}

/* Outbound: a Ne/See part at the start (type '6') starts the chain at the
** Ne/See station, one at the destination (type '5') ends it there; the
** transfer station is checked in EBHF as well. */
EbRichtung hinRichtung(const EbAnfrage* anfrage, const EbAuftrag* auftrag, const EbAnfrageArt& art,
                       const EbNeSeePunkt* ne) {
  EbRichtung d{EB_HIN, EbSlotHin, auftrag->hinVon, 0, auftrag->hinNach, 0,
               auftrag->hinVon, auftrag->hinNach, nullptr, nullptr};
  if (art.neSeeStart) {
    d.startBhf = anfrage->neBhfHin;
    d.startPruef = anfrage->neUebHin;
    d.neVor = ne;
  }
  if (art.neSeeZiel) {
    d.zielBhf = anfrage->neBhfHin;
    d.zielPruef = anfrage->neUebHin;
    d.neNach = ne;
  }
  return d;
}

/* Return: the Ne/See part lies at the other end (type '5' starts at the
** Ne/See station, type '6' ends there); no transfer check. */
EbRichtung rueckRichtung(const EbAnfrage* anfrage, const EbAuftrag* auftrag,
                         const EbAnfrageArt& art, const EbNeSeePunkt* ne) {
  EbRichtung d{EB_RUECK, EbSlotRueck, auftrag->rueckVon, 0, auftrag->rueckNach, 0,
               auftrag->rueckVon, auftrag->rueckNach, nullptr, nullptr};
  if (art.neSeeZiel) {
    d.startBhf = anfrage->neBhfRueck;
    d.neVor = ne;
  }
  if (art.neSeeStart) {
    d.zielBhf = anfrage->neBhfRueck;
    d.neNach = ne;
  }
  return d;
}

void nameKopieren(char ziel[25], const char quelle[25]) { std::memcpy(ziel, quelle, 25); }

/* Relation A found at one end of one direction also applies to the
** matching end of the other direction when the mean km reach the
** threshold. Only the found flags and the names are shared. */
void relationATeilen(EbAuftrag* a) {
  EbRelBlockA* hin = &a->relA[EB_HIN];
  EbRelBlockA* rueck = &a->relA[EB_RUECK];
  const std::uint32_t mittel = (static_cast<std::uint32_t>(a->bahnKm[EB_HIN]) +
                                static_cast<std::uint32_t>(a->bahnKm[EB_RUECK]) + 1u) /
                               2u;

  if (a->hinVon == a->rueckNach && (hin->gefundenStart != 0 || rueck->gefundenEnde != 0) &&
      mittel >= static_cast<std::uint32_t>(hin->kmSchwelleStart)) {
    if (hin->gefundenStart != 0) {
      rueck->gefundenEnde = 1;
      nameKopieren(rueck->nameEnde, hin->nameStart);
    } else {
      hin->gefundenStart = 1;
      nameKopieren(hin->nameStart, rueck->nameEnde);
    }
  }
  if (a->hinNach == a->rueckVon && (hin->gefundenEnde != 0 || rueck->gefundenStart != 0) &&
      mittel >= static_cast<std::uint32_t>(hin->kmSchwelleEnde)) {
    if (hin->gefundenEnde != 0) {
      rueck->gefundenStart = 1;
      nameKopieren(rueck->nameStart, hin->nameEnde);
    } else {
      hin->gefundenEnde = 1;
      nameKopieren(hin->nameEnde, rueck->nameStart);
    }
  }
}

/* The stations whose names the answer shows: the Ne/See station at an end
** on the Ne/See part, else the relation A station found there. */
void angezeigteBahnhoefe(const EbAnfrage* anfrage, EbAuftrag* auftrag, const EbAnfrageArt& art) {
  const EbRelBlockA* hin = &auftrag->relA[EB_HIN];
  const EbRelBlockA* rueck = &auftrag->relA[EB_RUECK];
  const bool neStart = art.neSeeStart;
  const bool neZiel = art.neSeeZiel;
  if (neStart)
    auftrag->hinVon = anfrage->neBhfHin;
  else if (hin->gefundenStart != 0)
    auftrag->hinVon = hin->bhfStart;
  if (neZiel)
    auftrag->hinNach = anfrage->neBhfHin;
  else if (hin->gefundenEnde != 0)
    auftrag->hinNach = hin->bhfEnde;
  if (auftrag->zweiWege == 0) return;
  if (neZiel)
    auftrag->rueckVon = anfrage->neBhfRueck;
  else if (rueck->gefundenStart != 0)
    auftrag->rueckVon = rueck->bhfStart != 0 ? rueck->bhfStart : hin->bhfEnde;
  /* The return destination is the outbound Ne/See station: the request
  ** check has made it equal to the return one. */
  if (neStart)
    auftrag->rueckNach = anfrage->neBhfHin;
  else if (rueck->gefundenEnde != 0)
    auftrag->rueckNach = rueck->bhfEnde != 0 ? rueck->bhfEnde : hin->bhfStart;
}

}  // namespace

void EbErgPunktPruefen(const EbNeSeePunkt* punkt, std::int32_t position, std::uint32_t slot) {
  const UtDayNumber tag = punkt->datum;
  if (DbGetNesr(&letzterNesr, static_cast<std::uint32_t>(punkt->neBhf),
                static_cast<std::uint32_t>(punkt->uebergang), tag) != kDbFound)
    MsgRaise(EB_RC_NESR, kMsgSsEngine, EB_MSG_NESR, kMsgModeNumbered, "lls", punkt->neBhf,
             punkt->uebergang, UtDayText(tag));

  const DbLookupResult ng = DbGetNgat(&letzterNgat, static_cast<std::uint16_t>(punkt->uebergang),
                                      static_cast<std::uint16_t>(punkt->neBhf),
                                      static_cast<std::uint16_t>(punkt->verkehrNr),
                                      static_cast<std::uint16_t>(punkt->gattungNr), tag);
  if (ng == kDbFound)
    letzterNesr.value2 = letzterNgat.value;
  else if (ng != kDbNotFound)
    MsgRaise(EB_RC_NGAT, kMsgSsEngine, EB_MSG_NGAT, kMsgModeNumbered, "lldds", punkt->uebergang,
             punkt->neBhf, static_cast<int>(punkt->verkehrNr & 0xFFFFu),
             static_cast<int>(punkt->gattungNr & 0xFFFFu), UtDayText(tag));

  EbBahnhofHolen(&letzterUebergang, punkt->uebergang, tag);

  if (position == 1) {
    EbListeAnfuegen(slot, &letzterUebergang, EB_ELEM_NEPUNKT, 0);
    EbListeAnfuegen(slot, &letzterNesr, EB_ELEM_NESEE, 0);
  } else {
    EbListeAnfuegen(slot, &letzterNesr, EB_ELEM_NESEE, 0);
    EbListeAnfuegen(slot, &letzterUebergang, EB_ELEM_NEPUNKT, 0);
  }
}

void EbBerechneBahnweg(const EbAnfrage* anfrage, EbAuftrag* auftrag, std::uint32_t flags) {
  if (static_cast<std::uint32_t>(EbSlotHin) >= EB_ANZAHL_SLOTS ||
      static_cast<std::uint32_t>(EbSlotRueck) >= EB_ANZAHL_SLOTS)
    EbRaiseIntern(EB_MSG_SLOT_UNGUELTIG);
  EbListeFreigeben(static_cast<std::uint32_t>(EbSlotHin));
  EbListeFreigeben(static_cast<std::uint32_t>(EbSlotRueck));

  const EbAnfrageArt& art = EbArt(auftrag->typ);
  const UtDayNumber tag = auftrag->datum;
  const EbNeSeePunkt neHin = {anfrage->neBhfHin, anfrage->neUebHin, anfrage->verkehrNr,
                              anfrage->gattungNr, tag};
  const EbNeSeePunkt neRueck = {anfrage->neBhfRueck, anfrage->neUebRueck, anfrage->verkehrNr,
                                anfrage->gattungNr, tag};

  auftrag->bahnKm[EB_HIN] =
      richtungBerechnen(anfrage, auftrag, hinRichtung(anfrage, auftrag, art, &neHin), flags);
  if (auftrag->zweiWege != 0) {
    auftrag->bahnKm[EB_RUECK] =
        richtungBerechnen(anfrage, auftrag, rueckRichtung(anfrage, auftrag, art, &neRueck), flags);
    relationATeilen(auftrag);
  }
  angezeigteBahnhoefe(anfrage, auftrag, art);
}

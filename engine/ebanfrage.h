/*
** ebanfrage.h - the distance request: its check and take-over steps, the
** request counter with the clock readings of the request, and whether the
** last request ran out of memory.
*/
#ifndef ZOLMA_ENGINE_EBANFRAGE_H
#define ZOLMA_ENGINE_EBANFRAGE_H

#include <cstdint>
#include <ctime>

#include "engine/eb.h"
#include "engine/ebint.h"

/* Request counter (raised at the start of every request, also of a failing
** one) and the clock readings at its start (for the answer rendering). */
extern std::int32_t EbAnfrageZaehler;
extern std::clock_t EbAnfrageCpuStart;
extern std::time_t EbAnfrageZeitStart;

/* Whether the last request (EbGfEntfernungsBerechnung) ended for want of
** memory: its result was 1999 with the engine's message 1000. The request
** frees the message and returns only the code; this keeps the one fact a
** caller needs to tell a missing resource from a property of the request
** (the 50 km list ends on it). */
bool EbAnfrageOhneSpeicher();

/* The request types and what each one does: the parts of the request it
** takes over and computes, which of them the debug rendering shows for
** the return journey, and, from the parts, whether it builds a result and
** the station names and texts. */
enum : unsigned {
  EB_ART_BAHN = 1u,    /* stations, options and the rail route ('1', '5', '6') */
  EB_ART_NESEE = 2u,   /* the Ne/See part ('4', '5', '6') */
  EB_ART_BUS = 4u,     /* the bus line ('3') */
  EB_ART_VERKEHR = 8u  /* the traffic record ('7') */
};
struct EbAnfrageArt {
  char typ;
  unsigned teile = 0u;      /* EB_ART_... */
  /* The Ne/See part lies at the start (or the destination) of the
  ** outbound journey, and so at the destination (or start) of the return:
  ** there the route begins or ends at the Ne/See station, and relation A
  ** does not apply. */
  bool neSeeStart = false;
  bool neSeeZiel = false;
  bool rueckBahn = false;   /* the rendering shows the return stations */
  bool rueckNeSee = false;  /* the rendering shows the return Ne/See part */

  bool hat(unsigned teil) const { return (teile & teil) != 0; }
  /* The rail and Ne/See types build a result; every type but the traffic
  ** record sets the names and texts. */
  bool baut() const { return hat(EB_ART_BAHN | EB_ART_NESEE); }
  bool namen() const { return !hat(EB_ART_VERKEHR); }
};

/* The type's entry, or null for a letter that is no request type. */
const EbAnfrageArt* EbAnfrageArtZu(std::int32_t typ);
/* The same for a type the request check has accepted; an entry without
** parts for any other letter. */
const EbAnfrageArt& EbArt(std::int32_t typ);

/* Whether a journey code asks for the return journey ('2', '5', '7', '9');
** '1', '4', '6' and '8' ask for a single journey, any other is wrong. */
bool EbIstRueckfahrtCode(char code);

void EbPruefeAnfrage(EbAuftrag* auftrag, const EbAnfrage* anfrage);
void EbUebernehmeBahnhoefe(const EbAnfrage* anfrage, EbAuftrag* auftrag);
void EbSetzeJaOptionen(const EbAnfrage* anfrage, EbAuftrag* auftrag);
void EbUebernehmeNeSee(const EbAnfrage* anfrage, EbAuftrag* auftrag);

#endif /* ZOLMA_ENGINE_EBANFRAGE_H */

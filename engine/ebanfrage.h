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

void EbPruefeAnfrage(EbAuftrag* auftrag, const EbAnfrage* anfrage);
void EbUebernehmeBahnhoefe(const EbAnfrage* anfrage, EbAuftrag* auftrag);
void EbSetzeJaOptionen(const EbAnfrage* anfrage, EbAuftrag* auftrag);
void EbUebernehmeNeSee(const EbAnfrage* anfrage, EbAuftrag* auftrag);

#endif /* ZOLMA_ENGINE_EBANFRAGE_H */

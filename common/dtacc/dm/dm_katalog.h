/*
** dm_katalog: the catalogue of the tables, as constants.
**
** The one list of the logical names that the program registers and of the
** tables behind them is dm_tabellen.def; this header turns it into
** constants for every program that needs the list:
**   - one DbKennung per table (kDbKennungEbhf ...): table code, table
**     number, version, highest sub-version, physical file, place in the
**     load order and who loads it;
**   - kDbNamen: every registered logical name in the order of
**     registration, with its physical file and its table, if any;
**   - kDbTabellen: the tables in the catalogue's order.
** It depends on nothing, so that the data-file writer and the tools can
** read it without the table manager. The table manager's own side (each
** table's descriptor and set-up) is DbKatalogTabellen in dm_tabellen.h.
*/
#ifndef ZOLMA_DM_DM_KATALOG_H
#define ZOLMA_DM_DM_KATALOG_H

#include <cstddef>
#include <cstdint>

/* Who loads a table: the application itself (FEHL, PBHF) or the engine's
** initialisation. */
enum class DbLader : std::uint8_t { Programm, Engine };

struct DbKennung {
  const char* code;      /* table code, also the logical name */
  std::int16_t nummer;   /* table number in the file header */
  std::int16_t version;  /* version in the file header */
  std::int16_t subVersion; /* highest sub-version the loader accepts */
  const char* datei;     /* physical name, nullptr: no data file */
  int ladefolge;         /* place in the program's load order, from 1 */
  DbLader lader;
};

/* Whether the program reads a data file for the table. */
constexpr bool DbHatDatei(const DbKennung& k) { return k.datei != nullptr; }

#define DM_TABELLE(CODE, Name, nummer, version, sub, datei, folge, lader) \
  inline constexpr DbKennung kDbKennung##Name{#CODE, nummer, version, sub, datei, folge, DbLader::lader};
#define DM_NAME(CODE, datei)
#include "common/dtacc/dm/dm_tabellen.def"
#undef DM_TABELLE
#undef DM_NAME

/* One registered logical name. */
struct DbLogName {
  const char* code;
  const char* datei;         /* physical name, nullptr: registered without a file */
  const DbKennung* tabelle; /* the table behind the name, nullptr for none */
};

#define DM_TABELLE(CODE, Name, ...) {#CODE, kDbKennung##Name.datei, &kDbKennung##Name},
#define DM_NAME(CODE, datei) {#CODE, datei, nullptr},
inline constexpr DbLogName kDbNamen[] = {
#include "common/dtacc/dm/dm_tabellen.def"
};
#undef DM_TABELLE
#undef DM_NAME

#define DM_TABELLE(CODE, Name, ...) &kDbKennung##Name,
#define DM_NAME(CODE, datei)
inline constexpr const DbKennung* kDbTabellen[] = {
#include "common/dtacc/dm/dm_tabellen.def"
};
#undef DM_TABELLE
#undef DM_NAME

inline constexpr std::size_t kDbNamenAnzahl = sizeof kDbNamen / sizeof kDbNamen[0];
inline constexpr std::size_t kDbTabellenAnzahl = sizeof kDbTabellen / sizeof kDbTabellen[0];

/* The catalogue's own rules, checked as it is compiled: the load order
** gives every table one place in 1 .. kDbTabellenAnzahl, and no logical
** name is registered twice. */
constexpr bool DbLadefolgeGueltig() {
  for (int folge = 1; folge <= static_cast<int>(kDbTabellenAnzahl); ++folge) {
    int n = 0;
    for (const DbKennung* k : kDbTabellen) n += k->ladefolge == folge ? 1 : 0;
    if (n != 1) return false;
  }
  return true;
}
constexpr bool DbNamenEinmal() {
  for (std::size_t i = 0; i < kDbNamenAnzahl; ++i)
    for (std::size_t j = i + 1; j < kDbNamenAnzahl; ++j) {
      std::size_t k = 0;
      while (kDbNamen[i].code[k] != '\0' && kDbNamen[i].code[k] == kDbNamen[j].code[k]) ++k;
      if (kDbNamen[i].code[k] == kDbNamen[j].code[k]) return false;
    }
  return true;
}
static_assert(DbLadefolgeGueltig(), "dm_tabellen.def: each table needs its own place 1 .. n");
static_assert(DbNamenEinmal(), "dm_tabellen.def: a logical name stands twice");

#endif /* ZOLMA_DM_DM_KATALOG_H */

/*
** dm_tabellen: the tables of the catalogue with their descriptors.
**
** For every table of dm_tabellen.def, in the catalogue's order, its
** identity (dm_katalog.h), its descriptor and its set-up, so that a program
** that sets up or loads tables by the list (the engine, the fuzz targets)
** takes them from here rather than naming each table.
*/
#ifndef ZOLMA_DM_DM_TABELLEN_H
#define ZOLMA_DM_DM_TABELLEN_H

#include "common/dtacc/dm/dm_katalog.h"
#include "common/dtacc/dm/dmbase.h"

struct DbKatalogTabelle {
  const DbKennung* kennung;
  DbTabDesc* tab;
  void (*init)();
};

extern const DbKatalogTabelle DbKatalogTabellen[kDbTabellenAnzahl];

/* The entry of the table with this code, or nullptr. */
const DbKatalogTabelle* DbKatalogSuchen(const char* code);

#endif /* ZOLMA_DM_DM_TABELLEN_H */

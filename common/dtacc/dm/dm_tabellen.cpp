/*
** dm_tabellen.cpp - the tables of the catalogue with their descriptors and
** set-ups, in the catalogue's order.
*/
#include "common/dtacc/dm/dm_tabellen.h"

#include <cstring>

#include "common/dtacc/dm/dm_ebgb.h"
#include "common/dtacc/dm/dm_ebgg.h"
#include "common/dtacc/dm/dm_ebhf.h"
#include "common/dtacc/dm/dm_fbrr.h"
#include "common/dtacc/dm/dm_fbrw.h"
#include "common/dtacc/dm/dm_fehl.h"
#include "common/dtacc/dm/dm_gren.h"
#include "common/dtacc/dm/dm_lost.h"
#include "common/dtacc/dm/dm_nesr.h"
#include "common/dtacc/dm/dm_ngat.h"
#include "common/dtacc/dm/dm_pbhf.h"
#include "common/dtacc/dm/dm_rbgt.h"
#include "common/dtacc/dm/dm_sten.h"
#include "common/dtacc/dm/dm_tdrg.h"

// Each DM_TABELLE entry of the .def file expands to one row: its identity kDbKennung<Name>, its
// descriptor Db<Name>Tab and its set-up DbInit<Name>, so rows keep the file's order.
#define DM_TABELLE(CODE, Name, ...) {&kDbKennung##Name, &Db##Name##Tab, DbInit##Name},
// DM_NAME entries expand to nothing here, so they add no rows.
#define DM_NAME(CODE, datei)
const DbKatalogTabelle DbKatalogTabellen[kDbTabellenAnzahl] = {
#include "common/dtacc/dm/dm_tabellen.def"
};
#undef DM_TABELLE
#undef DM_NAME

// Scans the rows in order with an exact, case-sensitive strcmp and returns the first match; code
// must be non-null.
const DbKatalogTabelle* DbKatalogSuchen(const char* code) {
  for (const DbKatalogTabelle& t : DbKatalogTabellen)
    if (std::strcmp(t.kennung->code, code) == 0) return &t;
  return nullptr;
}

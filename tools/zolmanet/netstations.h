/*
** The compiler's stations: the station table (EBHF) and the name-lookup
** table (PBHF).
**
** `CompileStations` checks each station in index order (a name, its texts
** in the DOS code page and within their widths, an area exactly for a
** station that is no node station, a withdrawal after the opening day) and
** writes its EBHF record, preceded by a withdrawn version from the day it
** is withdrawn; then one PBHF record per name (the name and its aliases),
** keyed by the lookup key, which no two stations may share.
*/
#ifndef ZOLMA_ZOLMANET_NETSTATIONS_H
#define ZOLMA_ZOLMANET_NETSTATIONS_H

#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netindex.h"

namespace zolmanet {

void CompileStations(const NetIndex& idx, CompiledNet* out);

}  // namespace zolmanet

#endif

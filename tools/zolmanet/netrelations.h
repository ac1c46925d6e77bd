/*
** The compiler's relations: the relation records (FBRR) and their point
** sequences (FBRW).
**
** `CompileRelations` checks each relation (its days in order, given once a
** day, known stations, the lower of the first two stations first, at most
** 20 points, its points under a key of their own) and writes its FBRR
** record with the stations in their full form, and one FBRW record per
** point, keyed by the low 16 bits of the relation number.
*/
#ifndef ZOLMA_ZOLMANET_NETRELATIONS_H
#define ZOLMA_ZOLMANET_NETRELATIONS_H

#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netindex.h"

namespace zolmanet {

void CompileRelations(const NetIndex& idx, CompiledNet* out);

}  // namespace zolmanet

#endif

/*
** The compiler's messages: the message texts (FEHL).
**
** `CompileMessages` checks each message (given once a day for its variant
** and id, its text in the seven-bit DIN 66003 code within its width, and,
** for a message of the catalogue (netcatalog), placeholders that fit the
** parameters its raiser passes) and writes its FEHL record.
*/
#ifndef ZOLMA_ZOLMANET_NETMESSAGES_H
#define ZOLMA_ZOLMANET_NETMESSAGES_H

#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netindex.h"

namespace zolmanet {

void CompileMessages(const NetIndex& idx, CompiledNet* out);

}  // namespace zolmanet

#endif

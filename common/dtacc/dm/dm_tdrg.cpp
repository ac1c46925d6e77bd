/*
** TDRG: the node stations of each tariff area, read through a cursor.
**
** This module owns the two TDRG block descriptors, the load-time check of
** the node station indices, the five cursor slots, DbNextTdrg and
** DbReleaseTdrgCursor, and the index of each node station's areas (built
** at load, over records whose areas ascend, in one block from dm_index.h).
**
** Layout (little-endian, packed):
**   TdrgBlock    6  0 u16 area (the key)  2 i16 index into TdrgIbBlock
**                   4 u16 valid-from
**   TdrgIbBlock  4  u32 node station number, addressed by index only
** Within an area the versions of one node station stand together (a station
** group, newest first); the cursor returns the groups in stored order.
*/
#include "common/dtacc/dm/dm_tdrg.h"

#include <algorithm>
#include <cstring>

#include "common/dtacc/dm/dm_index.h"

DbTabDesc DbTdrgTab = kDbTabDescInit;

namespace {

DbBlockDesc DbTdrgBlock = kDbBlockDescInit;
DbBlockDesc DbTdrgIbBlock = kDbBlockDescInit;

}  // namespace
DbCursorSlot DbTdrgSlots[kDbCursorSlots] = {kDbCursorSlotReset, kDbCursorSlotReset,
                                            kDbCursorSlotReset, kDbCursorSlotReset,
                                            kDbCursorSlotReset};

namespace {

constexpr std::size_t kArea = 0;
constexpr std::size_t kIbIndex = 2;
constexpr std::size_t kValidFrom = 4;

uint16_t tdrgArea(const unsigned char* r) { return LeGetU16(r + kArea); }

/* Node station behind a record's index (in range: checked at load). */
uint32_t tdrgStation(const unsigned char* r) {
  const unsigned char* st = DbRec(&DbTdrgIbBlock, LeGetI16(r + kIbIndex));
  return st ? LeGetU32(st) : 0;
}

/* A station group: the same area and the same node station number. */
bool tdrgSameGroup(const unsigned char* x, const unsigned char* y) {
  return tdrgArea(x) == tdrgArea(y) && tdrgStation(x) == tdrgStation(y);
}

bool tdrgCheck(const DbTabDesc*, DbFault* fault) {
  return DbCheckIndexField(&DbTdrgBlock, kIbIndex, kDbIndexI16, &DbTdrgIbBlock, false, fault);
}

}  // namespace

namespace {

/* ---- the index of each node station's areas ------------------------------- */

struct TdrgIndex {
  uint32_t generation = 0; /* of the load it was built from; 0 = none */
  void* block = nullptr;
  DbTdrgKnotenGebiete k{};
};
TdrgIndex g_index;

void DropIndex(const DbTabDesc* = nullptr) {
  DbIndexFree(g_index.block);
  g_index = TdrgIndex{};
  DbIndexMarkBuilt(&DbTdrgTab, false);
}

/* The (node station, area) pairs of every record, sorted and each kept
** once (a pair as station << 16 | area), then laid out by node station. */
void BuildIndex(const DbTabDesc* = nullptr) {
  DropIndex();
  const DbBlockDesc* b = &DbTdrgBlock;
  if (!b->records || b->count <= 0) return;
  uint16_t maxArea = 0;
  for (int32_t i = 0; i < b->count; ++i) {
    const uint16_t a = tdrgArea(DbRec(b, i));
    if (i > 0 && a < tdrgArea(DbRec(b, i - 1))) return; /* unordered: the search answers */
    maxArea = a;
  }
  uint64_t* paare = DbIndexAlloc<uint64_t>(static_cast<std::size_t>(b->count));
  if (!paare) return;
  for (int32_t i = 0; i < b->count; ++i) {
    const unsigned char* r = DbRec(b, i);
    paare[i] = static_cast<uint64_t>(tdrgStation(r)) << 16 | tdrgArea(r);
  }
  std::sort(paare, paare + b->count);
  const int32_t n = static_cast<int32_t>(std::unique(paare, paare + b->count) - paare);
  int32_t knoten = 0;
  for (int32_t i = 0; i < n; ++i) knoten += i == 0 || (paare[i] >> 16) != (paare[i - 1] >> 16);
  const std::size_t gebiete = static_cast<std::size_t>(maxArea) + 1;
  /* One block: node stations, starts, record counts, then the areas. */
  const std::size_t bytes = static_cast<std::size_t>(knoten) * 4 +
                            (static_cast<std::size_t>(knoten) + 1) * 4 + gebiete * 4 +
                            static_cast<std::size_t>(n) * 2;
  unsigned char* block = static_cast<unsigned char*>(DbIndexAllocBytes(bytes));
  if (!block) {
    DbIndexFree(paare);
    return;
  }
  uint32_t* knotenListe = reinterpret_cast<uint32_t*>(block);
  int32_t* beginn = reinterpret_cast<int32_t*>(knotenListe + knoten);
  int32_t* saetze = beginn + knoten + 1;
  uint16_t* gebietListe = reinterpret_cast<uint16_t*>(saetze + gebiete);
  std::fill(saetze, saetze + gebiete, 0);
  for (int32_t i = 0; i < b->count; ++i) ++saetze[tdrgArea(DbRec(b, i))];
  int32_t k = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (i == 0 || (paare[i] >> 16) != (paare[i - 1] >> 16)) {
      knotenListe[++k] = static_cast<uint32_t>(paare[i] >> 16);
      beginn[k] = i;
    }
    gebietListe[i] = static_cast<uint16_t>(paare[i] & 0xFFFFu);
  }
  beginn[knoten] = n;
  DbIndexFree(paare);
  g_index.block = block;
  g_index.k = DbTdrgKnotenGebiete{
      knoten, knotenListe, beginn, gebietListe, static_cast<int32_t>(gebiete), saetze};
  g_index.generation = DbTdrgTab.generation;
  DbIndexMarkBuilt(&DbTdrgTab, true);
}

}  // namespace

bool DbTdrgKnotenGebieteLesen(DbTdrgKnotenGebiete* out) {
  if (!DbFastPathsOn() || g_index.generation == 0 || g_index.generation != DbTdrgTab.generation)
    return false;
  *out = g_index.k;
  return true;
}

void DbInitTdrg() {
  DbSetupTab(&DbTdrgTab, kDbKennungTdrg, tdrgCheck, BuildIndex, DropIndex);
  DbSetupBlock(&DbTdrgTab, &DbTdrgBlock, 1, "TdrgBlock", kTdrgRecLen);
  DbSetupBlock(&DbTdrgTab, &DbTdrgIbBlock, 2, "TdrgIbBlock", kTdrgIbRecLen);
  for (DbCursorSlot& s : DbTdrgSlots) DbResetCursorSlot(&s);
}

namespace {

/* The first record of an area, or a negative result when it has none. */
int32_t firstOfArea(uint16_t area) {
  return DbSearchFirst(
      &DbTdrgBlock, [area](const unsigned char* r) { return DbCmp<uint16_t>(area, tdrgArea(r)); });
}

}  // namespace

DbLookupResult DbNextTdrg(uint16_t area, TdrgSatz* out, int* handle) {
  if (!DbIsLoaded(&DbTdrgTab)) return kDbNotLoaded;
  if (!out || !handle) return kDbBadArgs; /* callers always pass both */
  const DbCursorTable ct{&DbTdrgTab, &DbTdrgBlock, DbTdrgSlots, kValidFrom};
  int32_t found = -1;
  DbLookupResult res = DbCursorStep(
      ct, handle, EbKmStichtag, [area]() { return firstOfArea(area); },
      [](const unsigned char* ref, const unsigned char* r) { return tdrgArea(ref) == tdrgArea(r); },
      tdrgSameGroup, &found);
  if (res != kDbFound) return res;
  const unsigned char* r = DbRec(&DbTdrgBlock, found);
  TdrgSatz s;
  std::memset(&s, 0, sizeof s);
  s.area = tdrgArea(r);
  s.station = tdrgStation(r);
  s.validFrom = LeGetU16(r + kValidFrom);
  s.validUntil = DbValidUntil(&DbTdrgBlock, found, kValidFrom, tdrgSameGroup);
  *out = s;
  return kDbFound;
}

void DbReleaseTdrgCursor(int* handle) { DbReleaseCursor(DbTdrgSlots, handle); }

void DbResetTdrgSlot(int slot) {
  if (slot >= 0 && slot < kDbCursorSlots) DbResetCursorSlot(&DbTdrgSlots[slot]);
}

int32_t DbTdrgAreaNodes(uint16_t area, uint32_t* out, int32_t max) {
  if (!DbIsLoaded(&DbTdrgTab)) return -1;
  int32_t i = firstOfArea(area);
  int32_t n = 0;
  for (; i >= 0 && i < DbTdrgBlock.count; ++i) {
    const unsigned char* r = DbRec(&DbTdrgBlock, i);
    if (tdrgArea(r) != area) break;
    if (n == max) return -1;
    out[n++] = tdrgStation(r);
  }
  return n;
}

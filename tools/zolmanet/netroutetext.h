/*
** The compiler's route texts: the route descriptions of node pairs (RBGT)
** and their numbers in the GREN matrix.
**
** `CompileRouteTexts` checks the typed descriptions (node stations at both
** ends, one a day for a stretch, one number and one direction for all of
** a stretch, at most 40 characters of the DOS code page, groups '<' '>'
** and asides '(' ')' closed) and numbers them. With wegetexte_ableiten=ja,
** `DeriveRouteTexts` composes a text for every other node pair whose
** shortest way passes further node stations, in named steps that the tests
** reach one by one: the nodes' labels, the way from the predecessors, the
** part texts joined in the direction of the way and, where that fails,
** the names of the nodes passed, shortened to fit. `LinkRouteTexts`
** finally gives every GREN pair its route-text number and direction.
*/
#ifndef ZOLMA_ZOLMANET_NETROUTETEXT_H
#define ZOLMA_ZOLMANET_NETROUTETEXT_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netindex.h"
#include "tools/zolmanet/netlines.h"

namespace zolmanet {

/* The route text of a node pair. */
struct PairText {
  uint32_t number;
  bool against;     /* written from the higher to the lower station number */
  std::string text; /* DOS code page, the newest version */
};
/* By (lower, higher) station number. */
using PairTexts = std::map<std::pair<uint32_t, uint32_t>, PairText>;

/* Checks and numbers the typed route descriptions into RBGT. */
PairTexts CompileRouteTexts(const NetIndex& idx, std::vector<dmw::RbgtEntry>* rbgt);

/* Adds the derived route texts to texts and RBGT (numbered after the
** highest number there), valid from the network's first day. */
void DeriveRouteTexts(const NetIndex& idx, const NodeWays& ways, PairTexts* texts,
                      std::vector<dmw::RbgtEntry>* rbgt);

/* Sets the route-text number and direction of every GREN pair, history
** included, that has a route text. */
void LinkRouteTexts(const PairTexts& texts, CompiledNet* out);

/* The steps of DeriveRouteTexts. ---------------------------------------- */

/* The parts of a route text between its '#'. */
std::vector<std::string> SplitParts(const std::string& text);
std::string JoinParts(const std::vector<std::string>& parts);

/* Whether the groups '<' '>' (not nested) and asides '(' ')' of a text
** are closed. */
bool Balanced(const std::string& text);

/* A node's label: the first or last part that a route text gives it at
** its end (from the first text in pair order that has one), by station
** number. */
std::map<uint32_t, std::string> NodeLabels(const PairTexts& texts);

/* The way to node `to` from node `from` (indices among nn nodes) by the
** predecessors (pred[from * nn + x] is the node before x): the nodes from
** `from` to `to`, or empty when the predecessors do not lead back to
** `from`. */
std::vector<uint32_t> NodeWay(const std::vector<uint32_t>& pred, size_t nn, uint32_t from,
                              uint32_t to);

/* The route texts of the stretches along a way (station numbers) joined,
** each turned to the way's direction, a node's part written once where
** two texts meet; nullopt when a stretch has no text or a text with a
** group '<' '>' would have to be turned round. */
std::optional<std::string> JoinStretchTexts(const PairTexts& texts,
                                            const std::vector<uint32_t>& stations);

/* The names of the nodes of a way joined; while the text is longer than
** 40 characters or not balanced, the middle name goes (the two ends and
** at least one between stay); nullopt when it never fits. */
std::optional<std::string> NamesText(std::vector<std::string> names);

}  // namespace zolmanet

#endif

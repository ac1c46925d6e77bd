/*
** The compiler's messages (see netmessages.h).
*/
#include "tools/zolmanet/netmessages.h"

#include <map>
#include <string>
#include <tuple>

#include "tools/zolmanet/netcatalog.h"
#include "tools/zolmanet/nettext.h"

namespace zolmanet {

// Each message becomes one FEHL record, in the order the description gives them, and the first
// check that fails stops the compile.
void CompileMessages(const NetIndex& idx, CompiledNet* out) {
  // The key holds the resolved day, so one message may be given again from another day, while two
  // entries that resolve to the same day clash.
  std::map<std::tuple<char, char, char, uint16_t, uint16_t>, const Message*> seen;
  for (const Message& m : idx.net->messages) {
    dmw::FehlRecord f;
    f.variant = m.variant;
    f.subsystem_id = std::string{m.ssid[0], m.ssid[1]};
    f.message_number = m.number;
    f.valid_from = idx.DayOr(m.validFrom);
    auto [it, fresh] =
        seen.emplace(std::make_tuple(m.variant, m.ssid[0], m.ssid[1], m.number, f.valid_from), &m);
    std::string id =
        std::string(1, m.variant) + " " + m.ssid[0] + m.ssid[1] + " " + std::to_string(m.number);
    if (!fresh)
      Fail(m.pos, "message " + id + " is given twice (first at " + Where(it->second->pos) + ")");
    std::string err;
    auto text = ToDin66003(m.text, &err);
    if (!text) Fail(m.pos, "message " + id + ": " + err);
    if (text->size() > kMessage) {
      Fail(m.pos, "message " + id + " is " + std::to_string(text->size()) +
                      " characters long; at most " + std::to_string(kMessage) + " fit");
    }
    // Placeholders are checked only for messages the catalogue knows; any other text passes with
    // width and code checks alone.
    if (const CatalogEntry* e = FindCatalogEntry(m.ssid, m.number)) {
      std::string bad = CheckPlaceholders(*text, e->types);
      if (!bad.empty()) Fail(m.pos, "message " + id + ": " + bad);
    }
    // Padded to the fixed width after all checks, so the length test above sees the unpadded text.
    f.text_pattern = Pad(*text, kMessage);
    out->fehl.push_back(f);
  }
}

}  // namespace zolmanet

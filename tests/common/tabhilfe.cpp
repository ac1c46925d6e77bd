// Small helpers of the table manager's tests. See tabhilfe.h.
#include "tests/common/tabhilfe.h"

namespace tabhilfe {

// Stops as soon as loadCount reaches 0, so a table that is not loaded costs no call.
void UnloadAll(DbTabDesc* tab) {
  for (int guard = 0; tab->loadCount > 0 && guard < 40000; ++guard) DbUnloadTab(tab);
}

std::string Raw(std::initializer_list<unsigned> bytes) {
  std::string s;
  for (unsigned b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

std::string Field(const char* p, std::size_t n) { return std::string(p, n); }

Raised RaisedFrom(int code, MsgTrapFrame& frame) {
  Raised out;
  out.code = code;
  // When nothing was raised, or a raise left no record, only the code is filled and the frame is
  // left as it is.
  if (code == 0 || !frame.received) return out;
  const Meldungskontext* m = frame.received;
  out.ssid.assign(m->SS_id, 2);
  out.number = m->Meldungsnummer;
  for (int k = 0; k < m->paramCount && k < kMsgMaxParams; ++k) {
    const MsgParamDesc& d = m->params[k];
    out.types.push_back(d.type);
    // Every parameter adds its letter to types, but only an 's' with an offset adds a text, so
    // params can be shorter than types.
    if (d.type == 's' && d.offset >= 0)
      out.params.emplace_back(reinterpret_cast<const char*>(m->data) + d.offset, d.length);
  }
  MsgFree(frame.received);
  frame.received = nullptr;
  return out;
}

}  // namespace tabhilfe

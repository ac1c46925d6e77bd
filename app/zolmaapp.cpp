// zolmaapp.cpp - start-up and shut-down of the application.
#include "app/zolmaapp.h"

#include <new>
#include <span>

#include "app/resource.h"
#include "app/startbericht.h"
#include "app/zolmadlg.h"
#include "common/dtacc/dm/dm.h"
#include "common/dtacc/dm/dm_fehl.h"
#include "common/dtacc/dm/dm_katalog.h"
#include "common/dtacc/dm/dm_pbhf.h"
#include "common/dtacc/dm/dmbase.h"
#include "engine/eb.h"
#include "msgtext/msgfile.h"
#include "support/msg.h"
#include "support/utdatenordner.h"
#include "support/utname.h"

namespace {

// The logical names come from the table catalogue, in the order of
// registration: FEHL first, which is registered and loaded on its own, then
// the others.
static_assert(kDbNamen[0].tabelle == &kDbKennungFehl, "FEHL is registered first");
const std::span<const DbLogName> kTabellen{kDbNamen + 1, kDbNamenAnzahl - 1};

// The physical name registered for a logical name.
const char* physName(const DbLogName& n) { return n.datei != nullptr ? n.datei : kDbNoFileName; }

// Removes the 19 names in the order of shut-down, then the group.
void namenEntfernen() {
  for (const auto& t : kTabellen) UtRemoveName(kUtRegisterGroup, t.code);
  UtRemoveName(kUtRegisterGroup, kDbKennungFehl.code);
  UtRemoveName(kUtRegisterGroup, "Absender");
  UtRemoveGroup(kUtRegisterGroup);
}

// Registers a name; a name the register cannot store means that memory
// ran out (the register refuses nothing else at start-up).
void anmelden(const char* name, const char* wert) {
  if (UtRegisterName(name, wert) == 2) throw std::bad_alloc();
}

}  // namespace

std::string ZolmaDatendateien() {
  std::string text;
  for (int folge = 1; folge <= static_cast<int>(kDbTabellenAnzahl); ++folge) {
    for (const DbKennung* t : kDbTabellen) {
      if (t->ladefolge != folge || !DbHatDatei(*t)) continue;
      if (!text.empty()) text += ", ";
      text += t->datei;
    }
  }
  return text;
}

bool CZOLMAApp::OnAllocFailure(CDialog& dlg) {
  try {
    dlg.MessageBox(kZolmaKeinSpeicherBox, kZolmaKrv, MB_OK);
  } catch (const std::bad_alloc&) {
    m_bOhneSpeicherBox = true;
    return false;
  }
  return true;
}

BOOL CZOLMAApp::InitInstance() {
  m_nExitCode = 0;
  m_bericht.clear();
  m_bOhneSpeicherBox = false;
  m_bImStart = true;
  bool ohneSpeicher = false;
  MsgTrapFrame frame;
  int code = 0;
  // The data files are read with a shared lock on their folder, so that a
  // zolmanet run never places a new set while they are read (it waits, as
  // the program waits for one that places). A folder that a killed run
  // left with its set not whole is not read at all (halb names the run's
  // working folder).
  UtDatenordnerLesen lesen;
  std::string halb;
  // An allocation that fails where no raise reports it (the standard
  // library's, a name the register cannot store) ends the program the way
  // a raise that reaches this frame does, with its own reason.
  try {
    MsgFileInstall();
    ZolmaRegisterResources();
    lesen.Nehmen(".");
    halb = UtUnfertigerLauf(".");
    // Until the dialog runs, the messages written are watched: the engine's
    // start-up writes the table manager's message and hands on only a code.
    ZolmaUrsacheBeobachten(true);
    if (halb.empty()) code = MsgTry(frame, [&] {
      anmelden("Absender", m_pszAppName ? m_pszAppName : "");
      anmelden(kDbKennungFehl.code, kDbKennungFehl.datei);
      DbLoadFehl();
      for (const auto& t : kTabellen) anmelden(t.code, physName(t));
      int r = EbGfInitEntfernungsBerechnung();
      if (r != 0) MsgRaise(1004, "KB", 1004, 0, "d", r);
      DbLoadPbhf();
      lesen.Freigeben();
      ZolmaUrsacheBeobachten(false);
      m_bImStart = false;
      {
        CZOLMADlg dlg(nullptr);
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
      }
      DbUnloadPbhf();
      EbGfEndeEntfernungsBerechnung();
      namenEntfernen();
    });
  } catch (const std::bad_alloc&) {
    // MsgTry has taken the frame off the chain; nothing was received.
    // Once the dialog runs, only a failure whose message could not be
    // shown either comes here (OnAllocFailure).
    ohneSpeicher = true;
  }
  lesen.Freigeben();
  if (code == 0 && !ohneSpeicher && halb.empty()) {
    DbUnloadFehl();
    return FALSE;
  }
  // A raise reached this frame (or the folder was refused before any
  // read): the raise has taken it off the chain, so it is not popped here. The main dialog, if it existed, is gone.
  // The report for standard error is made while the message texts are
  // still loaded; the program ends with exit code 1.
  m_pMainWnd = nullptr;
  ZolmaUrsacheBeobachten(false);
  m_nExitCode = 1;
  // Memory that ran out while the dialog ran, so that not even its message
  // could be shown, is no failed start-up.
  const bool nachStart = ohneSpeicher && m_bOhneSpeicherBox;
  try {
    m_bericht = ohneSpeicher    ? ZolmaSpeicherBericht(!nachStart)
                : !halb.empty() ? ZolmaHalbBericht(halb)
                                : ZolmaStartBericht(frame.received,
                                                    m_bImStart ? ZolmaUrsache() : nullptr, m_bImStart);
  } catch (const std::bad_alloc&) {
    // Without memory for the report, main names the reason itself.
    m_bericht.clear();
  }
  if (frame.received) {
    MsgWrite(frame.received);
    MsgFree(frame.received);
    frame.received = nullptr;
  }
  EbGfEndeEntfernungsBerechnung();
  try {
    AfxMessageBox(nachStart ? kZolmaKeinSpeicherBox : kZolmaStartFehler, MB_OK, "Fehler");
  } catch (const std::bad_alloc&) {
    // The box could not be built; the report still tells the reason.
  }
  namenEntfernen();
  DbUnloadFehl();
  return FALSE;
}

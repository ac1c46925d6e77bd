// printsetup.cpp - the device settings: a printer's defaults, the fields
// a program sets merged into them, and the prompt (see printsetup.h).
//
// A dialog of our window layer, built from a template registered at its
// first use. Lists are in the order of their codes; the copies field takes
// 1 to 999.
#include "platform/print/printsetup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/print/printdev.h"

namespace {

// The paper source that lets the printer choose (DMBIN_AUTO).
constexpr short kPaperSourceAuto = 7;

// snprintf with "%s" keeps at most size-1 characters of the name and always ends the field with a
// terminating zero, so a name too long for the field is cut short rather than overrunning it.
void copyName(char* dst, size_t size, const std::string& src) {
  std::snprintf(dst, size, "%s", src.c_str());
}

// Gives the form name that goes into dmFormName for a paper code. Every code not listed here, A4
// included, gives "A4".
const char* formName(short paper) {
  switch (paper) {
    case DMPAPER_LETTER:
      return "Letter";
    case DMPAPER_A3:
      return "A3";
    case DMPAPER_A5:
      return "A5";
    default:
      return "A4";
  }
}


// Each label array and its code array are parallel. A list's selection index picks the code in
// OnOK, and codeIndex maps a code back to an index, so both arrays must keep the same length and
// order.
const char* const kAusrichtung[] = {"Hochformat", "Querformat"};
const short kAusrichtungCode[] = {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE};
const char* const kPapier[] = {"A4", "A5", "A3", "Letter"};
const short kPapierCode[] = {DMPAPER_A4, DMPAPER_A5, DMPAPER_A3, DMPAPER_LETTER};
const char* const kDuplex[] = {"Aus", "Lange Seite", "Kurze Seite"};
const short kDuplexCode[] = {DMDUP_SIMPLEX, DMDUP_VERTICAL, DMDUP_HORIZONTAL};

// The template is registered only once. Later calls find it and return at once.
void registerTemplate() {
  if (AfxFindTemplate(IDD_PR_EINSTELLUNGEN)) return;
  auto label = [](const char* text, int x, int y) {
    return DlgItemTemplate{-1, CtlClass::Static, text, x, y, 44, 8, 0};
  };
  auto list = [](int id, int x, int y, int cy) {
    return DlgItemTemplate{
        id, CtlClass::ListBox, "", x, y, 70, cy, WS_TABSTOP | WS_BORDER | LBS_NOTIFY};
  };
  AfxRegisterTemplate(DlgTemplate{
      IDD_PR_EINSTELLUNGEN,
      "Druckeinstellungen",
      190,
      124,
      "MS Sans Serif",
      {
          label("&Ausrichtung:", 7, 9),
          list(IDC_PR_AUSRICHTUNG, 55, 7, 20),
          label("&Papier:", 7, 33),
          list(IDC_PR_PAPIER, 55, 31, 36),
          label("&Kopien:", 7, 73),
          DlgItemTemplate{IDC_PR_KOPIEN, CtlClass::Edit, "", 55, 71, 30, 14,
                          WS_TABSTOP | WS_BORDER},
          label("&Duplex:", 7, 93),
          list(IDC_PR_DUPLEX, 55, 91, 28),
          DlgItemTemplate{IDOK, CtlClass::Button, "OK", 133, 7, 50, 14,
                          WS_TABSTOP | BS_DEFPUSHBUTTON},
          DlgItemTemplate{IDCANCEL, CtlClass::Button, "Abbrechen", 133, 24, 50, 14, WS_TABSTOP},
      }});
}

// Searches the codes in order and returns the index of the first match. A code that is not listed
// selects entry 0; for example, an unlisted duplex code shows "Aus".
template <size_t N>
int codeIndex(const short (&codes)[N], short code) {
  for (size_t i = 0; i < N; ++i)
    if (codes[i] == code) return static_cast<int>(i);
  return 0;
}

class SettingsDialog : public CDialog {
 public:
  SettingsDialog(CWnd* owner, const std::string& printer, DEVMODEA& dm)
      : CDialog(IDD_PR_EINSTELLUNGEN, owner), printer_(printer), dm_(dm) {}

  CListBox m_Ausrichtung, m_Papier, m_Duplex;
  CEdit m_Kopien;

  void DoDataExchange(CDataExchange* dx) override {
    DDX_Control(dx, IDC_PR_AUSRICHTUNG, m_Ausrichtung);
    DDX_Control(dx, IDC_PR_PAPIER, m_Papier);
    DDX_Control(dx, IDC_PR_KOPIEN, m_Kopien);
    DDX_Control(dx, IDC_PR_DUPLEX, m_Duplex);
  }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString title;
    title.Format("Druckeinstellungen - %s", printer_.c_str());
    SetWindowText(title);
    for (const char* s : kAusrichtung) m_Ausrichtung.AddString(s);
    for (const char* s : kPapier) m_Papier.AddString(s);
    for (const char* s : kDuplex) m_Duplex.AddString(s);
    m_Ausrichtung.SetCurSel(codeIndex(kAusrichtungCode, dm_.dmOrientation));
    m_Papier.SetCurSel(codeIndex(kPapierCode, dm_.dmPaperSize));
    m_Duplex.SetCurSel(codeIndex(kDuplexCode, dm_.dmDuplex));
    CString copies;
    copies.Format("%d", dm_.dmCopies);
    // Three characters are enough for 999. OnOK still checks the text, since it may hold "0" or
    // non-digits.
    m_Kopien.LimitText(3);
    m_Kopien.SetWindowText(copies);
    return TRUE;
  }

  void OnOK() override {
    CString text;
    m_Kopien.GetWindowText(text);
    char* end = nullptr;
    // The text is rejected if strtol stops before its end: "12a" leaves end at 'a'. "0" and an
    // empty text are rejected too.
    long copies = std::strtol(text, &end, 10);
    if (text.IsEmpty() || (end && *end) || copies < 1 || copies > 999) {
      MessageBox("Bitte als Kopien eine Zahl von 1 bis 999 eingeben.", "Druckeinstellungen", MB_OK);
      m_Kopien.SetFocus();
      // Returning without EndDialog keeps the dialog open so the entry can be corrected.
      return;
    }
    // GetCurSel answers -1 when nothing is selected, and that field is then left as it was. The
    // form name follows the chosen paper, so it always matches dmPaperSize.
    int a = m_Ausrichtung.GetCurSel(), p = m_Papier.GetCurSel(), d = m_Duplex.GetCurSel();
    if (a >= 0) dm_.dmOrientation = kAusrichtungCode[a];
    if (p >= 0) {
      dm_.dmPaperSize = kPapierCode[p];
      std::snprintf(dm_.dmFormName, sizeof dm_.dmFormName, "%s", kPapier[p]);
    }
    if (d >= 0) dm_.dmDuplex = kDuplexCode[d];
    // The range check above keeps the count between 1 and 999, so the cast to short cannot
    // overflow.
    dm_.dmCopies = static_cast<short>(copies);
    EndDialog(IDOK);
  }

 private:
  std::string printer_;
  DEVMODEA& dm_;
};

}  // namespace

// Starts from an all-zero structure. dmFields marks the fields filled in here: A4 portrait, one
// copy, simplex, colour, and kPrDotsPerInch for both quality and Y resolution.
DEVMODEA PrDefaultSettings(const std::string& printer) {
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  copyName(dm.dmDeviceName, sizeof dm.dmDeviceName, printer);
  dm.dmSpecVersion = 0x0401;
  dm.dmDriverVersion = 0x0100;
  dm.dmSize = sizeof(DEVMODEA);
  dm.dmDriverExtra = 0;
  dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX |
                DM_YRESOLUTION | DM_COLLATE | DM_FORMNAME;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmScale = 100;
  dm.dmCopies = 1;
  dm.dmDefaultSource = kPaperSourceAuto;
  dm.dmPrintQuality = static_cast<short>(kPrDotsPerInch);
  dm.dmColor = DMCOLOR_COLOR;
  dm.dmDuplex = DMDUP_SIMPLEX;
  dm.dmYResolution = static_cast<short>(kPrDotsPerInch);
  dm.dmCollate = 1;
  copyName(dm.dmFormName, sizeof dm.dmFormName, "A4");
  return dm;
}

// Takes only the fields flagged in in.dmFields, checking each one. It stops at the first bad
// field, but fields merged before that one are already written to work. CreateDCA and
// DocumentPropertiesA drop work when this returns false. For example, dmFields = DM_COPIES with
// dmCopies = 1000 gives false.
bool PrMergeSettings(DEVMODEA& work, const DEVMODEA& in) {
  int w, h;
  if (in.dmFields & DM_ORIENTATION) {
    if (in.dmOrientation != DMORIENT_PORTRAIT && in.dmOrientation != DMORIENT_LANDSCAPE)
      return false;
    work.dmOrientation = in.dmOrientation;
  }
  if (in.dmFields & DM_PAPERSIZE) {
    // PrPaperDots serves only as a check that the paper is known; the sizes it writes are not
    // used.
    if (!PrPaperDots(in.dmPaperSize, &w, &h)) return false;
    work.dmPaperSize = in.dmPaperSize;
    copyName(work.dmFormName, sizeof work.dmFormName, formName(in.dmPaperSize));
  }
  if (in.dmFields & DM_COPIES) {
    if (in.dmCopies < 1 || in.dmCopies > 999) return false;
    work.dmCopies = in.dmCopies;
  }
  if (in.dmFields & DM_DUPLEX) {
    // The range check treats the three duplex codes as consecutive values from simplex to
    // horizontal.
    if (in.dmDuplex < DMDUP_SIMPLEX || in.dmDuplex > DMDUP_HORIZONTAL) return false;
    work.dmDuplex = in.dmDuplex;
  }
  return true;
}

// The dialog edits a copy of the settings. dm changes only on OK, and any other result returns
// IDCANCEL with the caller's settings unchanged.
int PrRunSettingsPrompt(HWND owner, const std::string& printer, DEVMODEA& dm) {
  registerTemplate();
  DEVMODEA work = dm;
  SettingsDialog dlg(owner, printer, work);
  if (dlg.DoModal() != IDOK) return IDCANCEL;
  dm = work;
  return IDOK;
}

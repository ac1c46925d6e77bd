// The real backend with the n-th allocation failing, for every n: a result
// page printed from the main dialog and a two-page 50 km list printed from
// its preview go through cairo into the file printer (the print service
// switched off), and while the page is drawn, rendered and written, one
// allocation fails.
//
// Each run is a child process forked before the printout, in a folder of
// its own; as many run at once as the walks' pool takes (allocfail::Pool). The run with no failure goes first and
// gives the pages of a whole printout. Every run must end in one of these
// ways:
//   - the page printed whole: one PDF in druck/, complete, with the pages
//     of the run without failure, and no message;
//   - std::bad_alloc propagated to the caller of the print handler, or the
//     failure reported in a message box; then nothing is in druck/.
// In both, no hidden temporary file is left, no handle of the printing
// layer stays alive, the backend, destroyed at the end of the run, lets go
// of cairo's and fontconfig's caches without an assertion, and in the
// sanitizer build the leak check finds nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/preview.h"
#include "app/resource.h"
#include "app/zolmadlg.h"
#include "platform/print/printdev.h"
#include "platform/print/printtest.h"
#include "platform/print/winprint.h"
#include "platform/ui/scripthost.h"
#include "tests/common/allocfail.h"
#include "tests/print/druckhilfe.h"

namespace {

namespace fs = std::filesystem;

// How a run ended: its exit code.
enum Ende : int {
  kGedruckt = 0,       // printed whole, the armed allocation failed on the way
  kAbgebrochen = 1,    // bad_alloc propagated or a box shown, nothing left
  kNichtErreicht = 2,  // printed whole, fewer allocations than n
  kFalsch = 3,         // anything else; the run wrote why to stderr
};

// The pages of a PDF file; -1 when it is not complete.
int Seiten(const fs::path& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  if (s.rfind("%PDF-", 0) != 0 || s.size() < 5 || s.compare(s.size() - 5, 5, "%%EOF") != 0)
    return -1;
  int n = 0;
  for (size_t at = s.find("/Type /Page"); at != std::string::npos;
       at = s.find("/Type /Page", at + 1))
    if (s.compare(at, 12, "/Type /Pages") != 0) ++n;
  return n;
}

// The run's failing allocation (LONG_MAX: none), armed around the handler.
long g_n = LONG_MAX;

// One printout: `drucken` runs the print handler in its dialog. Returns
// whether the handler threw std::bad_alloc; *boxen counts the messages.
using Druck = std::function<bool(int* boxen)>;

// The result page, from the main dialog.
bool ErgebnisDrucken(int* boxen) {
  bool geworfen = false;
  ScriptHost host;
  CZOLMADlg dlg;
  host.check([&geworfen](CDialog& d) {
        d.control(IDC_VON)->text = "N\xFCrnberg Hbf";
        d.control(IDC_NACH)->text = "Bamberg";
        d.control(IDC_WEGETEXT1)->text = "F\xFCrth*Erlangen*Forchheim";
        d.control(IDC_ENTFERNUNG)->text = "61 km";
        d.control(IDC_DRUCKEN)->enabled = true;
        allocfail::Arm(g_n);
        try {
          static_cast<CZOLMADlg&>(d).DoDrucken();
        } catch (const std::bad_alloc&) {
          geworfen = true;
        }
        allocfail::Disarm();
      })
      .close();
  dlg.DoModal();
  *boxen = static_cast<int>(host.boxes().size());
  return geworfen;
}

// 43 rows: one more than a page holds.
std::vector<std::vector<std::string>> ZweiSeiten() {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 43; ++i)
    rows.push_back({"Ziel " + std::to_string(100 + i), std::to_string(i % 50)});
  return rows;
}

// The 50 km list, from its preview.
bool ListeDrucken(int* boxen) {
  bool geworfen = false;
  ScriptHost host;
  char abgang[21] = "Hamburg";
  CPreviewDialog preview("50km Liste Vorschau f\xFCr Hamburg", abgang, 21, 4711, nullptr);
  host.check([&geworfen](CDialog& d) {
        d.control(IDC_LISTE)->rows = ZweiSeiten();
        allocfail::Arm(g_n);
        try {
          static_cast<CPreviewDialog&>(d).DruckeListe();
        } catch (const std::bad_alloc&) {
          geworfen = true;
        }
        allocfail::Disarm();
      })
      .close();
  preview.DoModal();
  *boxen = static_cast<int>(host.boxes().size());
  return geworfen;
}

[[noreturn]] void Falsch(long n, const std::string& warum) {
  std::fprintf(stderr, "run %ld: %s\n", n, warum.c_str());
  std::fflush(nullptr);
  _exit(kFalsch);
}

// A child's run in `ordner`: prints with allocation n failing (LONG_MAX:
// none), checks what is left and ends the process with its Ende.
[[noreturn]] void Lauf(const Druck& druck, long n, const fs::path& ordner, int seiten) {
  std::error_code ec;
  fs::create_directories(ordner, ec);
  if (ec || chdir(ordner.c_str()) != 0) Falsch(n, "no folder " + ordner.string());
  PrSettings s;
  s.useSystemQueue = false;
  s.fileFolder = "druck";
  PrSetSettings(s);
  g_n = n;
  int boxen = 0;
  const bool geworfen = druck(&boxen);
  const bool erreicht = allocfail::Failed();

  std::vector<std::string> pdfs;
  for (const auto& e : fs::directory_iterator("druck", ec)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') Falsch(n, "a hidden file is left: " + name);
    if (e.path().extension() != ".pdf") Falsch(n, "a file other than a PDF: " + name);
    pdfs.push_back(name);
  }
  const bool gedruckt = !geworfen && boxen == 0;
  if (!gedruckt && !pdfs.empty())
    Falsch(n, std::string(geworfen ? "bad_alloc" : "a message box") +
                  ", and a file is left: " + pdfs[0]);
  if (gedruckt) {
    if (pdfs.size() != 1) Falsch(n, "printed, but " + std::to_string(pdfs.size()) + " files");
    const int hier = Seiten(fs::path("druck") / pdfs[0]);
    if (seiten > 0 && hier != seiten)
      Falsch(n, "printed, but the PDF has " + std::to_string(hier) + " pages (-1: incomplete)");
  }
  std::vector<std::string> live = PrTestLive();
  if (!live.empty()) Falsch(n, "a handle of the printing layer is left: " + live[0]);
  // The backend goes: cairo's and fontconfig's caches are let go, which
  // asserts when a cairo object is still alive.
  PrTestUninstall();
  if (allocfail::Leaked()) Falsch(n, "memory leaked (see the report above)");
  std::fflush(nullptr);
  if (n == LONG_MAX) {
    // The run without failure reports the pages of a whole printout.
    std::ofstream("seiten") << (gedruckt && pdfs.size() == 1 ? Seiten(fs::path("druck") / pdfs[0])
                                                             : -1);
  }
  _exit(!gedruckt ? kAbgebrochen : erreicht ? kGedruckt : kNichtErreicht);
}

class PrintAllocFail : public RealFilePrinterTest {
 protected:
  void SetUp() override {
    RealFilePrinterTest::SetUp();
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    // The backend of every run: made here, before the forks, fontconfig
    // started once.
    PrCurrentBackend();
  }

  // Walks every n; the counts of each ending are printed.
  void walk(const char* was, const Druck& druck) {
    std::fflush(nullptr);
    pid_t ref = fork();
    ASSERT_GE(ref, 0);
    if (ref == 0) Lauf(druck, LONG_MAX, fs::path(folder_) / "ohne", 0);
    int status = 0;
    ASSERT_EQ(waitpid(ref, &status, 0), ref);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kNichtErreicht)
        << "the run without failure: status " << status;
    int seiten = -1;
    std::ifstream(fs::path(folder_) / "ohne" / "seiten") >> seiten;
    ASSERT_GT(seiten, 0);
    tempdir::Remove(fs::path(folder_) / "ohne");

    std::map<int, long> anzahl;
    long ende = LONG_MAX;  // the first n that the printout did not reach
    std::vector<std::string> fehler;
    auto beendet = [&](long n, int st) {
      tempdir::Remove(fs::path(folder_) / ("lauf-" + std::to_string(n)));
      const int e = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
      if (e == kNichtErreicht) {
        ende = std::min(ende, n);
      } else if (e == kGedruckt || e == kAbgebrochen) {
        ++anzahl[e];
      } else {
        fehler.push_back("run " + std::to_string(n) + ": " +
                         (WIFSIGNALED(st) ? "signal " + std::to_string(WTERMSIG(st))
                                          : "exit " + std::to_string(e)));
      }
    };
    allocfail::Pool pool;
    for (long n = 1; n < ende && fehler.size() < 10; ++n) {
      std::fflush(nullptr);
      pid_t pid = pool.Fork(n, beendet);
      ASSERT_GE(pid, 0);
      if (pid == 0) Lauf(druck, n, fs::path(folder_) / ("lauf-" + std::to_string(n)), seiten);
    }
    pool.CollectAll(beendet);
    std::printf("%s: %ld allocations; printed whole %ld, ended without a trace %ld\n", was,
                ende - 1, anzahl[kGedruckt], anzahl[kAbgebrochen]);
    EXPECT_TRUE(fehler.empty()) << ::testing::PrintToString(fehler);
    EXPECT_GT(ende, 1);
    EXPECT_LT(ende, LONG_MAX);
  }
};

TEST_F(PrintAllocFail, ResultPage) { walk("result page", ErgebnisDrucken); }

TEST_F(PrintAllocFail, List) { walk("50 km list", ListeDrucken); }

}  // namespace

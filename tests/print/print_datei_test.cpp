// Tests of the real backend's file printer: where a printout went (the
// note the front end shows), a folder that cannot be written failing at
// StartDoc before anything is drawn, and no partial or temporary file left
// behind by a failed, aborted or dropped document. The result page goes
// through the main dialog on a scripted host; the files are real.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cstring>
#include <new>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/preview.h"
#include "app/resource.h"
#include "app/zolmadlg.h"
#include "platform/print/printchild.h"
#include "platform/print/printtest.h"
#include "platform/print/winprint.h"
#include "platform/ui/procsig.h"
#include "support/utfault.h"
#include "tests/print/druckhilfe.h"

namespace {

namespace fs = std::filesystem;

const char kCaption[] = "Fehler beim Drucken";

class PrintDatei : public RealFilePrinterTest {
 protected:
  void SetUp() override {
    RealFilePrinterTest::SetUp();
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    fileFolder("druck");
    std::string ignored;
    PrTakeDocumentNote(ignored);
  }
  void TearDown() override {
    UtFaultLimitWrites(-1);
    RealFilePrinterTest::TearDown();
  }

  // Prints the result page from the main dialog; `box` is the message
  // expected ("" for none).
  static void drucke(const std::string& box = "") {
    OwnerHost host;
    CZOLMADlg dlg;
    host.check([](CDialog& d) {
          d.control(IDC_VON)->text = "N\xFCrnberg Hbf";
          d.control(IDC_NACH)->text = "Bamberg";
          d.control(IDC_WEGETEXT1)->text = "F\xFCrth*Erlangen*Forchheim";
          d.control(IDC_ENTFERNUNG)->text = "61 km";
          d.control(IDC_DRUCKEN)->enabled = true;
        })
        .click(IDC_DRUCKEN);
    if (!box.empty()) host.expectBox(box, kCaption);
    host.close();
    dlg.DoModal();
    EXPECT_EQ(host.remaining(), 0u);
    if (box.empty()) {
      EXPECT_TRUE(host.boxes().empty());
    }
  }

  // The names in a folder, hidden ones included.
  static std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(PrintDatei, NoteNamesTheFileOnceAsTheUserFindsIt) {
  drucke();
  std::vector<std::string> files = names("druck");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("KRV_Entfernungsberechnung-", 0), 0u) << files[0];
  EXPECT_EQ(fs::path(files[0]).extension(), ".pdf");
  std::string note;
  ASSERT_TRUE(PrTakeDocumentNote(note));
  EXPECT_EQ(note, "Gedruckt: druck/" + files[0]);
  EXPECT_FALSE(PrTakeDocumentNote(note));  // taken once
  EXPECT_EQ(note, "");

  // An absolute folder setting: the note gives the whole path.
  const std::string absolut = folder_ + "/ausgabe";
  fileFolder(absolut);
  drucke();
  files = names(absolut);
  ASSERT_EQ(files.size(), 1u);
  ASSERT_TRUE(PrTakeDocumentNote(note));
  EXPECT_EQ(note, "Gedruckt: " + absolut + "/" + files[0]);
}

TEST_F(PrintDatei, SecondFileNeverReplacesTheFirst) {
  // Two prints in a row, usually within one second: the second file gets
  // "-2" behind the first one's name, and the first stays as it was.
  std::string erste, zweite;
  drucke();
  ASSERT_TRUE(PrTakeDocumentNote(erste));
  const auto groesse = fs::file_size(erste.substr(std::strlen("Gedruckt: ")));
  drucke();
  ASSERT_TRUE(PrTakeDocumentNote(zweite));
  EXPECT_NE(erste, zweite);
  EXPECT_EQ(names("druck").size(), 2u);
  EXPECT_EQ(fs::file_size(erste.substr(std::strlen("Gedruckt: "))), groesse);
  const std::string stamm = erste.substr(0, erste.size() - 4);  // without ".pdf"
  if (zweite.compare(0, stamm.size(), stamm) == 0) {
    EXPECT_EQ(zweite, stamm + "-2.pdf");
  }
}

// The box names the step, the code, the folder and the system's own text.
std::string box(const char* step, DWORD code, const std::string& folder, int err) {
  return std::string(step) + std::to_string(code) + " (" + folder + ": " + PrErrorText(err) + ")";
}
const char kOeffnen[] =
    "Kann Drucker nicht \xF6"
    "ffnen: StartDoc ";
const char kSchliessen[] =
    "Kann Drucker nicht schlie\xDF"
    "en: EndDoc ";

TEST_F(PrintDatei, FolderThatCannotBeMadeFailsAtStartDoc) {
  // "druck" is a file, so the folder cannot be made.
  { std::ofstream("druck") << "kein Ordner"; }
  drucke(box(kOeffnen, ERROR_PATH_NOT_FOUND, "druck/", ENOTDIR));
  EXPECT_EQ(names("."), std::vector<std::string>{"druck"});
  std::string note;
  EXPECT_FALSE(PrTakeDocumentNote(note));

  // Below it, too.
  fileFolder("druck/unten");
  drucke(box(kOeffnen, ERROR_PATH_NOT_FOUND, "druck/unten/", ENOTDIR));
  EXPECT_EQ(names("."), std::vector<std::string>{"druck"});
}

TEST_F(PrintDatei, FolderThatCannotBeWrittenFailsAtStartDoc) {
  // As root, permission bits would not stop the program: the folder's
  // answer is set instead.
  PrTestSetFolderError(EACCES);
  drucke(box(kOeffnen, ERROR_ACCESS_DENIED, "druck/", EACCES));
  PrTestSetFolderError(0);
  EXPECT_TRUE(names("druck").empty());
  std::string note;
  EXPECT_FALSE(PrTakeDocumentNote(note));
}

TEST_F(PrintDatei, FullDiskLeavesNoFileBehind) {
  UtFaultLimitWrites(1000);
  drucke(box(kSchliessen, ERROR_DISK_FULL, "druck/", ENOSPC));
  EXPECT_TRUE(names("druck").empty());
  std::string note;
  EXPECT_FALSE(PrTakeDocumentNote(note));

  // A print that works afterwards is not held back by the failed one.
  UtFaultLimitWrites(-1);
  drucke();
  EXPECT_EQ(names("druck").size(), 1u);
  EXPECT_TRUE(PrTakeDocumentNote(note));
}

TEST_F(PrintDatei, CrashInsideThePrintWorkIsAFailedPrintWithItsReason) {
  // The libraries crash in the child that renders and writes the page:
  // the dialog says why, and no file is left.
  PrTestCrashInRender(true);
  drucke(std::string(kSchliessen) + std::to_string(ERROR_WRITE_FAULT) +
         " (Druckausgabe abgebrochen: " + PrSignalText(SIGSEGV) + ")");
  PrTestCrashInRender(false);
  EXPECT_TRUE(names("druck").empty());
  std::string note;
  EXPECT_FALSE(PrTakeDocumentNote(note));

  // The next printout works.
  drucke();
  EXPECT_EQ(names("druck").size(), 1u);
}

TEST_F(PrintDatei, CrashInsideThePrintWorkWhileMemoryIsShortIsMemory) {
#if ZOLMA_SANITIZE
  GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under an address-space limit";
#else
  // The libraries crash where an allocation fails that they do not check:
  // a crash while the program itself cannot take more memory is memory
  // that ran out (std::bad_alloc, the box "Nicht genug Speicher"), not a
  // failed print. A process of its own runs under a tight limit.
  drucke();  // fonts and libraries loaded before the limit
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    HDC dc = CreateDCA("WINSPOOL", kPrFilePrinterName, nullptr, nullptr);
    DOCINFOA di{sizeof(DOCINFOA), "Probe", nullptr, nullptr, 0};
    if (!dc || StartDocA(dc, &di) <= 0 || StartPage(dc) <= 0 || EndPage(dc) <= 0) _exit(10);
    long pages = 0, page = sysconf(_SC_PAGESIZE);
    if (!(std::ifstream("/proc/self/statm") >> pages)) _exit(11);
    rlimit lim{};
    lim.rlim_cur = lim.rlim_max = static_cast<rlim_t>(pages * page) + (4u << 20);
    if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(12);
    PrTestCrashInRender(true);
    int ende = 13;
    try {
      EndDoc(dc);
    } catch (const std::bad_alloc&) {
      ende = 0;
    }
    _exit(ende);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> files = names("druck");
  EXPECT_EQ(files.size(), 1u);  // the first printout's PDF only
#endif
}

TEST_F(PrintDatei, CrashInsideThePrintWorkOfTheListLeavesThePreviewOpen) {
  PrTestCrashInRender(true);
  OwnerHost host;
  char abgang[21] = "Hamburg";
  CPreviewDialog preview("50km Liste Vorschau f\xFCr Hamburg", abgang, 21, 4711, nullptr);
  bool offen = false;
  host.check([](CDialog& d) { d.control(IDC_LISTE)->rows = {{"Ziel 100", "7"}}; })
      .click(IDOK)
      .expectBox(std::string(kSchliessen) + std::to_string(ERROR_WRITE_FAULT) +
                     " (Druckausgabe abgebrochen: " + PrSignalText(SIGSEGV) + ")",
                 kCaption)
      .check([&offen](CDialog& d) { offen = d.templateId() == IDD_PREVIEW; })
      .close();
  preview.DoModal();
  PrTestCrashInRender(false);
  EXPECT_EQ(host.remaining(), 0u);
  EXPECT_TRUE(offen);
  EXPECT_TRUE(names("druck").empty());
}

TEST_F(PrintDatei, TemporaryFilesOfDeadRunsAreRemovedAndSaid) {
  // A run that was killed left its temporary file; one of a live process
  // (this one, and process 1) stays.
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  fs::create_directories("druck");
  const std::string tot = ".zolma-" + std::to_string(dead) + "-3.tmp";
  const std::string lebt = ".zolma-" + std::to_string(getpid()) + "-999.tmp";
  for (const std::string& name : {tot, lebt, std::string(".zolma-1-1.tmp")})
    std::ofstream("druck/" + name) << "halb";
  drucke();
  std::vector<std::string> files = names("druck");
  ASSERT_EQ(files.size(), 3u);  // the PDF and the two of live processes
  EXPECT_EQ(std::count(files.begin(), files.end(), tot), 0);
  std::string note;
  ASSERT_TRUE(PrTakeDocumentNote(note));
  const std::string pdf = files.back();
  EXPECT_EQ(note, "Gedruckt: druck/" + pdf +
                      " - Rest eines abgebrochenen Drucks entfernt: druck/" + tot);

  // Nothing more to remove: the note is the plain one.
  drucke();
  ASSERT_TRUE(PrTakeDocumentNote(note));
  EXPECT_EQ(note.find(" - "), std::string::npos) << note;
}

TEST_F(PrintDatei, DocumentNotEndedLeavesNoFile) {
  // Aborted, or its context deleted while it is open: the file begun at
  // StartDoc goes again.
  for (bool abort : {true, false}) {
    SCOPED_TRACE(abort ? "AbortDoc" : "DeleteDC");
    HDC dc = CreateDCA("WINSPOOL", kPrFilePrinterName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA di{sizeof(DOCINFOA), "Probe", nullptr, nullptr, 0};
    ASSERT_GT(StartDocA(dc, &di), 0);
    EXPECT_EQ(names("druck").size(), 1u);  // created at the start
    ASSERT_GT(StartPage(dc), 0);
    if (abort) {
      EXPECT_GT(AbortDoc(dc), 0);
    }
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(names("druck").empty());
    std::string note;
    EXPECT_FALSE(PrTakeDocumentNote(note));
  }
}

TEST_F(PrintDatei, TemporaryFileIsNamedForTheCrashHandlerWhileItLives) {
  // The fatal-signal handler removes the file named in advance: the
  // temporary file while a document is open, nothing once the file has
  // its name or the document is dropped.
  HDC dc = CreateDCA("WINSPOOL", kPrFilePrinterName, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{sizeof(DOCINFOA), "Probe", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_EQ(names("druck").size(), 1u);
  procsig::RunCrashUnlink();
  EXPECT_TRUE(names("druck").empty());
  EXPECT_GT(AbortDoc(dc), 0);

  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  procsig::RunCrashUnlink();
  std::vector<std::string> files = names("druck");
  ASSERT_EQ(files.size(), 1u);  // the PDF stays
  EXPECT_EQ(fs::path(files[0]).extension(), ".pdf");
}

}  // namespace

// Printing through a print service that does not answer: CUPS_SERVER
// names a Unix socket of the test's own whose stub server takes every
// connection and then either never answers or closes it at once. The
// program, driven through its dialogs on the scripted host over the
// sample data set, must not hang: the wait for the service is bounded,
// the status line is told while it lasts, and the page goes to the file
// printer with the note that the print service cannot be reached.
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/resource.h"
#include "app/zolmaapp.h"
#include "platform/print/printtest.h"
#include "platform/print/winprint.h"
#include "platform/ui/scripthost.h"
#include "tests/common/fixedday.h"
#include "tests/common/tempdir.h"
#include "tests/print/druckhilfe.h"

namespace {

namespace fs = std::filesystem;

// A stub print server on a Unix socket. A thread takes the connections
// and keeps them open without a word (kStumm) or closes each at once
// (kSchliesst); it ends, with every connection closed, when the stub goes.
class StubServer {
 public:
  enum Art { kStumm, kSchliesst };

  StubServer(const std::string& path, Art art) : path_(path), art_(art) {
    listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ok_ = listen_ >= 0 && path.size() < sizeof addr.sun_path &&
          ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
          ::listen(listen_, 64) == 0 && ::pipe2(stop_, O_CLOEXEC) == 0;
    if (ok_) thread_ = std::thread([this] { run(); });
  }
  ~StubServer() {
    if (thread_.joinable()) {
      char c = 'x';
      (void)!::write(stop_[1], &c, 1);
      thread_.join();
    }
    for (int fd : held_) ::close(fd);
    for (int fd : {listen_, stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
    ::unlink(path_.c_str());
  }
  StubServer(const StubServer&) = delete;
  StubServer& operator=(const StubServer&) = delete;

  bool ok() const { return ok_; }

 private:
  void run() {
    for (;;) {
      pollfd fds[2] = {{listen_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      if (art_ == kSchliesst)
        ::close(fd);
      else
        held_.push_back(fd);
    }
  }

  std::string path_;
  Art art_;
  int listen_ = -1;
  int stop_[2] = {-1, -1};
  bool ok_ = false;
  std::vector<int> held_;  // the thread's until it ends
  std::thread thread_;
};

// What the wait hook was told, and what it answers.
std::vector<std::string> g_waitNotes;
bool g_waitOn = true;
bool recordWait(const std::string& note) {
  g_waitNotes.push_back(note);
  return g_waitOn;
}

const std::string kWartet = "Drucksystem antwortet nicht - noch ";
const std::string kNichtErreichbar = "Drucksystem nicht erreichbar - gedruckt: ";

class PrintCupsStumm : public ::testing::Test {
 protected:
  void SetUp() override {
    ZolmaRegisterResources();
    PrTestUninstall();  // the real backend, new: no service reached yet
    folder_ = tempdir::Make("zolma-cupsstumm").string();
    PrSettings s;
    s.fileFolder = folder_ + "/druck";
    PrSetSettings(s);
    std::string ignored;
    PrTakeDocumentNote(ignored);
    g_waitNotes.clear();
    g_waitOn = true;
    PrSetWaitHook(recordWait);
    for (const char* var : {"LPDEST", "PRINTER"}) unsetenv(var);
    socket_ = folder_ + "/cups.sock";
    setenv("CUPS_SERVER", socket_.c_str(), 1);
    cupsSetServer(nullptr);
    ASSERT_NE(getcwd(saved_, sizeof saved_), nullptr);
    ASSERT_EQ(chdir(ZOLMA_SAMPLE_DIR), 0) << ZOLMA_SAMPLE_DIR;
  }
  void TearDown() override {
    if (saved_[0]) {
      EXPECT_EQ(chdir(saved_), 0);
    }
    PrSetWaitHook(nullptr);
    PrSetSettings(PrSettings());
    PrTestUninstall();
    unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  // Computes Nürnberg Hbf - Bamberg in the main dialog and prints the
  // result page (no message box); the note on where it went.
  static std::string ergebnisDrucken() {
    AfxSetAppName("zolma");
    CZOLMAApp app;
    ScriptHost host;
    host.type(IDC_ABGANG, "N\xFCrnberg Hbf")
        .type(IDC_ZIEL, "Bamberg")
        .click(IDC_BERECHNEN)
        .click(IDC_DRUCKEN)
        .close();
    app.InitInstance();
    EXPECT_EQ(host.remaining(), 0u);
    EXPECT_TRUE(host.boxes().empty());
    std::string note;
    EXPECT_TRUE(PrTakeDocumentNote(note));
    return note;
  }

  // The files in the file printer's folder, hidden ones included.
  std::vector<std::string> dateien() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder_ + "/druck", ec))
      out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  static bool istPdf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    return head == "%PDF-";
  }

  void nieAntwortend();

  fixedday::Fixed day_;  // the result computed before each printout
  std::string folder_, socket_;
  char saved_[4096] = {0};
};

// A service that never answers: the wait runs out, the page goes to the
// file printer, and the next printout does not wait again.
void PrintCupsStumm::nieAntwortend() {
  StubServer stub(socket_, StubServer::kStumm);
  ASSERT_TRUE(stub.ok());
  std::string note = ergebnisDrucken();
  std::vector<std::string> d = dateien();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(istPdf(d[0]));
  EXPECT_EQ(note, kNichtErreichbar + d[0]);
  // While it waited, the status line was told, with the seconds left.
  ASSERT_FALSE(g_waitNotes.empty());
  for (const std::string& n : g_waitNotes) {
    EXPECT_EQ(n.rfind(kWartet, 0), 0u) << n;
    const std::string tail = " s, dann Druck in Datei";
    ASSERT_GT(n.size(), kWartet.size() + tail.size()) << n;
    EXPECT_EQ(n.substr(n.size() - tail.size()), tail) << n;
    int left = std::atoi(n.c_str() + kWartet.size());
    EXPECT_TRUE(left >= 1 && left <= 5) << n;
  }

  // The next printout does not wait for the service again.
  g_waitNotes.clear();
  note = ergebnisDrucken();
  d = dateien();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_TRUE(g_waitNotes.empty());
  EXPECT_EQ(note.rfind(kNichtErreichbar, 0), 0u) << note;
}

TEST_F(PrintCupsStumm, ServiceThatNeverAnswersHandsThePageToTheFilePrinter) {
  FastPrintClock clock;
  nieAntwortend();
}

// The same on the real clock: the waits that the other tests run on the
// test's clock are real seconds in the program.
TEST_F(PrintCupsStumm, ServiceThatNeverAnswersOnTheRealClock) { nieAntwortend(); }

TEST_F(PrintCupsStumm, ServiceThatClosesAtOnceHandsThePageToTheFilePrinter) {
  FastPrintClock clock;
  StubServer stub(socket_, StubServer::kSchliesst);
  ASSERT_TRUE(stub.ok());
  std::string note = ergebnisDrucken();
  std::vector<std::string> d = dateien();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_TRUE(istPdf(d[0]));
  EXPECT_EQ(note, kNichtErreichbar + d[0]);
  EXPECT_TRUE(g_waitNotes.empty());  // an answer of sorts, at once
}

TEST_F(PrintCupsStumm, WaitHookThatSaysStopEndsTheWaitAtOnce) {
  // The program is being ended: the first second of waiting is the last.
  FastPrintClock clock;
  StubServer stub(socket_, StubServer::kStumm);
  ASSERT_TRUE(stub.ok());
  g_waitOn = false;
  std::string note = ergebnisDrucken();
  std::vector<std::string> d = dateien();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(note, kNichtErreichbar + d[0]);
  EXPECT_EQ(g_waitNotes.size(), 1u);
}

}  // namespace

// zolmanet interrupted: a signal (SIGINT, SIGTERM, SIGHUP) at each step of
// a run over a previous data set, and a run killed outright (SIGKILL) at
// each step followed by the next run in that folder. After each the folder
// holds the old or the new data set byte for byte, a user's file beside it,
// and no working folder.
//
// Each run is a child process that runs the command line (CommandLine) and
// is held at one step by the write hook (g_atStep): before each file is
// written, before each new file is renamed into place (with the signals
// held). The child tells the test through a pipe that it stands there and
// waits on a second pipe; the test signals it, lets it go on or kills it,
// and waits for its end. Every child is killed and reaped when a test
// ends, also when it fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/utdatenordner.h"
#include "tests/common/tempdir.h"
#include "tests/data/toolrun.h"
#include "tools/zolmanet/netcli.h"
#include "tools/zolmanet/netwrite.h"

namespace {

namespace fs = std::filesystem;
using toolrun::Contents;
using Folder = std::map<std::string, std::string>;

// The child's hold: at this step of this file it writes a byte to
// g_reached and reads one from g_release (or its end).
const char* g_holdStep = nullptr;
std::string g_holdFile;
int g_reached = -1, g_release = -1;

void Hold(const char* step, const std::string& name) {
  if (!g_holdStep || std::strcmp(step, g_holdStep) != 0 || name != g_holdFile) return;
  char c = 1;
  if (write(g_reached, &c, 1) != 1) _exit(97);
  while (read(g_release, &c, 1) < 0) {
  }
}

// A zolmanet run in a child process.
class Child {
 public:
  struct Options {
    const char* holdStep = nullptr;  // "write" or "rename", or none
    std::string holdFile;
    const char* failWrite = nullptr;  // g_failWriteOf in the child
  };

  Child(const fs::path& scratch, const std::string& desc, const std::string& out, const Options& o)
      : scratch_(scratch) {
    int reached[2], release[2];
    if (pipe2(reached, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(reached[0]);
      close(release[1]);
      g_reached = reached[1];
      g_release = release[0];
      g_holdStep = o.holdStep;
      g_holdFile = o.holdFile;
      zolmanet::g_atStep = &Hold;
      zolmanet::g_failWriteOf = o.failWrite;
      const int outFd = open((scratch / "child.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = open((scratch / "child.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(outFd, 1);
      dup2(errFd, 2);
      std::string a0 = "zolmanet", a1 = "-o", a2 = out, a3 = desc;
      char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
      const int rc = zolmanet::CommandLine(4, argv);
      std::fflush(nullptr);
      _exit(rc);
    }
    close(reached[1]);
    close(release[0]);
    reached_ = reached[0];
    release_ = release[1];
  }

  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reached_ >= 0) close(reached_);
    if (release_ >= 0) close(release_);
  }

  pid_t pid() const { return pid_; }

  // Waits until the child stands at its step; false when it ended first.
  bool Reached() {
    char c;
    return pid_ > 0 && read(reached_, &c, 1) == 1;
  }

  void Release() {
    if (release_ >= 0) close(release_);
    release_ = -1;
  }

  // Waits for the end; the raw status of waitpid.
  int Wait() {
    int status = -1;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) pid_ = -1;
    return status;
  }

  std::string Err() const { return toolrun::Slurp(scratch_ / "child.err"); }

 private:
  fs::path scratch_;
  pid_t pid_ = -1;
  int reached_ = -1, release_ = -1;
};

// The sample description (new) and a copy with another version info (old),
// and the data set each makes.
class DataInterrupt : public ::testing::Test {
 protected:
  void SetUp() override {
    oldDesc_ = root_.path() / "old-desc";
    fs::create_directories(oldDesc_);
    for (const auto& e : fs::directory_iterator(ZOLMA_SAMPLE_DESCRIPTION)) {
      std::string text = toolrun::Slurp(e.path());
      const std::string from = "Demonstrationsnetz Franken 1.0";
      if (const size_t at = text.find(from); at != std::string::npos)
        text.replace(at, from.size(), "Demonstrationsnetz Franken 0.9");
      toolrun::Put(oldDesc_ / e.path().filename(), text);
    }
    oldSet_ = Make(oldDesc_.string(), "ref-old");
    newSet_ = Make(ZOLMA_SAMPLE_DESCRIPTION, "ref-new");
    ASSERT_EQ(oldSet_.size(), 9u);
    ASSERT_EQ(newSet_.size(), 9u);
    ASSERT_NE(oldSet_, newSet_);
  }

  Folder Make(const std::string& desc, const char* name) {
    const fs::path out = root_.path() / name;
    Child c(root_.path(), desc, out.string(), {});
    EXPECT_EQ(c.Wait(), 0) << c.Err();
    return Contents(out);
  }

  // An output folder with the old data set and a user's file.
  fs::path OldFolder(const std::string& name) {
    const fs::path out = root_.path() / name;
    fs::create_directories(out);
    for (const auto& [file, bytes] : oldSet_) toolrun::Put(out / file, bytes);
    toolrun::Put(out / "notizen.txt", "mine\n");
    return out;
  }

  static Folder With(Folder set) {
    set["notizen.txt"] = "mine\n";
    return set;
  }

  static std::string WorkingFolder(const fs::path& out) {
    for (const auto& e : fs::directory_iterator(out)) {
      const std::string n = e.path().filename().string();
      if (n.rfind(".zolmanet-", 0) == 0) return n;
    }
    return "";
  }

  tempdir::Folder root_{"zolmanet-interrupt"};
  fs::path oldDesc_;
  Folder oldSet_, newSet_;
};

struct Step {
  const char* what;
  const char* step;
  const char* file;
  bool placing;  // the signals are held there: the run ends with the new set
  bool whole;    // killed there, the run leaves its new set whole
};
const Step kSteps[] = {
    {"before writing", "write", "DMFEHL", false, false},
    {"while writing", "write", "DMSTEN", false, false},
    {"while putting in place", "rename", "DMGREN", true, false},
    {"at the last file put in place", "rename", "DMPBHF", true, false},
    {"with every file in place", "done", "", true, true},
};

// A signal ends the run as that signal ends a program; the folder is as it
// was, or (signal while the files are put in place) holds the new set.
TEST_F(DataInterrupt, ASignalLeavesTheOldOrTheNewDataSet) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP};
  int i = 0;
  for (const Step& s : kSteps) {
    for (int sig : signals) {
      SCOPED_TRACE(std::string(s.what) + ", signal " + std::to_string(sig));
      const fs::path out = OldFolder("out" + std::to_string(++i));
      Child c(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string(), {s.step, s.file});
      ASSERT_TRUE(c.Reached()) << c.Err();
      ASSERT_EQ(kill(c.pid(), sig), 0);
      if (s.placing) c.Release();
      const int status = c.Wait();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status << c.Err();
      EXPECT_EQ(Contents(out), With(s.placing ? newSet_ : oldSet_));
    }
  }
}

// An output folder that the run made is gone again after a signal.
TEST_F(DataInterrupt, ASignalRemovesTheOutputFolderTheRunMade) {
  const fs::path out = root_.path() / "neu" / "tiefer";
  Child c(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string(), {"write", "DMSTEN"});
  ASSERT_TRUE(c.Reached()) << c.Err();
  ASSERT_EQ(kill(c.pid(), SIGTERM), 0);
  const int status = c.Wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(fs::exists(root_.path() / "neu"));
}

// A run killed outright leaves its working folder, and until the next run
// the program refuses the folder unless the killed run's set stood whole
// (every new file in place). The next run in that folder (here named with
// a trailing slash) cleans it up and says so in one line. A next run that
// fails itself leaves the old set whole (what the killed run moved aside is
// put back) or the killed run's whole new set; a next run that succeeds
// leaves the new set.
TEST_F(DataInterrupt, ARunKilledOutrightIsCleanedUpByTheNextRun) {
  int i = 0;
  for (const Step& s : kSteps) {
    for (const bool nextFails : {true, false}) {
      SCOPED_TRACE(std::string(s.what) + (nextFails ? ", the next run fails" : ""));
      const fs::path out = OldFolder("out" + std::to_string(++i));
      pid_t killed = -1;
      {
        Child c(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string(), {s.step, s.file});
        ASSERT_TRUE(c.Reached()) << c.Err();
        killed = c.pid();
        ASSERT_EQ(kill(c.pid(), SIGKILL), 0);
        const int status = c.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      }
      const std::string stage = WorkingFolder(out);
      ASSERT_NE(stage, "");
      EXPECT_EQ(UtUnfertigerLauf(out.string()), s.whole ? "" : stage);

      Child::Options next;
      next.failWrite = nextFails ? "DMSTEN" : nullptr;
      Child c(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string() + "/", next);
      const int status = c.Wait();
      EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, nextFails ? 1 : 0);
      EXPECT_EQ(Contents(out), With(nextFails && !s.whole ? oldSet_ : newSet_));
      EXPECT_EQ(UtUnfertigerLauf(out.string()), "");
      const std::string err = c.Err();
      const std::string said = "zolmanet: removed the working folder " + (out / stage).string() +
                               " of an interrupted run (process " + std::to_string(killed) + ")";
      ASSERT_EQ(err.rfind(said, 0), 0u) << err;
      const std::string line = err.substr(0, err.find('\n'));
      EXPECT_EQ(line.find("; put back") != std::string::npos, s.placing && !s.whole) << line;
      if (nextFails) {
        EXPECT_NE(
            err.find((out / "DMSTEN").string() + ": cannot be written: No space left on device"),
            std::string::npos)
            << err;
      }
    }
  }
}

// A folder of a working folder's name that holds no lock file is no
// working folder of a run: what it holds stays.
TEST_F(DataInterrupt, AFolderWithoutLockFileIsNoWorkingFolder) {
  const fs::path out = OldFolder("out");
  fs::create_directories(out / ".zolmanet-Meins1");
  toolrun::Put(out / ".zolmanet-Meins1" / "DMSTEN.alt", "mine\n");
  Child c(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string(), {});
  EXPECT_EQ(c.Wait(), 0) << c.Err();
  EXPECT_EQ(c.Err(), "");
  Folder expected = With(newSet_);
  expected[".zolmanet-Meins1"] = "(folder)";
  EXPECT_EQ(Contents(out), expected);
  EXPECT_EQ(Contents(out / ".zolmanet-Meins1"), (Folder{{"DMSTEN.alt", "mine\n"}}));
}

// A run that lives keeps its working folder while another run writes the
// same folder; both end with the whole new set.
TEST_F(DataInterrupt, TheWorkingFolderOfALiveRunIsNotTouched) {
  const fs::path out = OldFolder("out");
  Child held(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string(), {"write", "DMSTEN"});
  ASSERT_TRUE(held.Reached()) << held.Err();
  const std::string stage = WorkingFolder(out);
  ASSERT_NE(stage, "");
  const Folder staged = Contents(out / stage);

  const fs::path scratch = root_.path() / "second";
  fs::create_directories(scratch);
  EXPECT_EQ(UtUnfertigerLauf(out.string()), "");  // the folder holds the old set whole
  Child second(scratch, ZOLMA_SAMPLE_DESCRIPTION, out.string(), {});
  EXPECT_EQ(second.Wait(), 0) << second.Err();
  EXPECT_EQ(second.Err(), "");
  EXPECT_EQ(Contents(out / stage), staged);

  held.Release();
  EXPECT_EQ(held.Wait(), 0) << held.Err();
  EXPECT_EQ(Contents(out), With(newSet_));
}

// The program's shared lock on the data folder waits while a run puts its
// files in place (the run holds the folder's lock exclusively there), and
// then finds the new set whole: it never reads a set half placed.
Child* g_heldRun = nullptr;
bool g_waited = false;
void ReleaseHeldRun() {
  g_waited = true;
  if (g_heldRun) g_heldRun->Release();
}

TEST_F(DataInterrupt, TheProgramWaitsWhileARunPutsItsFilesInPlace) {
  const fs::path out = OldFolder("out");
  Child c(root_.path(), ZOLMA_SAMPLE_DESCRIPTION, out.string(), {"rename", "DMGREN"});
  ASSERT_TRUE(c.Reached()) << c.Err();
  // The run is released only once the lock was found taken.
  g_heldRun = &c;
  g_waited = false;
  g_utDatenordnerWartet = &ReleaseHeldRun;
  {
    UtDatenordnerLesen lesen;
    lesen.Nehmen(out.c_str());
    g_utDatenordnerWartet = nullptr;
    g_heldRun = nullptr;
    EXPECT_TRUE(g_waited) << "the lock was free while the run put its files in place";
    c.Release();
    EXPECT_EQ(Contents(out), With(newSet_));
    EXPECT_EQ(UtUnfertigerLauf(out.string()), "");
  }
  EXPECT_EQ(c.Wait(), 0) << c.Err();
}

}  // namespace

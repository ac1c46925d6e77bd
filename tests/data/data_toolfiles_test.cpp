// The tools' one file writer and their messages: a link in the output
// folder never leads a file out of it, two runs into one folder at once
// each leave a whole file (or data set) of their own, a full disk and an
// unreadable file are reported with the system's reason and the user's
// file name, a long value in a message is cut, and what a killed run left
// (a temporary file, a working folder just made) is gone after the kill or
// the next run.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/common/tempdir.h"
#include "tests/data/toolrun.h"
#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netfile.h"
#include "tools/zolmanet/netparse.h"
#include "tools/zolmanet/netwrite.h"

namespace {

namespace fs = std::filesystem;
using toolrun::Contents;
using toolrun::Put;
using toolrun::Shell;
using toolrun::Slurp;

const std::string kNetgen = NETGEN_EXE;
const std::string kZolmanet = ZOLMANET_EXE;

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// netgen's description goes through a temporary name of its own: links of
// the target's name or of the name the tool took before are replaced or
// left alone, never written through; the file outside stays as it was.
TEST(DataToolFiles, NetgenNeverWritesThroughALink) {
  tempdir::Folder dir("toolfiles");
  const fs::path out = dir.path() / "g4";
  fs::create_directories(out);
  Put(dir.path() / "victim.txt", "mine\n");
  fs::create_symlink("../victim.txt", out / "synth.net.tmp");
  fs::create_symlink("../victim.txt", out / "synth.net");

  const toolrun::Run r = Shell(kNetgen + " --grid 3 --description -o " + Q(out), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "netgen: wrote " + (out / "synth.net").string() +
                       ": 117 stations, 9 node stations, 1 area\n");
  EXPECT_EQ(Slurp(dir.path() / "victim.txt"), "mine\n");
  EXPECT_TRUE(fs::is_symlink(out / "synth.net.tmp"));
  EXPECT_FALSE(fs::is_symlink(out / "synth.net"));
  EXPECT_EQ(Slurp(out / "synth.net").rfind("netz versionsinfo=\"Synthetisches Netz, Saat 1\"", 0),
            0u);
  EXPECT_EQ(Contents(out).size(), 2u);  // nothing else left behind
}

// The one writer removes its temporary file when the rename fails, and
// says why with the user's file name.
TEST(DataToolFiles, AFailedPutLeavesNoTemporaryFile) {
  tempdir::Folder dir("toolfiles");
  fs::create_directories(dir.path() / "synth.net" / "inside");
  std::string got = "(no error)";
  try {
    zolmanet::PutFileInPlace((dir.path() / "synth.net").string(), "text\n", "netgen");
  } catch (const zolmanet::CompileError& e) {
    got = e.what();
  }
  EXPECT_EQ(got, (dir.path() / "synth.net").string() + ": cannot be written: Is a directory");
  EXPECT_EQ(Contents(dir.path()).size(), 1u);
}

// Two runs that write one folder at once: each ends well, and the folder
// holds the whole output of one of them, never a mix, and no temporary
// name or working folder.
TEST(DataToolFiles, TwoRunsIntoOneFolderEachLeaveAWholeOutput) {
  tempdir::Folder dir("toolfiles");
  struct Kind {
    const char* what;
    std::string args;
  };
  const Kind kinds[] = {{"description", " --grid 20 --description -o "},
                        {"data-set", " --grid 7 -o "}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    std::vector<std::map<std::string, std::string>> refs;
    for (int seed : {1, 2}) {
      const fs::path ref = dir.path() / ("ref" + std::to_string(seed));
      fs::remove_all(ref);
      ASSERT_EQ(
          Shell(kNetgen + " --seed " + std::to_string(seed) + k.args + Q(ref), dir.path()).status,
          0);
      refs.push_back(Contents(ref));
    }
    ASSERT_NE(refs[0], refs[1]);
    for (int round = 0; round < 8; ++round) {
      const fs::path out = dir.path() / (std::string(k.what) + std::to_string(round));
      std::string both;
      for (int seed : {1, 2}) {
        const std::string n = std::to_string(seed);
        both += "(" + kNetgen + " --seed " + n + k.args + Q(out) + " >/dev/null 2>" +
                Q(dir.path() / ("err" + n)) + "; echo $? >" + Q(dir.path() / ("rc" + n)) + ") & ";
      }
      ASSERT_EQ(Shell(both + "wait", dir.path()).status, 0);
      for (const char* n : {"1", "2"}) {
        EXPECT_EQ(Slurp(dir.path() / (std::string("rc") + n)), "0\n")
            << Slurp(dir.path() / (std::string("err") + n));
      }
      const auto got = Contents(out);
      EXPECT_TRUE(got == refs[0] || got == refs[1]) << "round " << round;
    }
  }
}

// A full disk: the output file that the user knows and the system's
// reason; the folder as it was. Through the write hook, and on a small
// tmpfs where one can be mounted (as root).
TEST(DataToolFiles, AFullDiskNamesTheFileAndTheReason) {
  tempdir::Folder dir("toolfiles");
  zolmanet::Network net = zolmanet::ParseFolder(ZOLMA_SAMPLE_DESCRIPTION);
  const zolmanet::CompiledNet c = zolmanet::Compile(net);
  zolmanet::g_failWriteOf = "DMSTEN";
  std::string got = "(no error)";
  try {
    zolmanet::WriteDataFiles(c, dir.str());
  } catch (const zolmanet::CompileError& e) {
    got = e.what();
  }
  zolmanet::g_failWriteOf = nullptr;
  EXPECT_EQ(got, (dir.path() / "DMSTEN").string() + ": cannot be written: No space left on device");
  EXPECT_TRUE(Contents(dir.path()).empty());

  const fs::path full = dir.path() / "full";
  fs::create_directories(full);
  if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=40k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here; the write hook stood in";
  struct Unmount {
    fs::path p;
    ~Unmount() { umount2(p.c_str(), MNT_DETACH); }
  } unmount{full};
  const toolrun::Run r =
      Shell(kZolmanet + " -o " + Q(full) + " " + ZOLMA_SAMPLE_DESCRIPTION, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("zolmanet: " + full.string() + "/DM", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(": cannot be written: No space left on device\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find(".zolmanet-"), std::string::npos) << r.err;
  EXPECT_TRUE(Contents(full).empty());
  const toolrun::Run g = Shell(kNetgen + " --grid 19 --description -o " + Q(full), dir.path());
  EXPECT_EQ(g.status, 1);
  EXPECT_EQ(g.err, "netgen: " + (full / "synth.net").string() +
                       ": cannot be written: No space left on device\n");
  EXPECT_TRUE(Contents(full).empty());
}

// Every failure to read says why; a long value in a message is cut to its
// first 40 characters and its length.
TEST(DataToolFiles, MessagesSayWhyAndCutLongValues) {
  tempdir::Folder dir("toolfiles");
  fs::create_directories(dir.path() / "ordner.net");
  const std::string o = " -o " + Q(dir.path() / "out");
  struct Case {
    std::string args, err;
  };
  const Case cases[] = {
      {kNetgen + " --grid 3 --meldungen " + Q(dir.path() / "fehlt.net") + o,
       "netgen: " + (dir.path() / "fehlt.net").string() +
           ": cannot be read: No such file or directory\n"},
      {kNetgen + " --grid 3 --meldungen " + Q(dir.path() / "ordner.net") + o,
       "netgen: " + (dir.path() / "ordner.net").string() + ": cannot be read: Is a directory\n"},
      {kZolmanet + o + " " + Q(dir.path() / "fehlt"),
       "zolmanet: " + (dir.path() / "fehlt").string() +
           ": is no description folder: No such file or directory\n"},
      {kZolmanet + o + " " + Q(dir.path() / "ordner.net" / "x"),
       "zolmanet: " + (dir.path() / "ordner.net" / "x").string() +
           ": is no description folder: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const toolrun::Run r = Shell(c.args, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
  }

  const fs::path desc = dir.path() / "lang";
  fs::create_directories(desc);
  Put(desc / "a.net",
      "netz versionsinfo=\"L\" erstellt=2026-01-01T10:00:00 gueltig_ab=2020-01-01\n"
      "bahnhof 100 \"" +
          std::string(100000, 'x') + "\" art=H\n");
  const toolrun::Run r = Shell(kZolmanet + " --check " + Q(desc), dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "zolmanet: " + (desc / "a.net").string() + ":2: station name '" +
                       std::string(40, 'x') +
                       "\u2026' (100000 characters) is 100000 characters long; at most 20 fit\n");
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

// Kills placed exactly with strace's fault injection: skipped where strace
// cannot trace here.
bool CanTrace(const fs::path& scratch) {
  return Shell("strace -f -o /dev/null -e trace=none true", scratch).status == 0;
}

// A process id that no process has: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

// netgen killed (SIGKILL) right after it flushed its temporary file leaves
// it; the next run into the folder removes it and says so in one line. A
// temporary name of a process that lives, and a name of another form,
// stay.
TEST(DataToolFiles, TheNextNetgenRemovesTheTemporaryFileOfAKilledRun) {
  tempdir::Folder dir("toolfiles");
  if (!CanTrace(dir.path())) GTEST_SKIP() << "strace cannot trace here";
  const fs::path out = dir.path() / "d";
  const toolrun::Run killed =
      Shell("strace -f -o /dev/null -e trace=fsync -e inject=fsync:signal=SIGKILL " + kNetgen +
                " --grid 3 --description -o " + Q(out),
            dir.path());
  EXPECT_NE(killed.status, 0);
  const auto left = Contents(out);
  ASSERT_EQ(left.size(), 1u);
  const std::string temp = left.begin()->first;
  ASSERT_EQ(temp.rfind(".synth.net.", 0), 0u) << temp;

  const std::string live = ".synth.net." + std::to_string(getpid()) + "-Lebt01";
  const std::string other = ".synth.net.Anders";
  Put(out / live, "a live run's\n");
  Put(out / other, "mine\n");
  const std::string dead = ".synth.net." + std::to_string(DeadPid()) + "-Tot001";
  Put(out / dead, "a dead run's\n");
  const toolrun::Run r = Shell(kNetgen + " --grid 3 --description -o " + Q(out), dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> lines;
  for (size_t at = 0, nl; (nl = r.err.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.insert(r.err.substr(at, nl - at));
  const std::string pid = temp.substr(temp.find_last_of('.') + 1, temp.find('-') - temp.find_last_of('.') - 1);
  const std::string deadPid = dead.substr(11, dead.find('-') - 11);
  EXPECT_EQ(lines, (std::set<std::string>{
                       "netgen: removed the temporary file " + (out / temp).string() +
                           " of an interrupted run (process " + pid + ")",
                       "netgen: removed the temporary file " + (out / dead).string() +
                           " of an interrupted run (process " + deadPid + ")"}))
      << r.err;
  std::set<std::string> names;
  for (const auto& [name, bytes] : Contents(out)) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"synth.net", live, other}));
}

// A signal (SIGTERM) at each folder zolmanet makes, its working folder the
// last, leaves nothing: neither the working folder nor an output folder
// the run made; in a folder that was there, the data set stays as it was.
TEST(DataToolFiles, ASignalAtEachFolderMadeLeavesNothing) {
  tempdir::Folder dir("toolfiles");
  if (!CanTrace(dir.path())) GTEST_SKIP() << "strace cannot trace here";
  const std::string inject =
      "strace -f -o /dev/null -e trace=mkdir,mkdirat -e inject=mkdir,mkdirat:signal=SIGTERM:when=";
  for (int when = 1; when <= 4; ++when) {
    SCOPED_TRACE("the signal at mkdir " + std::to_string(when));
    const toolrun::Run r = Shell(inject + std::to_string(when) + " " + kZolmanet + " -o " +
                                     Q(dir.path() / "a" / "b" / "out") + " " +
                                     ZOLMA_SAMPLE_DESCRIPTION,
                                 dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(fs::exists(dir.path() / "a"));
  }
  const fs::path out = dir.path() / "da";
  ASSERT_EQ(Shell(kZolmanet + " -o " + Q(out) + " " + ZOLMA_SAMPLE_DESCRIPTION, dir.path()).status,
            0);
  const auto before = Contents(out);
  const toolrun::Run r = Shell(inject + "1 " + kZolmanet + " -o " + Q(out) + " " +
                                   ZOLMA_SAMPLE_DESCRIPTION,
                               dir.path());
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(Contents(out), before);
}

}  // namespace

/*
** Writing a compiled network as data files (see netwrite.h).
*/
#include "tools/zolmanet/netwrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>

#include "common/dtacc/dm/dm_katalog.h"
#include "support/utdatenordner.h"
#include "tools/zolmanet/netfile.h"

namespace zolmanet {

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
const char* g_failWriteOf = nullptr;
const char* g_failRenameOf = nullptr;
void (*g_atStep)(const char* step, const std::string& name) = nullptr;
#endif

namespace {

/* Whether a test hook (g_failWriteOf, g_failRenameOf) names this file. */
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
bool Hooked(const char* hook, const std::string& name) { return hook && name == hook; }
/* The test's hold at a step (g_atStep). */
void AtStep(const char* step, const std::string& name) {
  if (g_atStep) g_atStep(step, name);
}
#else
void AtStep(const char*, const std::string&) {}
constexpr bool Hooked(const char*, const std::string&) { return false; }
constexpr const char* g_failWriteOf = nullptr;
constexpr const char* g_failRenameOf = nullptr;
#endif

void Stamp(dmw::DataFile* f, const CompiledNet& net) {
  f->creation_time = net.created ? static_cast<int32_t>(net.created) : dmw::kDefaultCreationTime;
  if (!net.versionInfo.empty()) f->setVersionsInfo(net.versionInfo);
}

/* The GREN pairs: the matrix with each pair's newest version, then the
** older versions. */
std::vector<dmw::GrenPair> GrenPairs(const CompiledNet& net) {
  std::vector<dmw::GrenPair> out;
  out.reserve(net.gren.size() + net.grenHistory.size());
  out.insert(out.end(), net.gren.begin(), net.gren.end());
  out.insert(out.end(), net.grenHistory.begin(), net.grenHistory.end());
  return out;
}

}  // namespace

std::vector<std::pair<std::string, dmw::DataFile>> BuildDataFiles(const CompiledNet& net) {
  std::vector<std::pair<std::string, dmw::DataFile>> files;
  try {
    files.emplace_back(kDbKennungFehl.datei, dmw::fehlFile(net.fehl));
    files.emplace_back(kDbKennungEbhf.datei, dmw::ebhfFile(net.ebhf));
    files.emplace_back(kDbKennungFbrr.datei, dmw::fbrrFile(net.fbrr));
    files.emplace_back(kDbKennungFbrw.datei, dmw::fbrwFile(net.fbrw));
    files.emplace_back(kDbKennungGren.datei, dmw::grenFile(net.grenNodes, GrenPairs(net)));
    files.emplace_back(kDbKennungRbgt.datei, dmw::rbgtFile(net.rbgt));
    files.emplace_back(kDbKennungSten.datei, dmw::stenFile(net.sten));
    files.emplace_back(kDbKennungTdrg.datei, dmw::tdrgFile(net.tdrg));
    files.emplace_back(kDbKennungPbhf.datei, dmw::pbhfFile(net.pbhf));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw CompileError(std::string("data-file writer: ") + e.what());
  }
  /* The stamp carries the version info of the 'netz' line: a text the
  ** writer refuses is that line's fault. */
  try {
    for (auto& f : files) Stamp(&f.second, net);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw CompileError(
        At(net.headerPos, std::string("versionsinfo: data-file writer: ") + e.what()));
  }
  return files;
}

namespace {

namespace fs = std::filesystem;

bool Lacks(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

/* The names in a folder (without "." and ".."); empty when it cannot be
** read. */
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), &closedir);
  if (!d) return names;
  while (const dirent* e = readdir(d.get())) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
      names.emplace_back(e->d_name);
  }
  return names;
}

/* The working folder of a run that ended without cleaning up (killed
** outright, or the power went): its lock file is no longer locked by a
** live run (support/utdatenordner.h). */
class Abandoned {
 public:
  Abandoned(const fs::path& dir, const fs::path& stage) : dir_(dir), stage_(stage) {}

  /* Cleans the folder up when its run is gone; false when the run lives or
  ** the folder is no working folder (it holds no lock file). A run whose
  ** new set stood whole (its lock file says "done", or every new file is
  ** in place) leaves that set; any other gets the previous files back. */
  bool Recover(std::string* note) {
    const UtLaufBefund run = UtLaufPruefen(dir_.string(), stage_.string(), true);
    const Fd lock(run.sperre);
    if (run.stand == UtLauf::kKeiner) {
      rmdir(stage_.c_str());  // a folder killed before its lock file: only when empty
      return false;
    }
    if (run.stand == UtLauf::kLebt) return false;
    const std::vector<std::string> names = Entries(stage_.string());
    std::string back = run.stand == UtLauf::kGanz ? std::string() : PutBack(names);
    for (const std::string& n : names) unlink((stage_ / n).c_str());
    const bool gone = rmdir(stage_.c_str()) == 0;
    *note = "removed the working folder " + stage_.string() + " of an interrupted run" +
            (run.prozess.empty() ? std::string() : " (process " + run.prozess + ")") +
            (back.empty() ? std::string() : "; put back " + back) +
            (gone ? std::string() : "; it is not empty and stays");
    return true;
  }

 private:
  /* The run had not put every new file in place: each previous file comes
  ** back where the folder lacks it or holds the run's new one, and a new
  ** file of the run where no previous one stood goes. Returns the names
  ** put back. */
  std::string PutBack(const std::vector<std::string>& names) {
    std::string back;
    for (const std::string& n : names) {
      if (!EndsWith(n, ".alt")) continue;
      const std::string file = n.substr(0, n.size() - 4);
      const std::string target = (dir_ / file).string();
      const bool ours = UtSelbeDatei(target, (stage_ / (file + kUtNeuEndung)).string());
      if ((Lacks(target) || ours) && rename((stage_ / n).c_str(), target.c_str()) == 0)
        back += (back.empty() ? "" : ", ") + file;
    }
    for (const std::string& n : names) {
      if (!EndsWith(n, kUtNeuEndung)) continue;
      const std::string file = n.substr(0, n.size() - (sizeof kUtNeuEndung - 1));
      const std::string target = (dir_ / file).string();
      if (std::find(names.begin(), names.end(), file + ".alt") == names.end() &&
          UtSelbeDatei(target, (stage_ / n).string()))
        unlink(target.c_str());
    }
    return back;
  }

  const fs::path dir_, stage_;
};

/* Every abandoned working folder in dir is cleaned up, each said in one
** line on standard error. Called with the folder locked. */
void RecoverAbandoned(const fs::path& dir, const char* tool) {
  for (const std::string& n : Entries(dir.string())) {
    if (!UtIstArbeitsordner(n)) continue;
    const fs::path stage = dir / n;
    struct stat st;
    if (lstat(stage.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    std::string note;
    if (Abandoned(dir, stage).Recover(&note)) std::fprintf(stderr, "%s: %s\n", tool, note.c_str());
  }
}

/* One run's placing of the new files. Every name the run makes lies in a
** folder of its own ("OUT/.zolmanet-XXXXXX", made by mkdtemp, so no other
** file has it and no data-file name can take it), which holds a lock file
** ("lock", locked with flock while the run lives, holding its process id):
** the new files are written there (NAME.neu), and every previous data file
** is moved there (NAME.alt) before the new ones are renamed into place. A
** new file keeps its name in the working folder as a second link until the
** end, so that a later run can tell it from a file of another's. The only
** names of the output folder the run touches are the data files' own.
** Undo() puts the folder back as it was: it calls only functions that do
** not throw, on names built beforehand. */
class Placing {
 public:
  Placing(const std::vector<std::pair<std::string, dmw::DataFile>>& files, const std::string& dir,
          const char* tool)
      : files_(files), dir_(dir), tool_(tool), folders_(dir) {
    const size_t n = files_.size();
    targets_.reserve(n);
    for (const auto& f : files_) targets_.push_back((dir_ / f.first).string());
    stage_ = (dir_ / (std::string(kUtArbeitsordnerAnfang) +
                      std::string(kUtArbeitsordnerZeichen, 'X')))
                 .string();
    temps_.resize(n);
    backups_.resize(n);
    puts_.resize(n);
    handles_.assign(n, -1);
    backedUp_.assign(n, false);
    placed_.assign(n, false);
  }

  ~Placing() { Forget(); }

  void Run() {
    folders_.Make();
    try {
      MakeStage();
      WriteNew();
      Place();
    } catch (...) {
      Undo();
      throw;
    }
  }

  /* After a failed Run(): the previous files that could not be moved back,
  ** for the error text. */
  std::string Stranded() const {
    std::string lost;
    for (size_t k = 0; k < files_.size(); ++k) {
      if (backedUp_[k])
        lost += "; the previous " + fs::path(targets_[k]).filename().string() + " stays as " +
                backups_[k];
    }
    return lost;
  }

 private:
  [[noreturn]] void Fail(size_t k, const std::string& what) {
    throw CompileError(targets_[k] + ": " + what);
  }

  [[noreturn]] void Fail(size_t k, const char* what, int err) {
    Fail(k, what + std::error_code(err, std::generic_category()).message());
  }

  /* The working folder and its lock, made with the output folder locked
  ** (after the working folders of runs that are gone are cleaned up), so
  ** that no other run sees it without its lock file. */
  void MakeStage() {
    FolderLock folderLock(dir_.string());
    RecoverAbandoned(dir_, tool_);
    {
      /* A signal right after the folder is made finds it registered. */
      SignalsHeld held;
      if (mkdtemp(stage_.data()) == nullptr) {
        const std::error_code ec(errno, std::generic_category());
        throw CompileError(dir_.string() + ": cannot create a working folder: " + ec.message());
      }
      staged_ = true;
      stageHandle_ = RemoveOnSignal(stage_, true);
    }
    lockPath_ = stage_ + "/" + kUtLaufSperre;
    donePath_ = stage_ + "/" + kUtLaufFertig;
    for (size_t k = 0; k < files_.size(); ++k) {
      temps_[k] = stage_ + "/" + files_[k].first + kUtNeuEndung;
      backups_[k] = stage_ + "/" + files_[k].first + ".alt";
      puts_[k] = stage_ + "/" + files_[k].first + ".put";
      handles_[k] = RemoveOnSignal(temps_[k], false);
    }
    lockHandle_ = RemoveOnSignal(lockPath_, false);
    lock_ = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) {
      const std::error_code ec(errno, std::generic_category());
      throw CompileError(dir_.string() + ": cannot create a working folder: " + ec.message());
    }
    const std::string pid = std::to_string(getpid()) + "\n";
    if (write(lock_, pid.data(), pid.size()) < 0) {
      // The process id only names the run in a later message: no failure.
    }
  }

  void WriteNew() {
    for (size_t k = 0; k < files_.size(); ++k) {
      AtStep("write", files_[k].first);
      try {
        if (Hooked(g_failWriteOf, files_[k].first))
          throw std::system_error(ENOSPC, std::generic_category());
        const dmw::Bytes bytes = files_[k].second.bytes();
        WriteNewFile(temps_[k],
                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
      } catch (const std::system_error& e) {
        Fail(k, "cannot be written: " + e.code().message());
      }
    }
  }

  /* Puts the new files in place with the signals held and the output
  ** folder locked: the folder is whole again (old or new) before a signal
  ** can end the run, and two runs never mix their files. */
  void Place() {
    SignalsHeld held;
    FolderLock folderLock(dir_.string());
    try {
      MoveOldAside();
      PutNewInPlace();
    } catch (...) {
      Undo();
      throw;
    }
    Finish();
  }

  void MoveOldAside() {
    for (size_t k = 0; k < files_.size(); ++k) {
      struct stat st;
      if (lstat(targets_[k].c_str(), &st) != 0) {
        if (errno == ENOENT) continue;
        Fail(k, "cannot be replaced: ", errno);
      }
      if (S_ISDIR(st.st_mode)) Fail(k, "cannot be replaced: ", EISDIR);
      if (rename(targets_[k].c_str(), backups_[k].c_str()) != 0)
        Fail(k, "cannot be replaced: ", errno);
      backedUp_[k] = true;
    }
  }

  void PutNewInPlace() {
    for (size_t k = 0; k < files_.size(); ++k) {
      AtStep("rename", files_[k].first);
      if (Hooked(g_failRenameOf, files_[k].first)) Fail(k, "cannot be renamed into place: ", EIO);
      const int err = RenameIntoPlace(k);
      if (err != 0) Fail(k, "cannot be renamed into place: ", err);
      placed_[k] = true;
    }
  }

  /* The new file goes into place under a second name, so that NAME.neu
  ** stays beside it as a link until the end; on a file system without
  ** hard links it is renamed itself. Returns 0 or the system's error. */
  int RenameIntoPlace(size_t k) {
    const char* from = puts_[k].c_str();
    if (link(temps_[k].c_str(), from) != 0) {
      if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return errno;
      from = temps_[k].c_str();
    }
    if (rename(from, targets_[k].c_str()) == 0) return 0;
    const int err = errno;
    if (from == puts_[k].c_str()) unlink(from);
    return err;
  }

  /* Every new file is in place, which already marks the set whole (a
  ** later run sees each NAME.neu in place); the lock file says so as well
  ** ("done"), then the previous files and the working folder go. */
  void Finish() {
    AtStep("done", "");
    SyncFolder(dir_.string());
    rename(lockPath_.c_str(), donePath_.c_str());
    for (size_t k = 0; k < files_.size(); ++k) {
      if (backedUp_[k]) unlink(backups_[k].c_str());
      unlink(temps_[k].c_str());
      backedUp_[k] = false;
    }
    unlink(donePath_.c_str());
    RemoveStage();
    folders_.Keep();
    Forget();
  }

  /* Back to the folder as it was: the new files placed so far go, the
  ** previous ones come back, the working folder and every folder the run
  ** made go (each only when empty). A previous file that cannot come back
  ** keeps the working folder and its lock file, so that a later run puts
  ** it back, and the error says where it stays. */
  void Undo() {
    bool kept = false;
    for (size_t k = 0; k < files_.size(); ++k) {
      if (placed_[k]) unlink(targets_[k].c_str());
      placed_[k] = false;
      if (backedUp_[k]) {
        if (rename(backups_[k].c_str(), targets_[k].c_str()) != 0) {
          kept = true;
          continue;
        }
        backedUp_[k] = false;
      }
      if (!temps_[k].empty()) unlink(temps_[k].c_str());
    }
    if (!kept) {
      if (!lockPath_.empty()) unlink(lockPath_.c_str());
      RemoveStage();
    }
    folders_.Undo();
    Forget();
  }

  void RemoveStage() {
    if (!staged_) return;
    rmdir(stage_.c_str());  // only when empty
    staged_ = false;
  }

  /* The names are no longer removed on a signal; the lock is released. */
  void Forget() {
    for (int& h : handles_) {
      ForgetOnSignal(h);
      h = -1;
    }
    ForgetOnSignal(lockHandle_);
    ForgetOnSignal(stageHandle_);
    lockHandle_ = stageHandle_ = -1;
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
  }

  const std::vector<std::pair<std::string, dmw::DataFile>>& files_;
  const fs::path dir_;
  const char* tool_;
  OutputFolders folders_;
  std::vector<std::string> targets_, temps_, backups_, puts_;
  std::vector<int> handles_;
  std::string stage_, lockPath_, donePath_;
  int lock_ = -1, lockHandle_ = -1, stageHandle_ = -1;
  bool staged_ = false;
  std::vector<bool> backedUp_, placed_;
};

}  // namespace

/* Putting the new files in place is all or nothing (see Placing): a
** failure at any step removes the new files placed so far and moves the
** previous ones back, so the folder holds the previous set again; only
** after the last new file is in place are the previous ones removed. A
** folder in a data file's place is not moved aside: it is a failure like
** any other. */
void WriteDataFiles(const CompiledNet& net, const std::string& dir, const char* tool) {
  auto files = BuildDataFiles(net);
  Placing placing(files, dir, tool);
  try {
    placing.Run();
  } catch (const CompileError& e) {
    const std::string lost = placing.Stranded();
    if (lost.empty()) throw;
    throw CompileError(e.what() + lost);
  }
}

}  // namespace zolmanet

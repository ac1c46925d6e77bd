/*
** The tools' one way of writing a file, and their signal handling (see
** netfile.h).
*/
#include "tools/zolmanet/netfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "tools/zolmanet/netmodel.h"

namespace zolmanet {

namespace {

/* The names to remove on a signal. Changed only while the signals are
** held, so the handler never sees a slot half written. */
struct Slot {
  bool used;
  bool folder;
  unsigned order;
  char path[PATH_MAX];
};
constexpr int kSlots = 48;
Slot g_slots[kSlots];
unsigned g_order = 0;
bool g_installed = false;

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t HeldSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kSignals) sigaddset(&set, s);
  return set;
}

/* Removes every registered name (files first, then the folders from the
** last registered on), then ends the program as the signal does. Only
** async-signal-safe calls. */
void OnSignal(int sig) {
  for (const Slot& s : g_slots) {
    if (s.used && !s.folder) unlink(s.path);
  }
  for (;;) {
    const Slot* last = nullptr;
    for (const Slot& s : g_slots) {
      if (s.used && s.folder && (!last || s.order > last->order)) last = &s;
    }
    if (!last) break;
    rmdir(last->path);
    const_cast<Slot*>(last)->used = false;
  }
  signal(sig, SIG_DFL);
  raise(sig);  // taken as the handler returns: the signal is held until then
}

void Install() {
  if (g_installed) return;
  g_installed = true;
  for (int sig : kSignals) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = &OnSignal;
    sa.sa_mask = HeldSet();
    sigaction(sig, &sa, nullptr);
  }
}

[[noreturn]] void ThrowErrno() { throw std::system_error(errno, std::generic_category()); }

/* Six random letters and digits for a name of the run's own. */
std::string RandomSuffix() {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[6];
  if (getrandom(raw, sizeof raw, 0) != static_cast<ssize_t>(sizeof raw)) {
    const unsigned long v = static_cast<unsigned long>(getpid()) * 2654435761u ^
                            static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&raw));
    for (size_t i = 0; i < sizeof raw; ++i) raw[i] = static_cast<unsigned char>(v >> (i * 5));
  }
  std::string s;
  for (unsigned char c : raw) s += kChars[c % (sizeof kChars - 1)];
  return s;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowErrno();
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

Fd::~Fd() {
  if (fd_ >= 0) close(fd_);
}

void Fd::Close() {
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0) ThrowErrno();
}

int RemoveOnSignal(const std::string& path, bool folder) {
  if (path.size() >= PATH_MAX) return -1;
  SignalsHeld held;
  Install();
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = g_slots[i];
    if (s.used) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.folder = folder;
    s.order = ++g_order;
    s.used = true;
    return i;
  }
  return -1;
}

void ForgetOnSignal(int handle) {
  if (handle < 0 || handle >= kSlots) return;
  SignalsHeld held;
  g_slots[handle].used = false;
}

SignalsHeld::SignalsHeld() {
  const sigset_t set = HeldSet();
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void WriteNewFile(const std::string& path, std::string_view bytes) {
  Fd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (fd.get() < 0) ThrowErrno();
  try {
    WriteAll(fd.get(), bytes);
    if (fsync(fd.get()) != 0) ThrowErrno();
    fd.Close();
  } catch (...) {
    unlink(path.c_str());
    throw;
  }
}

void SyncFolder(const std::string& dir) {
  Fd fd(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(fd.get());
}

FolderLock::FolderLock(const std::string& dir)
    : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) close(fd_);  // releases the lock
}

namespace {

namespace fs = std::filesystem;

/* The folders that creating dir makes, outermost first: dir and each
** missing parent. Worked out before anything is created, so that a failure
** here leaves the disk as it was. */
std::vector<std::string> MissingFolders(const std::string& dir) {
  std::vector<std::string> missing;
  fs::path p = dir;
  if (!p.has_filename()) p = p.parent_path();  // "out/" is "out"
  while (!p.empty()) {
    std::error_code ec;
    if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) break;
    missing.push_back(p.string());
    fs::path parent = p.parent_path();
    if (parent == p) break;
    p = std::move(parent);
  }
  std::reverse(missing.begin(), missing.end());
  return missing;
}

}  // namespace

OutputFolders::OutputFolders(const std::string& dir) : dir_(dir), missing_(MissingFolders(dir)) {
  handles_.reserve(missing_.size());
}

OutputFolders::~OutputFolders() { Keep(); }

void OutputFolders::Make() {
  const std::string why = dir_ + ": cannot create the output folder: ";
  for (const std::string& p : missing_) {
    /* Another run may make the same folder at the same time: then it is
    ** its folder, and this run goes on in it (the check below). */
    handles_.push_back(RemoveOnSignal(p, true));
    if (mkdir(p.c_str(), 0777) != 0) {
      const int err = errno;
      ForgetOnSignal(handles_.back());
      handles_.pop_back();
      if (err == EEXIST) break;
      Undo();
      throw CompileError(why + std::error_code(err, std::generic_category()).message());
    }
    ++made_;
  }
  struct stat st;
  int e = 0;
  if (stat(dir_.c_str(), &st) != 0)
    e = errno;
  else if (!S_ISDIR(st.st_mode))
    e = ENOTDIR;
  if (e != 0) {
    Undo();
    throw CompileError(why + std::error_code(e, std::generic_category()).message());
  }
}

void OutputFolders::Undo() {
  while (made_ > 0) rmdir(missing_[--made_].c_str());  // only when empty
  Keep();
}

void OutputFolders::Keep() {
  for (int h : handles_) ForgetOnSignal(h);
  handles_.clear();
  made_ = 0;
}

namespace {

/* The process id of a temporary name ".NAME.PID-XXXXXX" of file NAME, or 0
** when the name has another form. */
pid_t TempOwner(const std::string& entry, const std::string& name) {
  const std::string head = "." + name + ".";
  if (entry.size() <= head.size() + 7 || entry.compare(0, head.size(), head) != 0) return 0;
  const std::string rest = entry.substr(head.size());
  const size_t dash = rest.size() - 7;
  if (rest[dash] != '-' || dash == 0 || dash > 9 ||
      rest.find_first_not_of("0123456789") != dash)
    return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

/* Removes the temporary files of NAME in dir that killed runs left: their
** process no longer lives. Each is said in one line on standard error. */
void RemoveDeadTemps(const std::string& dir, const std::string& name, const char* tool) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t pid = TempOwner(it->path().filename().string(), name);
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    if (unlink(it->path().c_str()) == 0)
      std::fprintf(stderr, "%s: removed the temporary file %s of an interrupted run (process %d)\n",
                   tool, it->path().c_str(), static_cast<int>(pid));
  }
}

}  // namespace

void PutFileInPlace(const std::string& path, std::string_view bytes, const char* tool) {
  const fs::path target = path;
  const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
  const std::string name = target.filename().string();
  OutputFolders folders(dir);
  folders.Make();
  RemoveDeadTemps(dir, name, tool);
  const std::string own = "." + name + "." + std::to_string(getpid()) + "-";
  std::string temp;
  int handle = -1;
  bool written = false;
  try {
    /* ".NAME.PID-XXXXXX": a name of this run's own, hidden, beside the
    ** target. */
    for (int tries = 0; !written; ++tries) {
      temp = (fs::path(dir) / (own + RandomSuffix())).string();
      handle = RemoveOnSignal(temp, false);
      try {
        WriteNewFile(temp, bytes);
        written = true;
      } catch (const std::system_error& e) {
        ForgetOnSignal(handle);
        handle = -1;
        if (e.code() != std::errc::file_exists || tries == 100) throw;
      }
    }
    if (rename(temp.c_str(), path.c_str()) != 0) ThrowErrno();
    written = false;
    ForgetOnSignal(handle);
    SyncFolder(dir);
  } catch (...) {
    if (written) unlink(temp.c_str());
    ForgetOnSignal(handle);
    folders.Undo();
    try {
      throw;
    } catch (const std::system_error& e) {
      throw CompileError(path + ": cannot be written: " + e.code().message());
    }
  }
  folders.Keep();
}

}  // namespace zolmanet

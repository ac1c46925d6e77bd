// utdatenordner.cpp - the data folder that the program reads and the
// network compiler writes (see utdatenordner.h).
#include "support/utdatenordner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
void (*g_utDatenordnerWartet)() = nullptr;
#endif

namespace {

void wartetMelden() {
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
  if (g_utDatenordnerWartet) g_utDatenordnerWartet();
#endif
}

// flock, again after an interrupting signal.
int sperren(int fd, int art) {
  int r;
  while ((r = flock(fd, art)) != 0 && errno == EINTR) {
  }
  return r;
}

// Calls f with each name of a folder (without "." and ".."); false stops.
// The folder is closed also when f throws (memory running out).
template <typename F>
void jedenNamen(const std::string& ordner, F&& f) {
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(ordner.c_str()), &closedir);
  if (!d) return;
  while (const dirent* e = readdir(d.get())) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    if (!f(std::string(e->d_name))) break;
  }
}

// A file descriptor closed when it goes, unless handed on.
class Deskriptor {
 public:
  explicit Deskriptor(int fd) : fd_(fd) {}
  ~Deskriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Deskriptor(const Deskriptor&) = delete;
  Deskriptor& operator=(const Deskriptor&) = delete;
  int get() const { return fd_; }
  int Abgeben() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool endetMit(const std::string& s, const char* ende) {
  const std::size_t n = std::strlen(ende);
  return s.size() > n && s.compare(s.size() - n, n, ende) == 0;
}

// Every new file of the run (NAME.neu) stands in place as NAME of the data
// folder, and there is at least one: the run had placed its whole set.
bool allesEingesetzt(const std::string& ordner, const std::string& arbeitsordner) {
  bool eines = false, alle = true;
  jedenNamen(arbeitsordner, [&](const std::string& n) {
    if (!endetMit(n, kUtNeuEndung)) return true;
    eines = true;
    const std::string datei = n.substr(0, n.size() - (sizeof kUtNeuEndung - 1));
    alle = UtSelbeDatei(ordner + "/" + datei, arbeitsordner + "/" + n);
    return alle;
  });
  return eines && alle;
}

// The process id at the start of the lock file.
std::string prozessLesen(int fd) {
  char buf[24] = {};
  const ssize_t n = pread(fd, buf, sizeof buf - 1, 0);
  std::string pid(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!pid.empty() && (pid.back() < '0' || pid.back() > '9')) pid.pop_back();
  return pid;
}

}  // namespace

bool UtSelbeDatei(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool UtIstArbeitsordner(const std::string& name) {
  constexpr std::size_t anfang = sizeof kUtArbeitsordnerAnfang - 1;
  return name.size() == anfang + kUtArbeitsordnerZeichen &&
         name.compare(0, anfang, kUtArbeitsordnerAnfang) == 0;
}

UtLaufBefund UtLaufPruefen(const std::string& ordner, const std::string& arbeitsordner,
                           bool halten) {
  UtLaufBefund b;
  const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
  const std::string sperre = arbeitsordner + "/" + kUtLaufSperre;
  const std::string fertigName = arbeitsordner + "/" + kUtLaufFertig;
  int offen = open(sperre.c_str(), flags);
  const bool fertig = offen < 0;
  if (fertig) offen = open(fertigName.c_str(), flags);
  Deskriptor fd(offen);
  if (fd.get() < 0) return b;
  if (flock(fd.get(), (halten ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    b.stand = UtLauf::kLebt;
    return b;
  }
  b.prozess = prozessLesen(fd.get());
  b.stand = fertig || allesEingesetzt(ordner, arbeitsordner) ? UtLauf::kGanz : UtLauf::kHalb;
  if (halten) b.sperre = fd.Abgeben();
  return b;
}

std::string UtUnfertigerLauf(const std::string& ordner) {
  std::string halb;
  jedenNamen(ordner, [&](const std::string& n) {
    if (!UtIstArbeitsordner(n)) return true;
    const std::string pfad = ordner + "/" + n;
    struct stat st;
    if (lstat(pfad.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    if (UtLaufPruefen(ordner, pfad, false).stand == UtLauf::kHalb) halb = n;
    return halb.empty();
  });
  return halb;
}

void UtDatenordnerLesen::Nehmen(const char* ordner) {
  Freigeben();
  fd_ = open(ordner, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  if (sperren(fd_, LOCK_SH | LOCK_NB) == 0) return;
  if (errno == EWOULDBLOCK) {
    wartetMelden();
    if (sperren(fd_, LOCK_SH) == 0) return;
  }
  // A file system without locks: read as without them.
  Freigeben();
}

void UtDatenordnerLesen::Freigeben() {
  if (fd_ >= 0) close(fd_);  // releases the lock
  fd_ = -1;
}

// printfile.cpp - the file printer: PDF files in its folder (printfile.h).
#include "platform/print/printfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/print/printchild.h"
#include "platform/ui/cp1252.h"
#include "platform/ui/procsig.h"
#include "support/utfault.h"
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
#include "platform/print/printtest.h"
#endif

namespace {

namespace fs = std::filesystem;

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
std::string g_lastFile;
int g_folderError = 0;  // answered to every file the folder is to take
#endif

constexpr char kSpoolHead[] = ".zolma-";
constexpr char kSpoolTail[] = ".tmp";

// The document's temporary file and the note's headline, from begin until
// the file is named or the ticket goes; the file goes with the ticket.
class FileTicket : public PrTicket {
 public:
  FileTicket(std::string spool, std::string headline, std::string swept)
      : spool_(std::move(spool)), headline_(std::move(headline)), swept_(std::move(swept)) {
    procsig::SetCrashUnlink(spool_.c_str());
  }
  ~FileTicket() override { drop(); }
  FileTicket(const FileTicket&) = delete;
  FileTicket& operator=(const FileTicket&) = delete;

  const std::string& spool() const { return spool_; }
  const std::string& headline() const { return headline_; }
  // What begin removed of dead runs, as the note's tail ("" for nothing).
  const std::string& swept() const { return swept_; }
  // The file got its name: there is nothing left to remove.
  void named() noexcept {
    procsig::SetCrashUnlink(nullptr);
    spool_.clear();
  }
  void drop() noexcept {
    if (spool_.empty()) return;
    procsig::SetCrashUnlink(nullptr);
    ::unlink(spool_.c_str());
    spool_.clear();
  }

 private:
  std::string spool_;
  std::string headline_;
  std::string swept_;
};

FileTicket* ticketOf(const PrDocument& doc) { return dynamic_cast<FileTicket*>(doc.ticket.get()); }

fs::path fileFolder() {
  const std::string& f = PrGetSettings().fileFolder;
  return f.empty() ? fs::path(".") : fs::path(f);
}

// The folder as the messages name it: as set, with one slash after it.
std::string folderShown() {
  std::string f = fileFolder().string();
  if (f.empty() || f.back() != '/') f += '/';
  return Utf8ToCp1252(f);
}

// The layer's error code for a failed file operation.
DWORD fileError(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    default:
      return ERROR_OPEN_FAILED;
  }
}

bool fail(PrStatus* status, int err) {
  *status = PrFileStatus(err);
  return false;
}

// Writes the whole text; false with errno set when a write fails (a
// test's write budget, support/utfault.h, stands in for a full disk).
bool writeAll(int fd, const std::string& data) {
  size_t written = 0;
  while (written < data.size()) {
    auto chunk =
        static_cast<size_t>(UtFaultWriteRoom(static_cast<long long>(data.size() - written)));
    if (chunk == 0) {
      errno = ENOSPC;
      return false;
    }
    ssize_t n = ::write(fd, data.data() + written, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  return true;
}

// The process id in a temporary file's name ".zolma-PID-N.tmp"; 0 when the
// name is not one.
pid_t spoolOwner(const char* name) {
  const size_t head = sizeof kSpoolHead - 1, tail = sizeof kSpoolTail - 1;
  const size_t n = std::strlen(name);
  if (n <= head + tail || std::strncmp(name, kSpoolHead, head) != 0 ||
      std::strcmp(name + n - tail, kSpoolTail) != 0)
    return 0;
  char* end = nullptr;
  long pid = std::strtol(name + head, &end, 10);
  if (pid <= 0 || *end != '-' || !std::isdigit(static_cast<unsigned char>(end[1]))) return 0;
  return static_cast<pid_t>(pid);
}

bool alive(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// Removes the temporary files of runs no longer alive from the folder;
// the note that says so ("" when there were none).
std::string sweepDeadRuns(const fs::path& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return "";
  int removed = 0;
  std::string last;
  while (const dirent* e = ::readdir(dir)) {
    pid_t pid = spoolOwner(e->d_name);
    if (pid == 0 || alive(pid)) continue;
    if (::unlinkat(::dirfd(dir), e->d_name, 0) != 0) continue;
    ++removed;
    last = e->d_name;
  }
  ::closedir(dir);
  if (removed == 0) return "";
  if (removed == 1)
    return " - Rest eines abgebrochenen Drucks entfernt: " + folderShown() + Utf8ToCp1252(last);
  return " - " + std::to_string(removed) + " Reste abgebrochener Drucke entfernt";
}

// Creates a new temporary file in `folder`: its path, or "" with errno set.
std::string createSpool(const fs::path& folder) {
  static unsigned serial = 0;
  for (int tries = 0; tries < 100; ++tries) {
    std::string spool = (folder / (kSpoolHead + std::to_string(::getpid()) + "-" +
                                   std::to_string(++serial) + kSpoolTail))
                            .string();
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
    if (g_folderError) {
      errno = g_folderError;
      return "";
    }
#endif
    int fd = ::open(spool.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return spool;
    }
    if (errno != EEXIST) return "";
  }
  errno = EEXIST;
  return "";
}

std::string fileStem(const std::string& name) {
  std::string out;
  for (unsigned char c : name) {
    bool keep =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    if (keep)
      out += static_cast<char>(c);
    else if (!out.empty() && out.back() != '_')
      out += '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out.empty() ? "Druck" : out;
}

// Gives the temporary file the name `path` unless that exists: 0 when
// done, else the errno (EEXIST when the name is taken).
int claim(const std::string& spool, const fs::path& path) {
  if (::link(spool.c_str(), path.c_str()) == 0) {
    ::unlink(spool.c_str());
    return 0;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return errno;
  // A file system without hard links: rename after a look.
  std::error_code ec;
  if (fs::exists(path, ec)) return EEXIST;
  return ::rename(spool.c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace

PrStatus PrFileStatus(int err) {
  PrStatus st;
  st.code = fileError(err);
  st.path = folderShown();
  st.reason = PrErrorText(err);
  return st;
}

bool PrFileBegin(PrDocument& doc, const std::string& headline, PrStatus* status) {
  fs::path folder = fileFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::error_code statEc;
  if (!fs::is_directory(folder, statEc))
    return fail(status, fs::exists(folder, statEc) ? ENOTDIR : ec ? ec.value() : ENOENT);
  std::string swept = sweepDeadRuns(folder);
  std::string spool = createSpool(folder);
  if (spool.empty()) return fail(status, errno);
  try {
    doc.ticket = std::make_shared<FileTicket>(spool, headline, std::move(swept));
  } catch (...) {
    ::unlink(spool.c_str());  // no ticket holds it
    throw;
  }
  doc.kind = PrPrinterKind::kFile;
  return true;
}

bool PrFileHolds(const PrDocument& doc) { return ticketOf(doc) != nullptr; }

bool PrFileWrite(const PrDocument& doc, const std::string& pdf, PrStatus* status) {
  FileTicket* t = ticketOf(doc);
  if (!t || t->spool().empty()) return fail(status, ENOENT);
  int fd = ::open(t->spool().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return fail(status, errno);
  bool ok = writeAll(fd, pdf) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  return ok || fail(status, err);
}

// The note is made before the file gets its name, so that memory running
// out leaves no file either.
bool PrFileName(PrDocument& doc, PrStatus* status, std::string* note) {
  FileTicket* t = ticketOf(doc);
  if (!t || t->spool().empty()) return fail(status, ENOENT);
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = fileStem(doc.name) + "-" + stamp;
  fs::path folder = fileFolder();
  for (int i = 1; i < 1000; ++i) {
    fs::path path = folder / (i == 1 ? base + ".pdf" : base + "-" + std::to_string(i) + ".pdf");
    std::string printed = t->headline() + Utf8ToCp1252(path.string()) + t->swept();
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
    std::string written = path.string();
#endif
    int err = claim(t->spool(), path);
    if (err == EEXIST) continue;
    if (err != 0) {
      t->drop();
      return fail(status, err);
    }
    t->named();
#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
    g_lastFile = std::move(written);
#endif
    *note = std::move(printed);
    return true;
  }
  t->drop();
  return fail(status, EEXIST);
}

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
std::string PrLastFileWritten() { return g_lastFile; }
void PrTestSetFolderError(int err) { g_folderError = err; }
#endif

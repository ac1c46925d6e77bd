/*
** The tools' one way of writing a file, and what they leave behind when a
** signal ends them.
**
** Every file that zolmanet and netgen write goes through this module. A
** file is first written under a name of the run's own in its target
** folder, created exclusively (never through a link, never over an
** existing file), flushed to the disk and only then renamed into place; on
** any failure the temporary file goes again. So a reader sees the previous
** file or the new one whole, a link of the target's or the temporary
** name's never leads the bytes out of the folder, and two runs into one
** folder each leave a whole file of their own (the later rename wins).
**
** SIGINT, SIGTERM and SIGHUP: the names a run registers (temporary files,
** its working folder, output folders it made) are removed by the signal
** handler, which then ends the program as the signal would have (exit
** status 128 + its number). While a run puts its files in place it holds
** the signals (SignalsHeld), so they end it only once the folder is whole
** again. A signal that the program ignored when it started stays ignored.
*/
#ifndef ZOLMA_ZOLMANET_NETFILE_H
#define ZOLMA_ZOLMANET_NETFILE_H

#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zolmanet {

/* An open file descriptor (-1: none), closed when it goes. */
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd();
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  /* Closes it, throwing a std::system_error on a failure (a delayed write
  ** error). */
  void Close();

 private:
  int fd_;
};

/* Removes a name when SIGINT, SIGTERM or SIGHUP ends the program: a file
** (unlinked, a link itself, never its target) or a folder (removed when
** empty, after every file; the folders in the reverse order of their
** registration). Returns a handle for ForgetOnSignal, or -1 when the name
** is too long or too many are registered (then it is not removed). */
int RemoveOnSignal(const std::string& path, bool folder);

/* The name of this handle is no longer removed on a signal. -1 is ignored. */
void ForgetOnSignal(int handle);

/* Holds SIGINT, SIGTERM and SIGHUP while it lives: a signal that arrives
** meanwhile takes effect when it ends. */
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

/* Writes bytes to a new file at path: created exclusively (O_EXCL,
** O_NOFOLLOW), written whole, flushed (fsync) and closed. On a failure the
** file goes again and a std::system_error carries the system's reason. */
void WriteNewFile(const std::string& path, std::string_view bytes);

/* Flushes a folder's entries (after a rename) to the disk. */
void SyncFolder(const std::string& dir);

/* Holds an exclusive lock (flock) on a folder while it lives, so that two
** runs do not change one output folder at once. Waits for another run's
** lock; a folder that cannot be opened is not locked. */
class FolderLock {
 public:
  explicit FolderLock(const std::string& dir);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

/* The folders that an output folder needs made: the folder itself and each
** missing parent. Make() creates them (each removed on a signal), Undo()
** removes those made again when they are empty, Keep() keeps them. */
class OutputFolders {
 public:
  explicit OutputFolders(const std::string& dir);
  ~OutputFolders();
  OutputFolders(const OutputFolders&) = delete;
  OutputFolders& operator=(const OutputFolders&) = delete;

  /* Throws CompileError "DIR: cannot create the output folder: reason". */
  void Make();
  void Undo();
  void Keep();

 private:
  std::string dir_;
  std::vector<std::string> missing_;
  std::vector<int> handles_;
  size_t made_ = 0;
};

/* Writes a whole file into place through a temporary name of the run's own
** in its folder (created when missing): the one writer of the tools. The
** temporary name is ".NAME.PID-XXXXXX" (the run's process id and six
** random characters); a temporary file of that form whose process no
** longer lives was left by a killed run and goes first, said in one line
** "TOOL: removed the temporary file ... of an interrupted run (process
** PID)" on standard error. Throws CompileError "PATH: cannot be written:
** reason"; on a failure the folder is as it was. */
void PutFileInPlace(const std::string& path, std::string_view bytes, const char* tool);

}  // namespace zolmanet

#endif

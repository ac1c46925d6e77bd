// utdatenordner.h - the data folder that the program reads and the network
// compiler writes.
//
// The program reads its data files from one folder; the network compiler
// (tools/zolmanet, and netgen through it) puts a new data set there. A
// compiler run works in a working folder of its own inside the data folder,
// ".zolmanet-" and six characters. Its lock file "lock" holds the run's
// process id and is locked (flock, exclusive) while the run lives; the new
// files are written there as NAME.neu and keep that name as a second link
// once they stand in place; when every one is in place, the lock file is
// renamed "done". The run puts its files in place holding an exclusive lock
// (flock) on the data folder itself.
//
// This module keeps that arrangement in one place for both sides:
// - UtDatenordnerLesen: the program's shared lock on the folder while it
//   loads its tables, so that it never reads a set while a run places one;
// - UtLaufPruefen: what a working folder tells of the data set: its run
//   lives, its set is whole (the lock file says "done", or every new file
//   of the run stands in place: the last placement is the mark), or the
//   run was killed before that and the folder holds a set that may be
//   mixed or incomplete;
// - UtUnfertigerLauf: the first working folder of a killed run whose set is
//   not whole, for which the program refuses to start.
#ifndef ZOLMA_SUPPORT_UTDATENORDNER_H
#define ZOLMA_SUPPORT_UTDATENORDNER_H

#include <cstddef>
#include <string>

// The working folder's name: the prefix and six characters of its own.
inline constexpr char kUtArbeitsordnerAnfang[] = ".zolmanet-";
inline constexpr std::size_t kUtArbeitsordnerZeichen = 6;
// Its lock file while the run works, and once every new file is in place.
inline constexpr char kUtLaufSperre[] = "lock";
inline constexpr char kUtLaufFertig[] = "done";
// The ending of a new file's name in the working folder.
inline constexpr char kUtNeuEndung[] = ".neu";

// Whether two names lead to one file (the names themselves, not a link's
// target): how a new file standing in place is known by its NAME.neu.
bool UtSelbeDatei(const std::string& a, const std::string& b);

// Whether a name (without folder) is a working folder's.
bool UtIstArbeitsordner(const std::string& name);

enum class UtLauf {
  kKeiner,  // no working folder: it holds no lock file
  kLebt,    // its run lives (holds its lock)
  kGanz,    // its run is gone and its new set stands whole in the data folder
  kHalb,    // its run is gone before its new set stood whole
};

struct UtLaufBefund {
  UtLauf stand = UtLauf::kKeiner;
  std::string prozess;  // the process id the lock file holds, or ""
  int sperre = -1;      // with halten: the lock file, open and locked
};

// Looks at the working folder `arbeitsordner` (a path) of the data folder
// `ordner`. Without halten, the lock file is tested with a shared lock and
// closed again. With halten (the compiler, before it cleans up), the lock
// file of a run that is gone stays open and locked exclusively in sperre,
// for the caller to close.
UtLaufBefund UtLaufPruefen(const std::string& ordner, const std::string& arbeitsordner,
                           bool halten);

// The name of the first working folder in `ordner` whose run is gone before
// its set stood whole (UtLauf::kHalb), or "" when there is none.
std::string UtUnfertigerLauf(const std::string& ordner);

// A shared lock (flock) on a data folder while it lives: waits while a
// compiler run puts its files in place there. A folder that cannot be
// opened is not locked (its files cannot be read either; the loads say
// so).
class UtDatenordnerLesen {
 public:
  UtDatenordnerLesen() = default;
  ~UtDatenordnerLesen() { Freigeben(); }
  UtDatenordnerLesen(const UtDatenordnerLesen&) = delete;
  UtDatenordnerLesen& operator=(const UtDatenordnerLesen&) = delete;

  void Nehmen(const char* ordner);
  void Freigeben();

 private:
  int fd_ = -1;
};

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
// Test hook: when set, called once the shared lock was found taken by a
// run that places files, just before the wait for it.
extern void (*g_utDatenordnerWartet)();
#endif

#endif  // ZOLMA_SUPPORT_UTDATENORDNER_H

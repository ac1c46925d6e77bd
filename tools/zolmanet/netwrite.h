/*
** Writing a compiled network as data files.
**
** Every table of the catalogue that has a data file (common/dtacc/dm/
** dm_tabellen.def) goes through the data-file writer (tools/dmwriter) under
** the physical name the application registers for it. All files are first
** written into a working folder of this run's own inside the output folder
** (".zolmanet-" and six random characters, with a lock file "lock" that
** holds the run's process id and is locked with flock while the run
** lives), each created exclusively and flushed to the disk (netfile.h);
** only when every one of them was written whole do they replace the
** previous files, all or nothing: the previous files wait in the working
** folder until the last new one is in place and come back when any step
** fails. No other file of the output folder is touched, and an output
** folder the run made goes again when it fails.
**
** Signals: SIGINT, SIGTERM and SIGHUP while the files are written remove
** the working folder (the output folder stays as it was); while the files
** are put in place they wait until the new set is whole. Two runs put
** their files in place one after the other (a lock on the output folder).
**
** A run killed outright leaves its working folder. The next run into the
** output folder cleans up every working folder whose lock no live run
** holds: unless the killed run had put every new file in place (the last
** one's rename marks the set whole: each NAME.neu then stands in place;
** the lock file is renamed "done" right after), each previous file comes
** back where the folder lacks it or holds the killed run's new file (known
** by the second link NAME.neu that a placed file keeps in the working
** folder), a new file where none stood before goes, and the folder is
** removed; one line on standard error says so. The program zolma reads no
** folder that holds such a working folder (support/utdatenordner.h), and
** its shared lock on the folder keeps a run from placing files while it
** reads them.
*/
#ifndef ZOLMA_ZOLMANET_NETWRITE_H
#define ZOLMA_ZOLMANET_NETWRITE_H

#include <string>
#include <utility>
#include <vector>

#include "tools/dmwriter/dmwriter.h"
#include "tools/zolmanet/netcompile.h"

namespace zolmanet {

/* The data files of a compiled network, by physical name. */
std::vector<std::pair<std::string, dmw::DataFile>> BuildDataFiles(const CompiledNet& net);

/* Writes them into dir (created when missing); throws CompileError. The
** working folders of runs that were killed are cleaned up first, each said
** in one line "TOOL: removed the working folder ..." on standard error. */
void WriteDataFiles(const CompiledNet& net, const std::string& dir, const char* tool = "zolmanet");

#if defined(ZOLMA_TEST_HOOKS) && ZOLMA_TEST_HOOKS
/* Test hook: when set, writing the file of this physical name fails as if
** the disk were full. */
extern const char* g_failWriteOf;

/* Test hook: when set, renaming the new file of this physical name into
** place fails as if the file system refused it. */
extern const char* g_failRenameOf;

/* Test hook: when set, called before each file is written ("write") and
** before each new file is renamed into place ("rename", with the signals
** held), with the file's physical name, and once every new file is in
** place ("done", with the name ""); a test holds the run there. */
extern void (*g_atStep)(const char* step, const std::string& name);
#endif

}  // namespace zolmanet

#endif

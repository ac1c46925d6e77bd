/*
** The network compiler's command line, read by the tools' shared front end
** (tools/common/toolcli.h: --help, --version, --option=value, usage errors
** with exit code 2, other failures with exit code 1).
**
**   zolmanet [--check] [-o OUTPUT-FOLDER] DESCRIPTION-FOLDER
**
** Reads every ".net" file of the description folder, checks and compiles
** the network and writes the data files into the output folder (the
** current folder by default). --check compiles without writing. Errors go
** to the standard error stream as "zolmanet: file:line: text".
**
** Exit codes: 0 on success; 1 on a description error (a description
** without a 'netz' line or without a station included: it makes no data
** set), on a failure of the file system and when memory runs out; 2 on a
** usage error; 128 + N when signal N (SIGINT, SIGTERM, SIGHUP) ended it,
** the output folder as it was before or, when the signal came while the
** files were put in place, with the new data set whole.
**
** The program's main is only a call of CommandLine, so that the tests can
** run the whole command line in their own process.
*/
#ifndef ZOLMA_ZOLMANET_NETCLI_H
#define ZOLMA_ZOLMANET_NETCLI_H

namespace zolmanet {

/* Runs the command line; returns the exit code. Throws nothing. */
int CommandLine(int argc, char** argv);

}  // namespace zolmanet

#endif

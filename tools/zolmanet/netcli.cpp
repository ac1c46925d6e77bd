/*
** The network compiler's command line (see netcli.h).
*/
#include "tools/zolmanet/netcli.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/toolcli.h"
#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netparse.h"
#include "tools/zolmanet/nettext.h"
#include "tools/zolmanet/netwrite.h"

namespace zolmanet {

namespace {

/* A description that makes no data set: without a 'netz' line (an empty
** file included) or without a station. The folder's one file is named
** when it has only one. */
void RefuseIncomplete(const Network& net, const std::string& dir) {
  if (net.headerPos.line == 0) {
    std::vector<std::string> files = DescriptionFiles(dir);
    throw CompileError(
        (files.size() == 1 ? files[0] : dir) +
        ": the description has no 'netz' line (version info, creation time, first day)");
  }
  if (net.stations.empty()) {
    throw CompileError(At(net.headerPos, "the description has no station ('bahnhof' line)"));
  }
}

/* The description folder: the one operand. */
std::string DescriptionFolder(const toolcli::Args& args) {
  const std::vector<std::string>& ops = args.Operands();
  if (ops.empty()) throw toolcli::UsageError("the description folder is missing");
  if (ops.size() > 1)
    throw toolcli::UsageError("one description folder only, not also " + Quoted(ops[1]));
  return ops[0];
}

int Run(const toolcli::Args& args) {
  const std::string in = DescriptionFolder(args);
  const bool checkOnly = args.Has("--check");
  Network net = ParseFolder(in);
  RefuseIncomplete(net, in);
  CompiledNet c = Compile(net);
  /* The summary is made before the output folder changes: a run that
  ** fails after it changed would leave the new data set. */
  const std::string summary =
      "zolmanet: " + toolcli::Count(net.stations.size(), "station", "stations") + ", " +
      toolcli::Count(c.grenNodes.size(), "node station", "node stations") + ", " +
      toolcli::Count(c.sten.size(), "STEN record", "STEN records") + ", " +
      toolcli::Count(c.gren.size(), "GREN pair", "GREN pairs") + ", " +
      toolcli::Count(c.fehl.size(), "message", "messages") + (checkOnly ? " (checked only)" : "") +
      "\n";
  if (!checkOnly) WriteDataFiles(c, args.Text("-o", "."), "zolmanet");
  std::fputs(summary.c_str(), stdout);
  return 0;
}

}  // namespace

int CommandLine(int argc, char** argv) {
  static const toolcli::Option kOptions[] = {
      {"--check", nullptr, nullptr, nullptr},
      {"-o", nullptr, "the output folder", "OUTPUT-FOLDER"},
  };
  static const toolcli::Tool kTool = {"zolmanet", "DESCRIPTION-FOLDER", kOptions,
                                      std::size(kOptions), &Run};
  return toolcli::RunTool(kTool, argc, argv);
}

}  // namespace zolmanet

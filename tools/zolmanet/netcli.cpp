/*
** The tools' front end and the network compiler's command line (see
** netcli.h).
*/
#include "tools/zolmanet/netcli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netparse.h"
#include "tools/zolmanet/nettext.h"
#include "tools/zolmanet/netwrite.h"

namespace zolmanet {

namespace cli {

namespace {

const Option* Find(const Option* options, size_t count, const char* arg) {
  for (const Option* o = options; o != options + count; ++o) {
    if (std::strcmp(arg, o->name) == 0 || (o->alias && std::strcmp(arg, o->alias) == 0)) return o;
  }
  return nullptr;
}

/* A whole number in decimal that fits a long. */
bool Whole(const std::string& s, long* out) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || errno == ERANGE) return false;
  *out = v;
  return true;
}

/* The report of a failure at the top: one line, "TOOL: reason". */
void Report(const char* tool, const char* what) {
  try {
    std::fprintf(stderr, "%s: %s\n", tool, Showable(what).c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool);
  }
}

}  // namespace

Args::Args(const Option* options, size_t count, int argc, char** argv) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (optionsEnd || a[0] != '-' || a[1] == '\0') {
      operands_.emplace_back(a);
    } else if (std::strcmp(a, "--") == 0) {
      optionsEnd = true;
    } else if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      help_ = true;
      return;
    } else if (const Option* o = Find(options, count, a)) {
      if (!o->value) {
        values_[o->name] = "";
      } else if (i + 1 < argc) {
        if (!o->number && argv[i + 1][0] == '\0')
          throw UsageError(std::string(o->name) + " needs " + o->value + ", not an empty name");
        values_[o->name] = argv[++i];
      } else if (o->number) {
        missing_.insert(o->name);
      } else {
        throw UsageError(std::string(o->name) + " needs " + o->value);
      }
    } else {
      throw UsageError(std::string("unknown option ") + Shortened(a));
    }
  }
}

std::string Args::Text(const char* name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

long Args::Number(const char* name, long lo, long hi, long fallback,
                  const std::string& note) const {
  const std::string range = std::string(name) + " needs a whole number from " + std::to_string(lo) +
                            " to " + std::to_string(hi);
  if (missing_.count(name)) throw UsageError(range);
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  long v = 0;
  const bool whole = Whole(it->second, &v);
  if (whole && v >= lo && v <= hi) return v;
  throw UsageError(range + ", not " + Quoted(it->second) +
                   (whole && v > hi && !note.empty() ? ": " + note : std::string()));
}

int RunTool(const Tool& tool, int argc, char** argv) {
  try {
    try {
      const Args args(tool.options, tool.optionCount, argc, argv);
      if (args.Help()) {
        std::fputs(tool.usage, stdout);
        return 0;
      }
      return tool.run(args);
    } catch (const UsageError& e) {
      Report(tool.name, e.what());
      std::fputs(tool.usage, stderr);
      return 2;
    }
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool.name);
  } catch (const std::exception& e) {
    Report(tool.name, e.what());
  }
  return 1;
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace cli

namespace {

const char kUsage[] = "usage: zolmanet [--check] [-o OUTPUT-FOLDER] DESCRIPTION-FOLDER\n";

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
std::string DescriptionFolder(const cli::Args& args) {
  const std::vector<std::string>& ops = args.Operands();
  if (ops.empty()) throw cli::UsageError("the description folder is missing");
  if (ops.size() > 1)
    throw cli::UsageError("one description folder only, not also " + Quoted(ops[1]));
  return ops[0];
}

int Run(const cli::Args& args) {
  const std::string in = DescriptionFolder(args);
  const bool checkOnly = args.Has("--check");
  Network net = ParseFolder(in);
  RefuseIncomplete(net, in);
  CompiledNet c = Compile(net);
  /* The summary is made before the output folder changes: a run that
  ** fails after it changed would leave the new data set. */
  const std::string summary =
      "zolmanet: " + cli::Count(net.stations.size(), "station", "stations") + ", " +
      cli::Count(c.grenNodes.size(), "node station", "node stations") + ", " +
      cli::Count(c.sten.size(), "STEN record", "STEN records") + ", " +
      cli::Count(c.gren.size(), "GREN pair", "GREN pairs") + ", " +
      cli::Count(c.fehl.size(), "message", "messages") + (checkOnly ? " (checked only)" : "") +
      "\n";
  if (!checkOnly) WriteDataFiles(c, args.Text("-o", "."), "zolmanet");
  std::fputs(summary.c_str(), stdout);
  return 0;
}

}  // namespace

int CommandLine(int argc, char** argv) {
  static const cli::Option kOptions[] = {{"--check", nullptr, nullptr},
                                         {"-o", nullptr, "the output folder"}};
  static const cli::Tool kTool = {"zolmanet", kUsage, kOptions, std::size(kOptions), &Run};
  return cli::RunTool(kTool, argc, argv);
}

}  // namespace zolmanet

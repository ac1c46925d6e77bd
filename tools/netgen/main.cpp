/*
** netgen: writes the synthetic network.
**
**   netgen [--seed N] [--grid N] [--between N] [--meldungen FILE]
**          [--description] -o FOLDER
**
** Writes the data files (or, with --description, the description file
** "synth.net") into the output folder and says what it wrote on standard
** output. --meldungen adds the message texts of a description file, so the
** data set carries them too. The command line is read by the tools' shared
** front end (tools/common/toolcli.h): --help, --version, --option=value; a
** usage error, a number out of its range included, prints one line naming
** the option, the value and the range, then the usage line, on standard
** error and ends with exit code 2; any other failure ends it with exit
** code 1. A --between whose largest grid is below the default grid asks
** for --grid the same way. The data files are written as zolmanet writes
** them (all or nothing, through a working folder), the description through
** the tools' one file writer (netfile.h), which also removes what a killed
** run left of its temporary file.
*/
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "tools/common/toolcli.h"
#include "tools/netgen/netgen.h"
#include "tools/zolmanet/netcompile.h"
#include "tools/zolmanet/netfile.h"
#include "tools/zolmanet/netparse.h"
#include "tools/zolmanet/netprint.h"
#include "tools/zolmanet/netwrite.h"

namespace {

using toolcli::Count;

/* The smallest grid: one tariff area of 3 x 3 node stations. */
constexpr long kSmallestGrid = 3;
constexpr long kLargestSeed = 2147483647L;
constexpr long kLargestBetween = 50;

/* What the command line asks for. */
struct Request {
  netgen::Options options;
  std::string out, messages;
  bool description = false;
};

/* Why a grid above the largest does not fit the data files. */
std::string GridNote(long between) {
  return "with --between " + std::to_string(between) + " a larger grid holds more than " +
         std::to_string(netgen::kMaxStations) + " stations or " +
         std::to_string(netgen::kMaxNodeStations) + " node stations";
}

Request ReadRequest(const toolcli::Args& args) {
  using toolcli::UsageError;
  if (!args.Operands().empty())
    throw UsageError("unexpected argument " + zolmanet::Quoted(args.Operands()[0]));
  Request r;
  r.options.seed = static_cast<uint64_t>(args.Number("--seed", 0, kLargestSeed, 1));
  r.options.between =
      static_cast<int>(args.Number("--between", 0, kLargestBetween, r.options.between));
  /* The largest grid depends on --between; without --grid (0, which no
  ** grid is), the default grid has to fit it. */
  const long between = r.options.between;
  const int largest = netgen::LargestGrid(r.options.between);
  const long grid = args.Number("--grid", kSmallestGrid, largest, 0, GridNote(between));
  if (grid == 0 && r.options.grid > largest)
    throw UsageError("--between " + std::to_string(between) + " leaves room for a grid of " +
                     std::to_string(largest) + " at most, less than the default " +
                     std::to_string(r.options.grid) + ": give --grid from " +
                     std::to_string(kSmallestGrid) + " to " + std::to_string(largest));
  if (grid != 0) r.options.grid = static_cast<int>(grid);
  r.out = args.Text("-o", "");
  if (r.out.empty()) throw UsageError("the output folder (-o FOLDER) is missing");
  r.messages = args.Text("--meldungen", "");
  r.description = args.Has("--description");
  return r;
}

size_t NodeStations(const zolmanet::Network& net) {
  size_t n = 0;
  for (const zolmanet::Station& s : net.stations) n += s.kind == 'H' || s.kind == 'A';
  return n;
}

/* The summaries are made before the output folder changes. */
void WriteDescription(const zolmanet::Network& net, const std::string& out) {
  const std::string path = out + (out.back() == '/' ? "" : "/") + "synth.net";
  const std::string summary = "netgen: wrote " + path + ": " +
                              Count(net.stations.size(), "station", "stations") + ", " +
                              Count(NodeStations(net), "node station", "node stations") + ", " +
                              Count(net.areas.size(), "area", "areas") + "\n";
  zolmanet::PutFileInPlace(path, zolmanet::PrintDescription(net), "netgen");
  std::fputs(summary.c_str(), stdout);
}

void WriteData(const zolmanet::Network& net, const std::string& out) {
  const zolmanet::CompiledNet c = zolmanet::Compile(net);
  const std::string summary = "netgen: " + Count(net.stations.size(), "station", "stations") +
                              ", " + Count(c.grenNodes.size(), "node station", "node stations") +
                              ", " + Count(net.areas.size(), "area", "areas") + ", " +
                              Count(c.sten.size(), "STEN record", "STEN records") + ", " +
                              Count(c.gren.size(), "GREN pair", "GREN pairs") + "\n";
  zolmanet::WriteDataFiles(c, out, "netgen");
  std::fputs(summary.c_str(), stdout);
}

int Run(const toolcli::Args& args) {
  const Request r = ReadRequest(args);
  zolmanet::Network net = netgen::Generate(r.options);
  if (!r.messages.empty()) zolmanet::ParseFile(r.messages, &net);
  if (r.description)
    WriteDescription(net, r.out);
  else
    WriteData(net, r.out);
  return 0;
}

const toolcli::Option kOptions[] = {
    {"--seed", nullptr, "a whole number", "N", true},
    {"--grid", nullptr, "a whole number", "N", true},
    {"--between", nullptr, "a whole number", "N", true},
    {"--meldungen", nullptr, "a file", "FILE"},
    {"--description", nullptr, nullptr, nullptr},
    {"-o", nullptr, "the output folder", "FOLDER", false, true},
};

const toolcli::Tool kTool = {"netgen", "", kOptions, std::size(kOptions), &Run};

}  // namespace

int main(int argc, char** argv) { return toolcli::RunTool(kTool, argc, argv); }

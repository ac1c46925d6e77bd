/*
** The tools' front end, and the network compiler's command line.
**
** Both tools (zolmanet and netgen) read their command line the same way:
** options in any order before the operands, "--" ends the options (as GNU
** tools do), --help (or -h) prints the usage line on standard output and
** ends the run with exit code 0. A usage error (an unknown option, a value
** missing, a number out of its range) prints one line saying what is wrong
** (the option, the value and the range for a number) and then the usage
** line on standard error, exit code 2. Any other failure is reported once
** at the top as "TOOL: reason" on standard error, exit code 1 (memory
** running out as "TOOL: out of memory").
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

#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolmanet {

/* Runs the command line; returns the exit code. Throws nothing. */
int CommandLine(int argc, char** argv);

namespace cli {

/* A usage error: what is wrong. The front end adds the usage line. */
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

/* An option of a tool: its name, another name or null, and for an option
** with a value what that value is ("the output folder"; null for a flag).
** A number's value is read by Args::Number. */
struct Option {
  const char* name;
  const char* alias;
  const char* value;
  bool number = false;
};

/* A command line read against a tool's options (the last of an option
** given twice counts). */
class Args {
 public:
  /* Throws UsageError for an unknown option or a missing or empty value. */
  Args(const Option* options, size_t count, int argc, char** argv);

  bool Help() const { return help_; }
  bool Has(const char* name) const { return values_.count(name) != 0; }
  /* The option's value; fallback when it was not given. */
  std::string Text(const char* name, const std::string& fallback) const;
  /* The option's whole number from lo to hi; fallback when it was not
  ** given. Throws UsageError "NAME needs a whole number from LO to HI, not
  ** 'VALUE'", with ": " and note after it when the number is above hi. */
  long Number(const char* name, long lo, long hi, long fallback,
              const std::string& note = "") const;
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> missing_;  // numbers given without their value
  std::vector<std::string> operands_;
  bool help_ = false;
};

/* A tool: its name for messages, its usage line, its options (besides
** --help and -h) and what it does with them (returns the exit code). */
struct Tool {
  const char* name;
  const char* usage;
  const Option* options;
  size_t optionCount;
  int (*run)(const Args& args);
};

/* Reads the command line and runs the tool, reporting usage errors and
** failures as the file comment says; returns the exit code. Throws
** nothing. */
int RunTool(const Tool& tool, int argc, char** argv);

/* "1 area", "2 areas": a count with its noun. */
std::string Count(size_t n, const char* one, const char* many);

}  // namespace cli

}  // namespace zolmanet

#endif

/*
** The tools' shared command line: how zolmanet and netgen read their
** arguments and report usage errors and failures.
**
** Options come in any order before the operands; "--" ends the options (as
** GNU tools do). An option with a value takes it as the next argument or,
** for a long option, after "=" in the same one ("--grid=5", "-o out" and
** "--grid 5" alike). --help (or -h) prints the usage line on standard
** output and --version the program's name and the package's version
** ("zolmanet (zolma) 1.0.0"); both end the run with exit code 0. The usage
** line is made from the tool's option table. A usage error (an unknown
** option, a value missing, a number out of its range) prints one line
** saying what is wrong (the option, the value and the range for a number)
** and then the usage line on standard error, exit code 2. Any other failure
** is reported once at the top as "TOOL: reason" on standard error, exit
** code 1 (memory running out as "TOOL: out of memory").
*/
#ifndef ZOLMA_TOOLS_COMMON_TOOLCLI_H
#define ZOLMA_TOOLS_COMMON_TOOLCLI_H

#include <cstddef>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace toolcli {

/* A usage error: what is wrong. The front end adds the usage line. */
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

/* An option of a tool: its name, another name or null; for an option with
** a value, what that value is in a message ("the output folder") and in the
** usage line ("FOLDER"); null for a flag. A number's value is read by
** Args::Number. An option marked required stands without brackets in the
** usage line (the tool itself checks that it was given). */
struct Option {
  const char* name;
  const char* alias;
  const char* value;
  const char* placeholder;
  bool number = false;
  bool required = false;
};

/* A command line read against a tool's options (the last of an option
** given twice counts). */
class Args {
 public:
  /* Throws UsageError for an unknown option, a missing or empty value, or
  ** a value given to a flag. */
  Args(const Option* options, size_t count, int argc, char** argv);

  bool Help() const { return help_; }
  bool Version() const { return version_; }
  bool Has(const char* name) const { return values_.count(name) != 0; }
  /* The option's value; fallback when it was not given. */
  std::string Text(const char* name, const std::string& fallback) const;
  /* The option's whole number (decimal digits, a minus sign before them at
  ** most) from lo to hi; fallback when it was not given. Throws UsageError
  ** "NAME needs a whole number from LO to HI, not 'VALUE'", with ": " and
  ** note after it when the number is above hi. */
  long Number(const char* name, long lo, long hi, long fallback,
              const std::string& note = "") const;
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  void Take(const Option& o, const char* value);
  // An option of the table given at argv[*i], its value inline ("--name=
  // value", else null) or the next argument (then *i moves past it).
  void Given(const Option& o, const char* inlineValue, int argc, char** argv, int* i);

  std::map<std::string, std::string> values_;
  std::set<std::string> missing_;  // numbers given without their value
  std::vector<std::string> operands_;
  bool help_ = false;
  bool version_ = false;
};

/* A tool: its name for messages, the operands of its usage line ("" for
** none), its options (besides --help, -h and --version) and what it does
** with them (returns the exit code). */
struct Tool {
  const char* name;
  const char* operands;
  const Option* options;
  size_t optionCount;
  int (*run)(const Args& args);
};

/* The usage line, from the option table: "usage: NAME [--flag] [--opt
** VALUE] -o FOLDER OPERANDS\n". */
std::string Usage(const Tool& tool);

/* Reads the command line and runs the tool, reporting usage errors and
** failures as the file comment says; returns the exit code. Throws
** nothing. */
int RunTool(const Tool& tool, int argc, char** argv);

/* "1 area", "2 areas": a count with its noun. */
std::string Count(size_t n, const char* one, const char* many);

}  // namespace toolcli

#endif

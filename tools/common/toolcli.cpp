/*
** The tools' shared command line (see toolcli.h).
*/
#include "tools/common/toolcli.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "tools/zolmanet/nettext.h"

namespace toolcli {

namespace {

// Linear scan that returns the first option whose name or alias equals the whole argument, else
// null; a "--name=value" argument must be split before the lookup.
const Option* Find(const Option* options, size_t count, const std::string& arg) {
  for (const Option* o = options; o != options + count; ++o) {
    if (arg == o->name || (o->alias && arg == o->alias)) return o;
  }
  return nullptr;
}

/* A whole number in decimal that fits a long: digits, a minus sign before
** them at most (no plus sign, no blanks, which strtol would pass). */
bool Whole(const std::string& s, long* out) {
  // digits is where the digits start: 1 skips a leading minus sign. "" and "-" alone fail the size
  // test.
  const size_t digits = s.compare(0, 1, "-") == 0 ? 1 : 0;
  if (s.size() == digits || s.find_first_not_of("0123456789", digits) != std::string::npos)
    return false;
  // strtol only sets errno on failure, so it is cleared first. A digit string too long for a long
  // gives ERANGE and is rejected.
  errno = 0;
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return false;
  *out = v;
  return true;
}

/* The report of a failure at the top: one line, "TOOL: reason". */
void Report(const char* tool, const char* what) {
  // Showable may allocate; if it runs out of memory, a fixed message still reaches the user.
  try {
    std::fprintf(stderr, "%s: %s\n", tool, zolmanet::Showable(what).c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", tool);
  }
}

}  // namespace

Args::Args(const Option* options, size_t count, int argc, char** argv) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // A lone "-" is an operand, and after "--" every argument is one, even "-x".
    if (optionsEnd || a[0] != '-' || a[1] == '\0') {
      operands_.emplace_back(a);
      continue;
    }
    std::string name = a;
    const char* inline_value = nullptr;  // "--name=value"
    // Only long options split at '='. For "--grid=5", inline_value points at "5" inside argv and
    // name becomes "--grid"; "-o=x" stays whole and is looked up as it stands.
    if (name.compare(0, 2, "--") == 0 && name.find('=') != std::string::npos) {
      inline_value = a + name.find('=') + 1;
      name.resize(name.find('='));
    }
    if (name == "--" && !inline_value) {
      optionsEnd = true;
    } else if (!inline_value && (name == "--help" || name == "-h")) {
      // The scan stops here, so options after --help are never checked, but an unknown one before
      // it has already thrown.
      help_ = true;
      return;
    } else if (!inline_value && name == "--version") {
      version_ = true;
      return;
    } else if (const Option* o = Find(options, count, name)) {
      Given(*o, inline_value, argc, argv, &i);
    } else {
      throw UsageError("unknown option " + zolmanet::Shortened(a));
    }
  }
}

// A flag is stored with an empty value so Has finds it. A number option given as the last argument
// goes to missing_, so Number reports its range, while a text option throws at once. The next
// argument is taken as the value even if it starts with '-'.
void Args::Given(const Option& o, const char* inlineValue, int argc, char** argv, int* i) {
  if (inlineValue && !o.value)
    throw UsageError(std::string(o.name) + " takes no value, not " + zolmanet::Quoted(inlineValue));
  if (!o.value) {
    values_[o.name] = "";
  } else if (inlineValue) {
    Take(o, inlineValue);
  } else if (*i + 1 < argc) {
    Take(o, argv[++*i]);
  } else if (o.number) {
    missing_.insert(o.name);
  } else {
    throw UsageError(std::string(o.name) + " needs " + o.value);
  }
}

// An empty value is refused only for text options; an empty number fails later in Whole. Erasing
// from missing_ lets the last occurrence decide.
void Args::Take(const Option& o, const char* value) {
  if (!o.number && value[0] == '\0')
    throw UsageError(std::string(o.name) + " needs " + o.value + ", not an empty name");
  values_[o.name] = value;
  missing_.erase(o.name);
}

std::string Args::Text(const char* name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

long Args::Number(const char* name, long lo, long hi, long fallback,
                  const std::string& note) const {
  const std::string range = std::string(name) + " needs a whole number from " + std::to_string(lo) +
                            " to " + std::to_string(hi);
  // missing_ is checked before values_, so "--grid=5 --grid" still fails.
  if (missing_.count(name)) throw UsageError(range);
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  long v = 0;
  const bool whole = Whole(it->second, &v);
  if (whole && v >= lo && v <= hi) return v;
  // The note is added only for a parsed number above hi: with lo 1, hi 9 and "12" it is added, but
  // not for "-3" or "x".
  throw UsageError(range + ", not " + zolmanet::Quoted(it->second) +
                   (whole && v > hi && !note.empty() ? ": " + note : std::string()));
}

std::string Usage(const Tool& tool) {
  std::string line = std::string("usage: ") + tool.name;
  for (const Option* o = tool.options; o != tool.options + tool.optionCount; ++o) {
    std::string item = o->name;
    if (o->value) item += std::string(" ") + o->placeholder;
    line += o->required ? " " + item : " [" + item + "]";
  }
  // A Tool with "" as operands adds nothing after the options.
  if (tool.operands[0] != '\0') line += std::string(" ") + tool.operands;
  return line + "\n";
}

int RunTool(const Tool& tool, int argc, char** argv) {
  try {
    // The inner try gives usage errors exit code 2 with the usage line. The outer one catches
    // everything else, including what tool.run throws or the inner handler throws, and gives exit
    // code 1.
    try {
      const Args args(tool.options, tool.optionCount, argc, argv);
      if (args.Help()) {
        std::fputs(Usage(tool).c_str(), stdout);
        return 0;
      }
      if (args.Version()) {
        std::printf("%s (%s) %s\n", tool.name, ZOLMA_PACKAGE, ZOLMA_VERSION);
        return 0;
      }
      return tool.run(args);
    } catch (const UsageError& e) {
      Report(tool.name, e.what());
      std::fputs(Usage(tool).c_str(), stderr);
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
  // Only 1 takes the singular: 0 gives "0 areas".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace toolcli

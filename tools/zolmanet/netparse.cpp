/*
** Parser of the network description (see netparse.h for the grammar).
**
** Each line is cut into tokens: bare words, quoted texts ("..." with \" and
** \\ as escapes) and key=value pairs whose value may be quoted. The
** directive word decides how the tokens are read. A "strecke" opens a block
** of rows that runs to its "ende".
*/
#include "tools/zolmanet/netparse.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/zolmanet/nettext.h"

namespace zolmanet {

std::string At(const Pos& pos, const std::string& text) {
  if (pos.file.empty()) return text;
  return pos.file + ":" + std::to_string(pos.line) + ": " + text;
}

namespace {

// A key=value token carries its key; a bare word or a quoted text has an empty key. Callers use
// quoted to tell names from numbers, since Number refuses any quoted token.
struct Token {
  std::string key;   /* empty for a plain token */
  std::string value; /* the text, quotes removed */
  bool quoted = false;
};

// Throws, so every check written after a Fail call may take the tested condition as passed.
[[noreturn]] void Fail(const Pos& pos, const std::string& text) {
  throw CompileError(At(pos, text));
}

// '\r' counts as blank, so lines with CRLF endings leave no stray character on their last token.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/* Reads the quoted text whose opening quote stands at line[*i] into raw,
** with its escapes resolved; *i ends after the closing quote. */
void ReadQuoted(const std::string& line, size_t* i, std::string* raw, const Pos& pos) {
  const size_t n = line.size();
  // Starts one past the opening quote; a line ends at '\n' before tokenizing, so a quoted text
  // never spans lines.
  for (++*i; *i < n; ++*i) {
    const char q = line[*i];
    if (q == '"') {
      ++*i;
      return;
    }
    if (q == '\\') {
      if (*i + 1 >= n || (line[*i + 1] != '"' && line[*i + 1] != '\\')) {
        Fail(pos, "unknown escape in a quoted text (only \\\" and \\\\)");
      }
      ++*i;
    }
    raw->push_back(line[*i]);
  }
  Fail(pos, "quoted text is not closed");
}

/* Reads the token that starts at line[*i] (no blank, no '#'): its key up
** to the first '=' outside quotes, and its value, of which one part may
** be quoted; *i ends at the blank or comment after it. */
Token ReadToken(const std::string& line, size_t* i, const Pos& pos) {
  Token t;
  std::string raw;
  bool seenEq = false;
  while (*i < line.size() && !IsBlank(line[*i]) && line[*i] != '#') {
    const char c = line[*i];
    // Only the first '=' before any quote splits off the key: a=b=c gives key a and value b=c, and
    // an '=' after a quote stays in the value.
    if (c == '=' && !seenEq && !t.quoted) {
      // A leading '=' such as =5 has no key and is refused.
      if (raw.empty()) Fail(pos, "'=' without a key");
      t.key = std::move(raw);
      raw.clear();
      seenEq = true;
      ++*i;
    } else if (c == '"') {
      // Refuses a token such as "a""b"; a quoted part between bare characters is allowed, so
      // x="ab"cd gives key x and the quoted value abcd.
      if (t.quoted) Fail(pos, "a token holds two quoted texts");
      t.quoted = true;
      ReadQuoted(line, i, &raw, pos);
    } else {
      raw.push_back(c);
      ++*i;
    }
  }
  // k= alone is refused, but k="" is accepted with an empty, quoted value.
  if (seenEq && raw.empty() && !t.quoted) Fail(pos, "key '" + t.key + "' has no value");
  t.value = std::move(raw);
  return t;
}

/* The tokens of a line, up to a '#' outside a quoted text. */
std::vector<Token> Tokenize(const std::string& line, const Pos& pos) {
  // A '#' that starts a token or directly follows one ends the line; a '#' inside quotes is
  // consumed by ReadQuoted and stays text.
  std::vector<Token> out;
  size_t i = 0;
  while (i < line.size() && line[i] != '#') {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    out.push_back(ReadToken(line, &i, pos));
  }
  return out;
}

// At most 18 digits keeps every accepted value below the int64 limit, so stoll cannot overflow.
// Leading zeros pass: 007 reads as 7.
bool IsNumber(const std::string& s) {
  return !s.empty() && s.size() <= 18 &&
         std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Both bounds are inclusive; a quoted number such as "12" is refused even though its text is
// digits.
int64_t Number(const Token& t, const Pos& pos, const char* what, int64_t lo, int64_t hi) {
  if (t.quoted || !IsNumber(t.value))
    Fail(pos, std::string(what) + " " + Quoted(t.value) + " is no number");
  int64_t v = std::stoll(t.value);
  if (v < lo || v > hi) {
    Fail(pos, std::string(what) + " " + t.value + " lies outside " + std::to_string(lo) + " .. " +
                  std::to_string(hi));
  }
  return v;
}

uint32_t StationNumber(const Token& t, const Pos& pos) {
  return static_cast<uint32_t>(Number(t, pos, "station number", 1, 99999));
}

uint16_t Day(const Token& t, const Pos& pos) {
  std::string err;
  auto d = ParseDay(t.value, &err);
  if (!d) Fail(pos, err);
  return *d;
}

// Exactly one character from allowed, case kept: art=b is refused against "BHAN".
char Letter(const Token& t, const Pos& pos, const char* allowed) {
  if (t.value.size() != 1 || std::string(allowed).find(t.value[0]) == std::string::npos) {
    Fail(pos, "key " + Quoted(t.key) + " takes one of the letters " + allowed + ", not " +
                  Quoted(t.value));
  }
  return t.value[0];
}

// The argument at position i must exist and carry no key; whether it must be quoted is left to the
// caller.
const Token& Plain(const std::vector<Token>& toks, size_t i, const Pos& pos, const char* what) {
  if (i >= toks.size() || !toks[i].key.empty()) Fail(pos, std::string("missing ") + what);
  return toks[i];
}

// Always yields at least one part: "" gives one empty part and "1,,2" three with an empty middle,
// which StationNumber later refuses.
std::vector<std::string> SplitComma(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ',') {
      out.push_back(cur);
      cur.clear();
    } else
      cur.push_back(c);
  }
  out.push_back(cur);
  return out;
}

/* The version info goes into the file-information block of every data
** file, where a NUL would end it early. It is held to the characters of the
** other texts (no control characters, the DOS code page) and to a length
** that keeps the nine file headers small. */
constexpr size_t kMaxVersionInfo = 80;

std::string VersionInfo(const Token& t, const Pos& pos) {
  std::string err;
  if (!ToDos(t.value, &err)) Fail(pos, "versionsinfo: " + err);
  size_t len = Utf8Length(t.value);
  if (len > kMaxVersionInfo) {
    Fail(pos, "versionsinfo is " + std::to_string(len) + " characters long; at most " +
                  std::to_string(kMaxVersionInfo) + " fit");
  }
  return t.value;
}

// One parser per file: Line takes each line in order, then Finish. The Network it fills is shared,
// so records from several files accumulate in it.
class Parser {
 public:
  Parser(const std::string& file, Network* net) : net_(net) { pos_.file = file; }

  void Line(const std::string& line) {
    // Counted before tokenizing, so blank and comment-only lines count too and every error names
    // the right line.
    ++pos_.line;
    std::vector<Token> toks = Tokenize(line, pos_);
    if (toks.empty()) return;
    const Token& head = toks[0];
    if (!head.key.empty() || head.quoted) Fail(pos_, "a line begins with a directive word");
    // Inside a strecke block every line goes to LineRow, directive words included, so a block
    // without ende is caught there.
    if (inLine_) {
      LineRow(toks);
      return;
    }
    const std::string& w = head.value;
    if (w == "netz")
      Netz(toks);
    else if (w == "bahnhof")
      Bahnhof(toks);
    else if (w == "gebiet")
      Gebiet(toks);
    else if (w == "strecke")
      Strecke(toks);
    else if (w == "wegetext")
      Wegetext(toks);
    else if (w == "relation")
      RelationLine(toks);
    else if (w == "meldung")
      Meldung(toks);
    else if (w == "ende")
      Fail(pos_, "'ende' without 'strecke'");
    else
      Fail(pos_, "unknown directive " + Quoted(w));
  }

  // A block still open at the end of the file is reported at its strecke line; a fresh parser per
  // file keeps a block from spanning files.
  void Finish() {
    if (inLine_)
      Fail(net_->lines.back().pos, "line '" + net_->lines.back().name + "' has no 'ende'");
  }

 private:
  void Netz(const std::vector<Token>& toks) {
    // headerPos.line stays 0 until a netz line is read; the Network is shared, so a second netz in
    // another file is caught too.
    if (net_->headerPos.line != 0) {
      Fail(pos_, "'netz' is given twice (first at " + net_->headerPos.file + ":" +
                     std::to_string(net_->headerPos.line) + ")");
    }
    // A key given twice on one line is not refused: the later value overwrites the earlier.
    for (size_t i = 1; i < toks.size(); ++i) {
      const Token& t = toks[i];
      std::string err;
      if (t.key == "versionsinfo")
        net_->versionInfo = VersionInfo(t, pos_);
      else if (t.key == "erstellt") {
        auto v = ParseTime(t.value, &err);
        if (!v) Fail(pos_, err);
        net_->created = *v;
      } else if (t.key == "gueltig_ab")
        net_->firstDay = Day(t, pos_);
      else if (t.key == "wegetexte_ableiten") {
        // Only the exact lowercase words are accepted.
        if (t.value != "ja" && t.value != "nein") Fail(pos_, "wegetexte_ableiten takes ja or nein");
        net_->deriveRouteTexts = t.value == "ja";
      } else
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'netz'");
    }
    net_->headerPos = pos_;
  }

  void Bahnhof(const std::vector<Token>& toks) {
    Station s;
    s.pos = pos_;
    // Number and quoted name are positional; the keyed fields may follow in any order, and absent
    // ones keep the values Station starts with.
    s.number = StationNumber(Plain(toks, 1, pos_, "station number"), pos_);
    const Token& name = Plain(toks, 2, pos_, "station name");
    if (!name.quoted) Fail(pos_, "the station name is written in quotes");
    s.name = name.value;
    for (size_t i = 3; i < toks.size(); ++i) {
      const Token& t = toks[i];
      // name2 and kuerzel are taken as written, quoted or not, with no check here.
      if (t.key == "name2")
        s.name2 = t.value;
      else if (t.key == "kuerzel")
        s.code = t.value;
      else if (t.key == "art")
        s.kind = Letter(t, pos_, "BHAN");
      else if (t.key == "gebiet")
        s.area = static_cast<uint16_t>(Number(t, pos_, "area", 1, 65535));
      else if (t.key == "liste")
        s.listFlag = Letter(t, pos_, "JN");
      else if (t.key == "merkmal8")
        s.flag8 = Letter(t, pos_, "JN");
      else if (t.key == "merkmal9")
        s.flag9 = Letter(t, pos_, "JN");
      else if (t.key == "kmteil")
        s.kmPart = Letter(t, pos_, "AB");
      else if (t.key == "ab")
        s.validFrom = Day(t, pos_);
      else if (t.key == "entfaellt")
        s.withdrawn = Day(t, pos_);
      else if (t.key == "alias")
        s.aliases.push_back(t.value);
      else
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'bahnhof'");
    }
    net_->stations.push_back(std::move(s));
  }

  void Gebiet(const std::vector<Token>& toks) {
    Area a;
    a.pos = pos_;
    a.number =
        static_cast<uint16_t>(Number(Plain(toks, 1, pos_, "area number"), pos_, "area", 1, 65535));
    const Token& name = Plain(toks, 2, pos_, "area name");
    if (!name.quoted) Fail(pos_, "the area name is written in quotes");
    a.name = name.value;
    bool haveNodes = false;
    for (size_t i = 3; i < toks.size(); ++i) {
      const Token& t = toks[i];
      // Only knoten keys may follow; several are allowed and their lists append, so knoten=1,2
      // knoten=3 gives 1, 2, 3.
      if (t.key != "knoten")
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'gebiet'");
      haveNodes = true;
      for (const std::string& part : SplitComma(t.value)) {
        // Each part is wrapped in a bare token so StationNumber applies its checks, which refuse
        // empty parts such as the one in "1,,2".
        Token nt;
        nt.value = part;
        a.nodes.push_back(StationNumber(nt, pos_));
      }
    }
    // Requires at least one knoten key; a given list can never be empty, because SplitComma yields
    // at least one part and an empty part is refused.
    if (!haveNodes)
      Fail(pos_, "area " + std::to_string(a.number) + " names no node stations (knoten=...)");
    net_->areas.push_back(std::move(a));
  }

  void Strecke(const std::vector<Token>& toks) {
    // Written as struct Line because the member function Line hides the type name inside Parser.
    struct Line line;
    line.pos = pos_;
    const Token& name = Plain(toks, 1, pos_, "line name");
    if (!name.quoted) Fail(pos_, "the line name is written in quotes");
    line.name = name.value;
    for (size_t i = 2; i < toks.size(); ++i) {
      const Token& t = toks[i];
      if (t.key == "teil")
        line.part = static_cast<int>(Number(t, pos_, "km part", 1, 2));
      else
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'strecke'");
    }
    net_->lines.push_back(std::move(line));
    // From here every line up to ende goes to LineRow.
    inLine_ = true;
  }

  void LineRow(const std::vector<Token>& toks) {
    // lines.back() is the block Strecke opened, since only Strecke sets inLine_.
    struct Line& line = net_->lines.back();
    const Token& head = toks[0];
    if (head.value == "ende") {
      if (toks.size() > 1) Fail(pos_, "'ende' takes nothing after it");
      inLine_ = false;
      return;
    }
    // A kilometre change: a date, two stations and 1 to 65535 km. Whether the stations are
    // neighbours on this line is checked later, where the lines are collected.
    if (head.value == "km_ab") {
      KmChange c;
      c.pos = pos_;
      c.from = Day(Plain(toks, 1, pos_, "date"), pos_);
      c.a = StationNumber(Plain(toks, 2, pos_, "station number"), pos_);
      c.b = StationNumber(Plain(toks, 3, pos_, "station number"), pos_);
      c.km = Number(Plain(toks, 4, pos_, "kilometres"), pos_, "kilometres", 1, 65535);
      if (toks.size() > 5) Fail(pos_, "'km_ab' takes a date, two stations and the kilometres");
      line.changes.push_back(c);
      return;
    }
    // A directive word inside an open block means the block lacks its ende; it is reported at the
    // strecke line, not as a bad row.
    static const char* const kDirectives[] = {"netz",     "bahnhof",  "gebiet", "strecke",
                                              "wegetext", "relation", "meldung"};
    for (const char* d : kDirectives) {
      if (head.value == d) Fail(line.pos, "line " + Quoted(line.name) + " has no 'ende'");
    }
    // IsNumber is tested first so a non-numeric first word gets a message about rows rather than
    // Number's generic one.
    if (!IsNumber(head.value)) {
      Fail(pos_, "a line row begins with the kilometre position, not " + Quoted(head.value));
    }
    Stop s;
    s.pos = pos_;
    s.km = Number(head, pos_, "kilometre position", 0, 9999);
    s.station = StationNumber(Plain(toks, 1, pos_, "station number"), pos_);
    // An optional third token, the station's name in quotes, is kept for a later check against
    // that station.
    if (toks.size() > 2) {
      if (!toks[2].key.empty() || !toks[2].quoted)
        Fail(pos_, "a line row ends with the station's name in quotes");
      s.nameCheck = toks[2].value;
    }
    if (toks.size() > 3) Fail(pos_, "too much in a line row");
    line.stops.push_back(std::move(s));
  }

  void Wegetext(const std::vector<Token>& toks) {
    RouteText r;
    r.pos = pos_;
    r.from = StationNumber(Plain(toks, 1, pos_, "station number"), pos_);
    r.to = StationNumber(Plain(toks, 2, pos_, "station number"), pos_);
    const Token& text = Plain(toks, 3, pos_, "route description");
    if (!text.quoted) Fail(pos_, "the route description is written in quotes");
    r.text = text.value;
    for (size_t i = 4; i < toks.size(); ++i) {
      const Token& t = toks[i];
      if (t.key == "nummer")
        r.number = static_cast<uint32_t>(Number(t, pos_, "route-text number", 1, 2147483647));
      else if (t.key == "ab")
        r.validFrom = Day(t, pos_);
      else
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'wegetext'");
    }
    net_->routeTexts.push_back(std::move(r));
  }

  void RelationLine(const std::vector<Token>& toks) {
    Relation r;
    r.pos = pos_;
    // Number's bounds keep the key within uint16 and the relation number within uint32, so neither
    // cast can wrap.
    r.key = static_cast<uint16_t>(
        Number(Plain(toks, 1, pos_, "relation key"), pos_, "relation key", 0, 65535));
    r.number = static_cast<uint32_t>(
        Number(Plain(toks, 2, pos_, "relation number"), pos_, "relation number", 1, 4294967295LL));
    size_t i = 3;
    int nst = 0;
    // Bare tokens after the number are the stations; the first keyed token ends the list, so a
    // bare token after it is refused below as an unknown key.
    while (i < toks.size() && toks[i].key.empty()) {
      // Fails before a fifth station would be written.
      if (nst == 4) Fail(pos_, "a relation has at most four stations");
      r.stations[nst++] = StationNumber(toks[i], pos_);
      ++i;
    }
    if (nst < 2) Fail(pos_, "a relation names at least two stations");
    bool haveKm = false;
    for (; i < toks.size(); ++i) {
      const Token& t = toks[i];
      if (t.key == "km") {
        r.km = static_cast<uint16_t>(Number(t, pos_, "kilometres", 0, 65535));
        haveKm = true;
      } else if (t.key == "ab")
        r.validFrom = Day(t, pos_);
      else if (t.key == "bis")
        r.validTo = Day(t, pos_);
      else if (t.key == "punkte") {
        // Each part of punkte=12:O,13:M is a station, one colon and exactly one letter; colon + 2
        // == size refuses 12:OM and 12:. The kind token carries the key so Letter's message names
        // punkte.
        for (const std::string& part : SplitComma(t.value)) {
          size_t colon = part.find(':');
          if (colon == std::string::npos || colon + 2 != part.size()) {
            Fail(pos_, "relation point " + Quoted(part) + " is written STATION:KIND");
          }
          Token st;
          st.value = part.substr(0, colon);
          Token kind;
          kind.key = "punkte";
          kind.value = part.substr(colon + 1);
          RelationPoint p;
          p.station = StationNumber(st, pos_);
          p.kind = Letter(kind, pos_, "OMU");
          r.points.push_back(p);
        }
      } else
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'relation'");
    }
    // km is required, though km=0 is allowed.
    if (!haveKm) Fail(pos_, "a relation needs km=...");
    net_->relations.push_back(std::move(r));
  }

  void Meldung(const std::vector<Token>& toks) {
    Message m;
    m.pos = pos_;
    const Token& var = Plain(toks, 1, pos_, "variant letter");
    // The variant is compared against the ASCII range A to Z.
    if (var.value.size() != 1 || var.value[0] < 'A' || var.value[0] > 'Z') {
      Fail(pos_, "the variant is one capital letter, not " + Quoted(var.value));
    }
    m.variant = var.value[0];
    const Token& id = Plain(toks, 2, pos_, "subsystem id");
    if (id.value.size() != 2 || !std::isupper(static_cast<unsigned char>(id.value[0])) ||
        !std::isupper(static_cast<unsigned char>(id.value[1]))) {
      Fail(pos_, "the subsystem id is two capital letters, not " + Quoted(id.value));
    }
    m.ssid[0] = id.value[0];
    m.ssid[1] = id.value[1];
    m.number = static_cast<uint16_t>(
        Number(Plain(toks, 3, pos_, "message number"), pos_, "message number", 0, 65535));
    const Token& text = Plain(toks, 4, pos_, "message text");
    if (!text.quoted) Fail(pos_, "the message text is written in quotes");
    m.text = text.value;
    for (size_t i = 5; i < toks.size(); ++i) {
      const Token& t = toks[i];
      if (t.key == "ab")
        m.validFrom = Day(t, pos_);
      else
        Fail(pos_, "unknown key '" + (t.key.empty() ? t.value : t.key) + "' for 'meldung'");
    }
    net_->messages.push_back(std::move(m));
  }

  // Not owned: the Network outlives the parser and is shared by every file of a folder.
  Network* net_;
  Pos pos_;
  bool inLine_ = false;
};

/* The UTF-8 byte-order mark that some editors write at the start. */
const char kBom[] = "\xEF\xBB\xBF";

/* The first NUL byte is refused at its line and column (in characters). */
void RefuseNul(const std::string& fileName, const std::string& text, size_t from) {
  const size_t at = text.find('\0', from);
  if (at == std::string::npos) return;
  size_t line = 1, lineStart = from;
  for (size_t i = from; i < at; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  const size_t column = 1 + Utf8Length(text.substr(lineStart, at - lineStart));
  throw CompileError(fileName + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": NUL byte: a description file holds text only");
}

/* The whole file, or an error with the system's reason: a read that stops
** short (a failing disk) never passes for the end of the file, and memory
** running out is reported as such (std::bad_alloc goes up). */
std::string ReadWhole(const std::string& path) {
  // The system's reason comes from errno through the generic category.
  auto fail = [&path](int err) {
    throw CompileError(
        path + ": cannot be read: " + std::error_code(err, std::generic_category()).message());
  };
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(errno);
  // Closes the descriptor on every way out, including the throws from fail and from append.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  std::string text;
  char buf[1 << 14];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    // A read cut short by a signal is retried rather than reported.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(errno);
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

void ParseText(const std::string& fileName, const std::string& text, Network* net) {
  // A leading byte-order mark is skipped, so the first line's tokens start after it.
  size_t pos = text.compare(0, 3, kBom) == 0 ? 3 : 0;
  /* More than a quarter of bytes that are no text (a description has
  ** none at all): a binary file, refused as a whole. The mark is text. */
  const size_t nonText = NonTextBytes(text);
  // Measured against the bytes after the mark: of 100 bytes, 26 that are no text give 104 > 100
  // and refuse the file, while 25 give 100 and pass. An empty file passes and yields no lines.
  if (nonText * 4 > text.size() - pos) {
    throw CompileError(fileName + ": is not a text file (" + std::to_string(nonText) + " of its " +
                       std::to_string(text.size() - pos) +
                       " bytes are no text); a description is UTF-8 text");
  }
  // Runs after the binary test, so a mostly textual file with a NUL gets a line and column
  // instead.
  RefuseNul(fileName, text, pos);
  Parser p(fileName, net);
  /* Line by line, the last one with or without its line feed. */
  while (pos < text.size()) {
    // The last line is parsed with or without its '\n'; a final '\n' sets pos to the size and adds
    // no empty line.
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    p.Line(text.substr(pos, end - pos));
    pos = end + 1;
  }
  p.Finish();
}

// Reads the whole file first, so a read error surfaces before any of it is parsed.
void ParseFile(const std::string& path, Network* net) { ParseText(path, ReadWhole(path), net); }

std::vector<std::string> DescriptionFiles(const std::string& dir) {
  namespace fs = std::filesystem;
  /* The folder is read with opendir/readdir: the library's directory
  ** iterator cannot report running out of memory and ends the program. */
  std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), &closedir);
  if (!d) {
    const std::error_code ec(errno, std::generic_category());
    throw CompileError(dir + ": " + ec.message());
  }
  std::vector<std::string> files;
  for (;;) {
    // readdir returns null both at the end and on error; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    const dirent* e = readdir(d.get());
    if (e == nullptr) {
      if (errno != 0) {
        const std::error_code ec(errno, std::generic_category());
        throw CompileError(dir + ": " + ec.message());
      }
      break;
    }
    const fs::path p = fs::path(dir) / e->d_name;
    std::error_code ec;
    // Only regular files with the extension .net are taken; is_regular_file follows symbolic
    // links, and an error from it skips the entry.
    if (p.extension() == ".net" && fs::is_regular_file(p, ec)) files.push_back(p.string());
  }
  // Sorted so the files are parsed in a fixed name order whatever readdir yields; records are
  // appended in this order, and a repeat such as a second netz is reported in the later file.
  std::sort(files.begin(), files.end());
  return files;
}

Network ParseFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    // A path that exists but is no folder leaves ec empty, so not_a_directory supplies the reason.
    if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
    throw CompileError(dir + ": is no description folder: " + ec.message());
  }
  const std::vector<std::string> files = DescriptionFiles(dir);
  if (files.empty()) throw CompileError(dir + ": holds no .net files");
  Network net;
  // Every file fills the same Network; the first error in any file stops the whole parse.
  for (const std::string& f : files) ParseFile(f, &net);
  return net;
}

}  // namespace zolmanet

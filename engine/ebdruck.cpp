/*
** ebdruck.cpp - debug renderings of a request and of its answer.
**
** Line by line to the debug log at level 1, under the labels by which the
** fields of the engine's records are known. The debug log writes only
** levels 3 and above, so these lines are produced and dropped; without a
** log stream nothing is produced at all.
*/
#include "engine/ebdruck.h"

#include <ctime>

#include "engine/ebanfrage.h"
#include "engine/ebint.h"
#include "support/utlog.h"

namespace {

// Every line written by both renderings uses this one level, including the labels that start with
// a blank line.
const int kStufe = 1;

// The request type letter as a number, e.g. '5' minus '0' gives 5. Any letter other than '0' gives
// a nonzero value, so the type line of the request is left out only for '0'.
unsigned ziffer(std::int32_t typ) { return static_cast<unsigned>(typ - '0'); }

// The text goes through "%s", so a '%' in a label is printed as it stands and is not read as a
// format directive.
void zeile(const char* text) { UtLogWriteNoFlush(kStufe, "%s", text); }

// The four station numbers of one direction of the request. They are used for the outbound part
// and, when asked for, for the return part.
void stationsZeilen(const EbAnfrageWeg* w) {
  UtLogWriteNoFlush(kStufe, "Ibv:         %6ld", static_cast<long>(w->ibv));
  UtLogWriteNoFlush(kStufe, "Ibn:         %6ld", static_cast<long>(w->ibn));
  UtLogWriteNoFlush(kStufe, "BP-Vor:      %6ld", static_cast<long>(w->bpVor));
  UtLogWriteNoFlush(kStufe, "BP-Nach:     %6ld", static_cast<long>(w->bpNach));
}

// One direction of the answer. The "%-150.150s" reads at most 150 characters of the route text and
// pads it to that width, so the text needs no terminator within those 150.
void wegZeilen(const EbWeg* w) {
  UtLogWriteNoFlush(kStufe, "Bahnhof Von  :      %lu", static_cast<unsigned long>(w->bhfVon));
  UtLogWriteNoFlush(kStufe, "Bahnhof Nach :      %lu", static_cast<unsigned long>(w->bhfNach));
  UtLogWriteNoFlush(kStufe, "Anstossbahnhof Start  :      %lu",
                    static_cast<unsigned long>(w->anstossStart));
  UtLogWriteNoFlush(kStufe, "Anstossbahnhof Ziel   :      %lu",
                    static_cast<unsigned long>(w->anstossZiel));
  UtLogWriteNoFlush(
      kStufe, "FV-Relation: %lu, %lu, %lu, %lu", static_cast<unsigned long>(w->fvRelation[0]),
      static_cast<unsigned long>(w->fvRelation[1]), static_cast<unsigned long>(w->fvRelation[2]),
      static_cast<unsigned long>(w->fvRelation[3]));
  UtLogWriteNoFlush(kStufe, "Km-WZ-VXT: %4u", static_cast<unsigned>(w->kmWzVxt));
  UtLogWriteNoFlush(kStufe, "Km-DR-VXT: %4u", static_cast<unsigned>(w->kmDrVxt));
  UtLogWriteNoFlush(kStufe, "Km-WZ:     %4u", static_cast<unsigned>(w->kmWz));
  UtLogWriteNoFlush(kStufe, "Km-DR:     %4u", static_cast<unsigned>(w->kmDr));
  UtLogWriteNoFlush(kStufe, "Wegetext: %-150.150s", w->wegetext);
}

// The tariff area is a single character. It is printed from its address with "%-1.1s", which reads
// exactly that one character.
void neSeeZeilen(const EbNeSeeTeil* n) {
  UtLogWriteNoFlush(kStufe, "Streckennummer  : %4u", static_cast<unsigned>(n->streckenNr));
  UtLogWriteNoFlush(kStufe, "Entfernung Km Ne: %4u", static_cast<unsigned>(n->kmNe));
  UtLogWriteNoFlush(kStufe, "Ne/See Code     : %10lu", static_cast<unsigned long>(n->neSeeCode));
  UtLogWriteNoFlush(kStufe, "Tarifgebiet     :    %-1.1s", &n->tarifgebiet);
}

}  // namespace

// Nothing is formatted without a log stream. The number shown is the request counter, which is
// already raised for this request. Each section appears only for the parts that EbArt gives the
// type, e.g. type '5' shows the station and Ne/See sections.
void EbDruckeAnfrage(const EbAnfrage* a) {
  if (UtLogStream() == nullptr) return;
  const std::int32_t typ = a->anfrageTyp;
  const EbAnfrageArt& art = EbArt(typ);
  UtLogWriteNoFlush(kStufe, "\n%ld. Anfrage an die Entfernungsberechnung",
                    static_cast<long>(EbAnfrageZaehler));
  zeile("------------------------------------------");
  UtLogWriteNoFlush(kStufe, "IT-ID:   %-6.6s", a->itId);
  if (ziffer(typ) != 0) UtLogWriteNoFlush(kStufe, "AnfrageTyp : %-4u", ziffer(typ));
  UtLogWriteNoFlush(kStufe, "Datum :      %d", static_cast<int>(a->datum));
  UtLogWriteNoFlush(kStufe, "FahrtCode:        %-1.1s", &a->fahrtCode);
  // The outbound stations and the two-routes flag belong to the rail part only.
  if (art.hat(EB_ART_BAHN)) {
    UtLogWriteNoFlush(kStufe, "ZweiWege:         %-1.1s", &a->zweiWege);
    zeile("Hinweg DPT:");
    stationsZeilen(&a->hin);
  }
  if (art.hat(EB_ART_NESEE)) {
    zeile("Ne-See Allgemein:");
    UtLogWriteNoFlush(kStufe, "Verkehrnr. Ne-See:     %4u", static_cast<unsigned>(a->verkehrNr));
    UtLogWriteNoFlush(kStufe, "Gattungnr. Ne-See:     %4u", static_cast<unsigned>(a->gattungNr));
    zeile("Hinweg Ne-See:");
    UtLogWriteNoFlush(kStufe, "Ne-Bahnhof Hinweg:   %6ld", static_cast<long>(a->neBhfHin));
    UtLogWriteNoFlush(kStufe, "Ne-Uebergang Hinweg: %6ld", static_cast<long>(a->neUebHin));
    UtLogWriteNoFlush(kStufe, "Ne-Lage Hinweg:           %-1.1s", &a->neLageHin);
  }
  if (art.hat(EB_ART_BUS)) {
    zeile("Bahnbus:");
    UtLogWriteNoFlush(kStufe, "Buslinie:          %4u", static_cast<unsigned>(a->buslinie));
    UtLogWriteNoFlush(kStufe, "Buslinie Lfd. Nr.: %4u", static_cast<unsigned>(a->buslinieLfdNr));
  }
  // The traffic record has no station pair. Its record number and running number are read from the
  // outbound station fields ibv and ibn.
  if (art.hat(EB_ART_VERKEHR)) {
    UtLogWriteNoFlush(kStufe, "VerkehrNr        :     %4u", static_cast<unsigned>(a->verkehrNr));
    UtLogWriteNoFlush(kStufe, "GattungNr        :     %4u", static_cast<unsigned>(a->gattungNr));
    UtLogWriteNoFlush(kStufe, "Ibnr:        %6ld", static_cast<long>(a->hin.ibv));
    UtLogWriteNoFlush(kStufe, "LfdNr:       %6ld", static_cast<long>(a->hin.ibn));
  }
  // Return parts need a return journey code ('2', '5', '7', '9') and a type that marks them. A
  // single journey code shows no return part whatever the type.
  if (EbIstRueckfahrtCode(a->fahrtCode)) {
    if (art.rueckBahn) {
      zeile("Rueckweg:");
      stationsZeilen(&a->rueck);
    }
    if (art.rueckNeSee) {
      zeile("Rueckweg Ne-See:");
      UtLogWriteNoFlush(kStufe, "Ne-Bahnhof Rueckweg:   %6ld", static_cast<long>(a->neBhfRueck));
      UtLogWriteNoFlush(kStufe, "Ne-Uebergang Rueckweg: %6ld", static_cast<long>(a->neUebRueck));
      UtLogWriteNoFlush(kStufe, "Ne-Lage Rueck:           %-1.1s", &a->neLageRueck);
    }
  }
  // All lines above were written without flushing, so this one flush writes out the whole request
  // block.
  std::fflush(UtLogStream());
}

// rueckfahrt, not the answer's return flag, decides whether the return Ne/See part is shown. The
// answer block ends without a flush of its own.
void EbDruckeErgebnis(std::int32_t typ, const EbErgebnis* e, std::int32_t rueckfahrt) {
  if (UtLogStream() == nullptr) return;
  zeile("\nErgebnis der Entfernungsberechnung");
  zeile("----------------------------------");
  // Processor time since the request started, in milliseconds. For example, 2500 ticks at 1000000
  // ticks per second give 2.50 msec. The dwell time below uses time_t readings, so it counts whole
  // seconds.
  const double cpu = static_cast<double>(std::clock() - EbAnfrageCpuStart) * 1000.0 /
                     static_cast<double>(CLOCKS_PER_SEC);
  UtLogWriteNoFlush(kStufe, "CPU-Zeit:         %6.2f msec", cpu);
  UtLogWriteNoFlush(kStufe, "Verweilzeit:      %6.2f sec",
                    std::difftime(std::time(nullptr), EbAnfrageZeitStart));
  UtLogWriteNoFlush(kStufe, "AnfrageTyp :     %4u", ziffer(typ));
  const EbAnfrageArt& art = EbArt(typ);
  // The traffic record sets no station names, so its answer shows none.
  if (art.namen()) {
    UtLogWriteNoFlush(kStufe, "Bahnhofsbez. Von  : %-20.20s", e->hin.bezVon);
    UtLogWriteNoFlush(kStufe, "Bahnhofsbez. Nach : %-20.20s", e->hin.bezNach);
  }
  if (art.hat(EB_ART_BAHN)) {
    zeile("Hinweg:");
    wegZeilen(&e->hin);
    // A return route of the rail part is shown only when the answer's flag is 'J', which marks a
    // separately computed route.
    if (e->rueckwegFlag == 'J') {
      zeile("Rueckweg:");
      wegZeilen(&e->rueck);
    }
  }
  if (art.hat(EB_ART_NESEE)) {
    neSeeZeilen(&e->neSeeHin);
    if (rueckfahrt != 0) neSeeZeilen(&e->neSeeRueck);
  }
  // The bus answer lives in the outbound route fields. Its two kilometre fields are labelled by
  // tariff area A and B, and both route text fields are printed.
  if (art.hat(EB_ART_BUS)) {
    UtLogWriteNoFlush(kStufe, "Bahnhof Von         : %lu",
                      static_cast<unsigned long>(e->hin.bhfVon));
    UtLogWriteNoFlush(kStufe, "Bahnhof Nach        : %lu",
                      static_cast<unsigned long>(e->hin.bhfNach));
    UtLogWriteNoFlush(kStufe, "Brechpunkt Vorlauf  : %lu",
                      static_cast<unsigned long>(e->hin.bpVorlauf));
    UtLogWriteNoFlush(kStufe, "Brechpunkt Nachlauf : %lu",
                      static_cast<unsigned long>(e->hin.bpNachlauf));
    UtLogWriteNoFlush(kStufe, "Kilometer Vorl./Nachl Tarifgebiet A : %4u",
                      static_cast<unsigned>(e->hin.kmWz));
    UtLogWriteNoFlush(kStufe, "Kilometer Vorl./Nachl Tarifgebiet B : %4u",
                      static_cast<unsigned>(e->hin.kmDr));
    UtLogWriteNoFlush(kStufe, "Wegetext (Hinweg)   : %-150.150s", e->hin.wegetext);
    UtLogWriteNoFlush(kStufe, "Wegetext (Rueckweg) : %-150.150s", e->rueck.wegetext);
    UtLogWriteNoFlush(kStufe, "Busbez.Von: %-20.20s", e->busbezVon);
    UtLogWriteNoFlush(kStufe, "Busbez.Nach: %-20.20s", e->busbezNach);
    UtLogWriteNoFlush(kStufe, "Busnummer Von          : %lu",
                      static_cast<unsigned long>(e->busnrVon));
    UtLogWriteNoFlush(kStufe, "Busnummer Nach         : %lu",
                      static_cast<unsigned long>(e->busnrNach));
    UtLogWriteNoFlush(kStufe, "Buskilometer Tarifgebiet A : %4u", static_cast<unsigned>(e->buskmA));
    UtLogWriteNoFlush(kStufe, "Buskilometer Tarifgebiet B : %4u", static_cast<unsigned>(e->buskmB));
  }
  // For the traffic record, the first kilometre field holds the distance. The two route text
  // fields carry the two notes.
  if (art.hat(EB_ART_VERKEHR)) {
    UtLogWriteNoFlush(kStufe, "Entf-Km:     %4u", static_cast<unsigned>(e->hin.kmWz));
    UtLogWriteNoFlush(kStufe, "Hinweis1: %-150.150s", e->hin.wegetext);
    UtLogWriteNoFlush(kStufe, "Hinweis2: %-150.150s", e->rueck.wegetext);
  }
}

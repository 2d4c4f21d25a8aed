/*
 * Answers text lookups by row number from one table that outlives scene changes. Awake registers
 * the table and reads the career language once; both lookups then go through Row, which replaces a
 * missing row with an empty one.
 */
#include "session/Localisation.h"

#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "session/PlayerData.h"

namespace gw {

GW_REGISTER(Localisation)

Static<Ref<Localisation>> Localisation::cl{nullptr};
Static<int> Localisation::cgl{0};

void Cl::Reflect(RecordInfo<Cl>& r) {
  r.Fields<&Cl::cid, &Cl::eng, &Cl::ru, &Cl::de, &Cl::ch>();
}

void Localisation::Reflect(TypeBuilder<Localisation>& t) {
  t.Fields<&Localisation::clList>();
}

void Localisation::Awake() {
  cl = this;
  // Read only here, so a later change of the career language does not alter what GetCL returns
  // until a table is created again.
  cgl = PlayerData::CLanguage();
  DontDestroyOnLoad(&entity());
}

namespace {
// A row that is not there reads as empty texts (with an error line) rather than crashing.
const Cl* Row(int aa) {
  static const Cl kEmpty;
  Localisation* table = Localisation::cl.get();
  if (!table) {
    Log::Error("Localisation: no table registered");
    return &kEmpty;
  }
  // With 3 rows, 0 to 2 are accepted and 3 is refused.
  if (aa < 0 || static_cast<std::size_t>(aa) >= table->clList.size()) {
    Log::Error("Localisation: no row " + std::to_string(aa), &table->entity());
    return &kEmpty;
  }
  return &table->clList[static_cast<std::size_t>(aa)];
}
}  // namespace

std::string Localisation::GetCL(int aa) {
  const Cl& row = *Row(aa);
  switch (cgl) {
    case 0: return row.eng;
    case 1: return row.ru;
    case 2: return row.de;
    case 3: return row.ch;
    default: return "";
  }
}

// Chinese is left out, and a missing row gives just the two line feeds.
std::string Localisation::GetAll(int aa) {
  const Cl& row = *Row(aa);
  return row.eng + "\n" + row.ru + "\n" + row.de;
}

}  // namespace gw

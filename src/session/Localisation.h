#pragma once
// The career localisation table: rows of texts in English, Russian, German and Chinese, answered
// in the career language that was current when the table was created.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Static.h"
#include "platform/core/Object.h"

namespace gw {

// One row of the table.
struct Cl {
  std::string cid;  // the row's text identifier
  std::string eng;
  std::string ru;
  std::string de;
  std::string ch;
  static void Reflect(RecordInfo<Cl>& r);
};

class Localisation : public Component {
  GW_COMPONENT(Localisation, Component)

  std::vector<Cl> clList;     // row index = identifier in GetCL and GetAll
  static Static<Ref<Localisation>> cl;  // the live table
  static Static<int> cgl;             // career language read at creation

  void Awake() override;

  // Row aa in the career language (0 eng, 1 ru, 2 de, 3 ch; "" for any other).
  static std::string GetCL(int aa);
  // eng, ru and de of row aa joined by line feeds.
  static std::string GetAll(int aa);

  static void Reflect(TypeBuilder<Localisation>& t);
};

}  // namespace gw

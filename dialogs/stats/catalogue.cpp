/*
 * Holds one catalogue object and replaces its content as a whole, so eqpStr and eqpClass, which
 * are references into it, stay bound and follow each load or clear.
 */
#include "dialogs/stats/catalogue.h"

namespace stats {

equipment::Catalogue eqpCatalogue;
std::array<equipment::NameText, equipment::kTypes>& eqpStr = eqpCatalogue.names;
std::array<std::uint8_t, equipment::kTypes>& eqpClass = eqpCatalogue.classes;
std::int16_t EQP = 1;

int LoadEQP(std::string_view path) {
  // Read aside, so a failed read cannot disturb the old content.
  std::optional<equipment::Catalogue> read = equipment::ReadCatalogueFile(path);
  if (!read) return 0;
  eqpCatalogue = *read;
  return 1;
}

std::optional<int> FindEqp(std::string_view name) { return eqpCatalogue.Find(name); }

std::string_view TransportName(std::uint16_t number) { return eqpCatalogue.NameOf(number); }

void ClearCatalogue() { eqpCatalogue = {}; }

}  // namespace stats

// The editor's one catalogue, read from the equipment file at start-up (or
// by the UNABLE dialog's Retry, or again after a restore), under the names
// every dialog uses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/equipment/catalogue.h"

namespace stats {

extern equipment::Catalogue eqpCatalogue;
// Its names and classes by catalogue index.
extern std::array<equipment::NameText, equipment::kTypes>& eqpStr;
extern std::array<std::uint8_t, equipment::kTypes>& eqpClass;
// Nonzero when the catalogue is available; set by the start-up.
extern std::int16_t EQP;

// Reads the catalogue from the file at path: 1 when it could be opened for
// reading, 0 when not (the catalogue then stays as it was).
int LoadEQP(std::string_view path);
// The lowest catalogue index whose name equals `name` exactly.
std::optional<int> FindEqp(std::string_view name);
// The catalogue name of an equipment or transport number; empty when it
// names no entry.
std::string_view TransportName(std::uint16_t number);
// Empties the catalogue (424 empty names of class 0), as before any load.
void ClearCatalogue();

}  // namespace stats

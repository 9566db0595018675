// Writes the files muro-cli's tests export, game.sav and panzequp.eqp, into
// the folder given: to look at, and to make the expected tables from.
#include <cstdio>
#include <filesystem>

#include "tests/fixtures/modder_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: muro_make_cli_files FOLDER\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  if (!fixtures::ModderGame().Write(dir / "game.sav") ||
      !fixtures::ModderEquipment().Write(dir / "panzequp.eqp")) {
    std::fprintf(stderr, "muro_make_cli_files: cannot write in %s\n", argv[1]);
    return 1;
  }
  return 0;
}

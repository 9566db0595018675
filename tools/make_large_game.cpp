// Writes a synthetic saved game of the size given (64 MiB by default) with a
// few units: the file the kill loop (scripts/kill-loop.sh) writes and kills.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fixtures/saved_game.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: muro_make_large_game FILE [BYTES]\n");
    return 2;
  }
  const unsigned long size = argc == 3 ? std::strtoul(argv[2], nullptr, 10) : 64ul << 20;
  fixtures::SavedGame game;
  game.TotalSize(static_cast<std::uint32_t>(size)).Prestige(1, 1000).Prestige(0, 500);
  for (int slot = 0; slot < 8; ++slot) game.Unit(1, slot).Name("Unit " + std::to_string(slot)).Equipment(1);
  if (!game.Write(argv[1])) {
    std::fprintf(stderr, "muro_make_large_game: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

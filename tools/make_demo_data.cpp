// Writes a folder of synthetic files to try the editor on: an equipment file
// "panzequp.eqp" of 424 invented types, two saved games (one holding the text
// "Program", one without) and a "muro.ini" that names them.
//
//   muro_make_demo <folder>
//
// Every name is invented. The settings name the folder by its absolute path,
// so the editor finds the files whatever directory it runs in. The editor
// opens no file whose full path is longer than 79 characters: for a deeper
// folder nothing is written, and the maker says so.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"

namespace {

namespace fs = std::filesystem;
using fixtures::EquipmentFile;
using fixtures::SavedGame;
using fixtures::Stat;

constexpr int kClasses = EquipmentFile::kClasses;
constexpr int kTypes = EquipmentFile::kTypes;
constexpr std::size_t kUnitNameField = 20;  // name and its zero byte
// Equipment names leave room in a unit's name for a prefix such as "123 ".
constexpr std::size_t kMaxTypeName = 15;

// What a class's first model is like; later models grow stronger.
struct Profile {
  const char* word;  // what the class's names end in
  int count;         // how many types of this class
  std::uint8_t sa, ha, aa, na, gd, ad, cd, tt, ini, rng, spt, mvt, fuel, amm, val;
};

// The class codes in order, 0 "Infantry" to 16 "Air transp"; 424 types in all.
constexpr std::array<Profile, kClasses> kProfiles{{
    {"Rifles", 50, 5, 2, 0, 0, 6, 5, 6, 0, 2, 0, 1, 3, 0, 8, 8},
    {"Tank", 70, 6, 7, 0, 0, 6, 3, 2, 1, 5, 0, 1, 5, 50, 8, 30},
    {"Scout", 25, 4, 2, 0, 0, 3, 2, 2, 1, 4, 0, 2, 7, 40, 6, 18},
    {"AT Gun", 30, 3, 8, 0, 0, 4, 4, 2, 1, 2, 0, 1, 2, 0, 8, 20},
    {"Battery", 35, 8, 4, 0, 0, 3, 3, 3, 0, 1, 3, 1, 1, 0, 6, 24},
    {"Flak", 20, 2, 2, 7, 0, 3, 5, 2, 0, 2, 0, 1, 1, 0, 8, 18},
    {"AD Post", 15, 3, 3, 9, 0, 5, 7, 3, 1, 3, 2, 2, 4, 40, 8, 30},
    {"Bunker", 12, 8, 8, 2, 5, 14, 10, 12, 1, 1, 0, 1, 0, 0, 10, 40},
    {"Fighter", 40, 3, 2, 8, 1, 6, 7, 0, 2, 8, 0, 5, 9, 60, 8, 50},
    {"Striker", 30, 9, 8, 3, 5, 5, 5, 0, 2, 4, 0, 4, 8, 50, 4, 60},
    {"Bomber", 20, 12, 5, 2, 3, 8, 8, 0, 2, 2, 0, 3, 7, 70, 3, 80},
    {"Sub", 10, 0, 0, 0, 12, 8, 0, 0, 3, 4, 0, 2, 4, 60, 4, 60},
    {"Destroyer", 10, 4, 4, 6, 10, 10, 10, 0, 3, 6, 1, 3, 8, 80, 10, 80},
    {"Cruiser", 12, 18, 14, 8, 20, 20, 18, 0, 3, 4, 3, 2, 6, 90, 10, 200},
    {"Carrier", 5, 0, 0, 6, 2, 12, 14, 0, 3, 2, 0, 2, 6, 90, 5, 180},
    {"Truck", 20, 0, 0, 0, 0, 2, 2, 1, 0, 0, 0, 1, 6, 40, 0, 5},
    {"Airlift", 20, 0, 0, 0, 0, 3, 3, 0, 2, 0, 0, 2, 10, 60, 0, 15},
}};

// Invented words of at most five letters; with the variants "", "-B" and
// "-C" they name up to 72 types of one class.
constexpr std::array<std::string_view, 24> kCoins{
    "Arvok", "Belun", "Corra", "Dunel", "Eskar", "Falto", "Gorin", "Halde",
    "Istro", "Jorel", "Kavan", "Lomir", "Morek", "Norda", "Ostin", "Pelar",
    "Quist", "Rovan", "Sarel", "Tulin", "Varis", "Wenda", "Yoral", "Zemar"};
constexpr std::array<std::string_view, 3> kVariants{"", "-B", "-C"};

struct Catalogue {
  EquipmentFile file;
  std::array<int, kClasses> first{};  // catalogue index of each class's first type
  std::vector<std::string> names;
};

bool Fail(const std::string& why) {
  std::fprintf(stderr, "muro_make_demo: %s\n", why.c_str());
  return false;
}

std::uint8_t Byte(int value) { return static_cast<std::uint8_t>(value < 255 ? value : 255); }

// Types lie in class blocks, class 0 first, as a list of one class reads best.
bool BuildCatalogue(Catalogue& catalogue) {
  int index = 0;
  for (int code = 0; code < kClasses; ++code) {
    const Profile& p = kProfiles[static_cast<std::size_t>(code)];
    catalogue.first[static_cast<std::size_t>(code)] = index;
    for (int k = 0; k < p.count; ++k, ++index) {
      if (index >= kTypes) return Fail("the class plan holds more than 424 types");
      const auto coin = static_cast<std::size_t>((k + 7 * code) % int(kCoins.size()));
      const auto variant = static_cast<std::size_t>(k / int(kCoins.size()));
      if (variant >= kVariants.size()) return Fail("too many types in one class");
      std::string name = std::string(kCoins[coin]) + std::string(kVariants[variant]) + " " + p.word;
      if (name.size() > kMaxTypeName) return Fail("type name too long: " + name);
      catalogue.names.push_back(name);

      const int grade = k * 6 / p.count;  // 0 for the first models, 5 for the last
      const auto up = [&](std::uint8_t base) { return Byte(base ? base + grade : 0); };
      EquipmentFile& f = catalogue.file;
      f.Name(index, name).Class(index, static_cast<std::uint8_t>(code));
      f.Set(index, Stat::Sa, up(p.sa)).Set(index, Stat::Ha, up(p.ha));
      f.Set(index, Stat::Aa, up(p.aa)).Set(index, Stat::Na, up(p.na));
      f.Set(index, Stat::Gd, up(p.gd)).Set(index, Stat::Ad, up(p.ad));
      f.Set(index, Stat::Cd, up(p.cd)).Set(index, Stat::Tt, p.tt);
      f.Set(index, Stat::Int, Byte(p.ini + grade / 2)).Set(index, Stat::Rng, p.rng);
      f.Set(index, Stat::Spt, p.spt).Set(index, Stat::Mvt, Byte(p.mvt + (p.mvt ? grade / 3 : 0)));
      f.Set(index, Stat::Fuel, p.fuel).Set(index, Stat::Amm, p.amm);
      f.Set(index, Stat::Val, Byte(p.val + 5 * grade + k % 3));
      f.Date(index, static_cast<std::uint8_t>(1 + (5 * k + 3 * code) % 12),
             static_cast<std::uint8_t>(39 + k * 7 / p.count));
    }
  }
  if (index != kTypes) return Fail("the class plan does not add up to 424 types");
  return true;
}

// One side of a saved game: which classes its units are, in slot order.
struct SidePlan {
  int side;                     // 1: the first slot of each pair, 0: the second
  std::vector<int> classes;     // one unit per entry
  std::vector<int> empty_slots; // slots skipped, leaving gaps in the table
  std::array<std::int8_t, 2> countries;
  int x0, y0;                   // where the side's units stand
};

bool Walks(int code) { return code == 0 || code == 3 || code == 4 || code == 5; }
bool Flies(int code) { return code >= 8 && code <= 10; }
bool Sails(int code) { return code >= 11 && code <= 14; }

bool PlaceSide(SavedGame& game, const Catalogue& catalogue, const SidePlan& plan, int seed) {
  int slot = 0;
  for (std::size_t n = 0; n < plan.classes.size(); ++n, ++slot) {
    while (std::find(plan.empty_slots.begin(), plan.empty_slots.end(), slot) !=
           plan.empty_slots.end())
      ++slot;
    if (slot >= fixtures::Layout::kSlots) return Fail("more units than slots");
    const int code = plan.classes[n];
    const Profile& p = kProfiles[static_cast<std::size_t>(code)];
    const int i = static_cast<int>(n) + seed;
    const int type = catalogue.first[static_cast<std::size_t>(code)] + (3 * i + seed) % p.count;
    const std::string name =
        std::to_string(2 * i + 1) + " " + catalogue.names[static_cast<std::size_t>(type)];
    if (name.size() >= kUnitNameField) return Fail("unit name too long: " + name);

    fixtures::UnitBuilder& unit = game.Unit(plan.side, slot);
    unit.Name(name)
        .Country(plan.countries[n % 2])
        .Equipment(static_cast<std::uint16_t>(type + 1))
        .X(static_cast<std::uint8_t>(plan.x0 + (5 * i) % 30))
        .Y(static_cast<std::uint8_t>(plan.y0 + (7 * i) % 40))
        .Strength(static_cast<std::uint8_t>(n % 5 == 4 ? 6 + i % 5 : 10 + i % 6))
        .Visible(1)
        .Fuel(p.fuel ? static_cast<std::uint8_t>(p.fuel - (i * 3) % (p.fuel / 2)) : 0)
        .Ammo(static_cast<std::uint8_t>(p.amm - i % (p.amm / 2 + 1)))
        .Entrenchment(Flies(code) || Sails(code) ? 0 : static_cast<std::uint8_t>(i % 4))
        .Experience(static_cast<unsigned>((37 * i + 11 * seed) % 420))
        .Moves(p.mvt)
        .HasMoved(static_cast<std::uint8_t>(i % 3 == 0))
        .Kills(static_cast<std::int8_t>(i % 7));
    // Some foot units ride trucks; every third carried unit is mounted.
    if (Walks(code) && i % 2 == 0) {
      const int truck = catalogue.first[15] + i % kProfiles[15].count;
      unit.Transport(static_cast<std::uint16_t>(truck + 1))
          .Mounted(static_cast<std::uint8_t>(i % 3 == 0));
    }
  }
  return true;
}

bool Write(const SavedGame& game, const fs::path& path) {
  if (!game.layout().Fits()) return Fail("the unit table does not fit " + path.string());
  if (!game.Write(path)) return Fail("cannot write " + path.string());
  return true;
}

bool MakeGames(const Catalogue& catalogue, const fs::path& folder) {
  // A campaign game: it holds "Program", so its table lies 16 bytes further
  // from the marker. The Allies' table has gaps.
  SavedGame campaign;
  campaign.TotalSize(41000).Marker(37000).Program(300).CoordinateByte(40);
  campaign.Prestige(1, 1250).Prestige(0, 860);
  if (!PlaceSide(campaign, catalogue,
                 {1, {0, 1, 0, 2, 3, 4, 1, 5, 8, 9, 0, 1, 4, 10, 6, 12, 1, 0},
                  {4, 9, 15, 20}, {10, 23}, 12, 20},
                 0) ||
      !PlaceSide(campaign, catalogue,
                 {0, {1, 0, 1, 3, 4, 0, 2, 5, 6, 7, 8, 8, 9, 1, 0, 4, 11, 1, 3, 0},
                  {}, {8, 13}, 60, 18},
                 5) ||
      !Write(campaign, folder / "campaign_turn7.sav"))
    return false;

  // A single scenario without "Program", with relaxed coordinate limits.
  SavedGame scenario;
  scenario.TotalSize(43500).Marker(39800).CoordinateByte(20);
  scenario.Prestige(1, 420).Prestige(0, 2400);
  return PlaceSide(scenario, catalogue,
                   {1, {0, 0, 1, 4, 3, 8, 0, 2, 13, 14, 12}, {}, {10, 32}, 30, 40}, 2) &&
         PlaceSide(scenario, catalogue,
                   {0, {1, 1, 0, 4, 7, 7, 5, 6, 9, 10, 0, 1, 3, 2}, {2, 3}, {8, 11}, 90, 35},
                   9) &&
         Write(scenario, folder / "river_crossing.sav");
}

// The files the editor opens by their full paths.
constexpr std::array<std::string_view, 3> kFileNames{"panzequp.eqp", "campaign_turn7.sav",
                                                    "river_crossing.sav"};

bool FitsTheEditor(const fs::path& folder) {
  for (std::string_view name : kFileNames) {
    const std::string path = (folder / name).string();
    if (path.size() > settings::PathText::kCapacity)
      return Fail("the path " + path + " is " + std::to_string(path.size()) +
                  " characters long, and the editor opens no file whose full path is longer"
                  " than " + std::to_string(settings::PathText::kCapacity) +
                  "; no demo files written. Choose a shorter folder (or a link to it).");
  }
  return true;
}

// The settings a first run would write after choosing the demo equipment file.
bool MakeSettings(const fs::path& folder) {
  settings::szEqpName = (folder / "panzequp.eqp").string();
  settings::szDirName = folder.string();
  settings::DefMax();

  std::ofstream out(folder / "muro.ini", std::ios::binary | std::ios::trunc);
  const std::string text = settings::FormatIni();
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) return Fail("cannot write " + (folder / "muro.ini").string());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: muro_make_demo <folder>\n");
    return 2;
  }
  std::error_code error;
  fs::path folder = fs::absolute(argv[1], error).lexically_normal();
  if (error) {
    Fail(std::string("cannot tell the full path of ") + argv[1]);
    return 1;
  }
  if (!folder.has_filename()) folder = folder.parent_path();  // no trailing '/'
  if (!FitsTheEditor(folder)) return 1;
  fs::create_directories(folder, error);
  if (error) {
    Fail("cannot create " + folder.string() + ": " + error.message());
    return 1;
  }

  Catalogue catalogue;
  if (!BuildCatalogue(catalogue)) return 1;
  if (!catalogue.file.Write(folder / "panzequp.eqp")) {
    Fail("cannot write " + (folder / "panzequp.eqp").string());
    return 1;
  }
  if (!MakeGames(catalogue, folder) || !MakeSettings(folder)) return 1;
  std::printf("Demo files written to %s\n", folder.string().c_str());
  return 0;
}

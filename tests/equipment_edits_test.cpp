// The same edits of equipment types through the statistics editor and
// through muro-cli's import give the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli/tables.h"
#include "common/image.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "model/equipment/statistics.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/backups_root.h"
#include "tests/support/headless_test.h"
#include "tests/support/program_state.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using namespace stats::stat_ids;

struct Edit {
  int number;  // the type's number, its catalogue index + 1
  std::string_view column;
  std::string_view text;
};

// Every field of the editor once, on records at the start, in the middle
// and at the end of the file, one record edited twice.
constexpr Edit kEdits[] = {
    {1, "date", "11/44"}, {1, "val", "77"},  {2, "mvt", "0"},   {17, "spt", "255"},
    {18, "fuel", "90"},   {100, "amm", "3"}, {101, "int", "9"}, {200, "rng", "4"},
    {201, "sa", "12"},    {300, "ha", "13"}, {301, "aa", "14"}, {400, "na", "15"},
    {401, "gd", "16"},    {423, "ad", "17"}, {424, "cd", "18"}, {424, "date", "1/30"},
};

// The editor's field for a column of the table.
int FieldOf(std::string_view column) {
  if (column == "date") return kDate;
  for (std::size_t i = 0; i < equipment::kStatistics.size(); ++i)
    if (equipment::kStatistics[i].name == column) return kFirstStat + static_cast<int>(i);
  ADD_FAILURE() << "no field for " << column;
  return kDate;
}

class EquipmentEdits : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  TempDir dir_;
  BackupsInside backups_{dir_};
};

TEST_F(EquipmentEdits, TheStatisticsEditorAndAnImportWriteTheSameBytes) {
  const fixtures::EquipmentFile file;
  const fs::path path = dir_ / "panzequp.eqp";
  ASSERT_TRUE(file.Write(path));
  ASSERT_EQ(stats::LoadEQP(path.string()), 1);
  settings::szEqpName = path.string();

  // Under "All" the list holds every type in catalogue order.
  toolkit::headless::Script script{user::Click(kAllClasses)};
  for (const Edit& edit : kEdits) {
    script.push_back(user::Select(kList, edit.number - 1));
    script.push_back(user::Type(FieldOf(edit.column), std::string(edit.text)));
  }
  script.push_back(user::Click(kSave));
  script.push_back(user::Answer(toolkit::kIdOk));
  script.push_back(user::Click(kExit));
  Script(std::move(script));
  stats::View(nullptr);
  EXPECT_EQ(backend.messages().size(), 1u);  // the question before the save, nothing refused

  common::Image imported(file.Bytes());
  for (const Edit& edit : kEdits) {
    const std::string csv = "number," + std::string(edit.column) + "\n" +
                            std::to_string(edit.number) + "," + std::string(edit.text) + "\n";
    const cli::ImportResult result = cli::ImportEquipment(imported, csv);
    ASSERT_TRUE(result.ok()) << csv << result.problems[0].text;
  }
  EXPECT_FALSE(SameBytes(imported.Bytes(), file.Bytes()));
  EXPECT_TRUE(SameBytes(fixtures::ReadGameBytes(path), imported.Bytes()));
}

}  // namespace

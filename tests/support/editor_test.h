// Base fixture for tests of the main editor window and its commands, on the
// headless back end: the editor's program-wide state as at start-up, a
// directory of the test's own and a catalogue read from a real equipment file
// in it. For test programs that link muro_editor and muro_program_state.
#pragma once

#include <functional>
#include <utility>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/support/backups_root.h"
#include "tests/support/headless_test.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

class EditorTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    ResetProgramState();
    UseCatalogue(fixtures::EquipmentFile());
  }
  void TearDown() override {
    ResetProgramState();
    HeadlessTest::TearDown();
  }

  // Writes `file` into the test's directory, reads the catalogue from it and
  // names it in the settings.
  void UseCatalogue(const fixtures::EquipmentFile& file) {
    const std::filesystem::path path = dir_ / "panzequp.eqp";
    ASSERT_TRUE(file.Write(path));
    stats::ClearCatalogue();
    ASSERT_EQ(stats::LoadEQP(path.string()), 1);
    settings::szEqpName = path.string();
  }
  // A step that reads the window on top.
  static toolkit::headless::Step Check(
      std::function<void(toolkit::headless::HeadlessDialog&)> check) {
    return toolkit::headless::user::Inspect(std::move(check));
  }

  TempDir dir_;
  BackupsInside backups_{dir_};
};

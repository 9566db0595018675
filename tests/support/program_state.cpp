/*
 * Writes start-up values straight into the globals of the editor, statistics, options, location
 * and settings modules, or resets them through the modules' own functions. A global left out here
 * would carry one test's value into the next.
 */
#include "tests/support/program_state.h"

#include "app/location_dialogs.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/options/options_dialog.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/stats_dialog.h"
#include "settings/settings.h"

void ResetProgramState() {
  editor::ReleaseImage();
  editor::szFileName.clear();
  editor::PosArr.fill(0);
  editor::AXIS = 1;
  editor::LOAD = 0;
  editor::curPos = 0;
  editor::curSel = 0;
  editor::InitLim();
  stats::EQP = 1;
  stats::ClearCatalogue();
  stats::ResetStatsEditor();
  stats::sI = 0;
  options::MaxLim = {};
  app::EQPFOUND = 0;
  settings::szEqpName.clear();
  settings::szDirName.clear();
  for (settings::PresetText& preset : settings::MaxArr) preset.clear();
  settings::MaxTrue.fill(0);
  // An empty path puts each of these three folders back to its default.
  settings::SetExecutablePath({});
  settings::SetFallbackDir({});
  settings::SetInstalledBinDir({});
  // The backups folder is left: BackupsInside, a fixture's member, holds it
  // around SetUp and TearDown.
}

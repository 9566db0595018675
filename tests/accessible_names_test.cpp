// The names assistive tools read for the fields and lists of every template,
// derived from the template's labels by the toolkit's one rule.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/location_dialogs.h"
#include "dialogs/common/changes_dialog.h"
#include "dialogs/common/changes_dialog_ids.h"
#include "dialogs/editor/backups_dialog.h"
#include "dialogs/editor/info_dialog.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/main_window_ids.h"
#include "dialogs/editor/transport_dialog.h"
#include "dialogs/options/options_dialog.h"
#include "dialogs/stats/stats_dialog.h"
#include "dialogs/stats/stats_dialog_ids.h"
#include "toolkit/dialog_core.h"
#include "toolkit/toolkit.h"

namespace {

using toolkit::Kind;
namespace window_ids = editor::main_window_ids;
namespace stat_ids = stats::stat_ids;

// Each dialog's procedure, so that its template is linked in and registered
// (read at run time, so that no linker drops the reference).
toolkit::DialogProc volatile kLinked[] = {
    &editor::MAINDLGPROC, &editor::INFODLGPROC,  &editor::TRANSDLGPROC, &editor::BACKUPSDLGPROC,
    &options::OPTDLGPROC, &stats::VIEWDLGPROC,   &app::NEWDLGPROC,      &app::UNABLEDLGPROC,
    &dialogs::CHANGESDLGPROC,
};

// Only edits and list boxes enter the map, so comparing it whole with a literal map catches a
// missing or an extra field as well as a wrong name. Two fields that shared an id would show as
// one entry, the later control in the template replacing the earlier.
std::map<int, std::string> NamesOf(const toolkit::Template& tmpl) {
  std::map<int, std::string> names;
  for (const toolkit::Control& control : tmpl.controls)
    if (control.kind == Kind::Edit || control.kind == Kind::ListBox)
      names[control.id] = toolkit::AccessibleName(tmpl, control);
  return names;
}

TEST(AccessibleNames, EveryControlOfEveryTemplateIsNamedWithoutItsColonOrDoubledBlanks) {
  for (const toolkit::DialogProc proc : kLinked) ASSERT_NE(proc, nullptr);
  std::set<std::string> seen;
  for (const toolkit::Template* tmpl : toolkit::RegisteredTemplates()) {
    // The names are gathered to be compared at the end: without that, a template that was never
    // registered would simply not be visited and the test would still pass.
    seen.emplace(tmpl->name);
    for (const toolkit::Control& control : tmpl->controls) {
      SCOPED_TRACE(std::string(tmpl->name) + " control " + std::to_string(control.id));
      const std::string name = toolkit::AccessibleName(*tmpl, control);
      // An edit or a list must have a name even when its own text is empty, since the name then
      // has to come from somewhere else. Another kind of control must have one only if it has
      // text, so a control with nothing to say may stay unnamed.
      if (control.kind == Kind::Edit || control.kind == Kind::ListBox || !control.text.empty()) {
        EXPECT_FALSE(name.empty());
      }
      // An empty name passes this check and the two below, so a control excused above does not
      // fail here.
      EXPECT_FALSE(name.ends_with(":") || name.ends_with(" ") || name.starts_with(" ")) << name;
      EXPECT_EQ(name.find("  "), std::string::npos) << name;
      EXPECT_EQ(name.find('\n'), std::string::npos) << name;
    }
  }
  // The comparison is exact both ways: a template that is added and linked in here fails the test
  // until its name joins this set, and one that is dropped fails it too.
  EXPECT_EQ(seen, (std::set<std::string>{"BACKUPS", "CHANGES", "EDITOR", "INFO", "NEW", "OPTIONS",
                                         "STAT", "TRANSPORT", "UNABLE"}));
}

// The whole map is compared, so an edit or a list added to the EDITOR template needs its own entry
// here.
TEST(AccessibleNames, TheMainWindowsFieldsAndListsAreNamedByTheirLabels) {
  const toolkit::Template* editor = toolkit::FindTemplate("EDITOR");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(NamesOf(*editor), (std::map<int, std::string>{
                                  {window_ids::kPrestigeField, "Prestige"},
                                  {window_ids::kUnitList, "Units"},
                                  {window_ids::kExperienceField, "Experience"},
                                  {window_ids::kStrengthField, "Strenght"},
                                  {window_ids::kFuelField, "Fuel"},
                                  {window_ids::kAmmoField, "Ammo"},
                                  {window_ids::kEntrenchmentField, "Ent"},
                                  {window_ids::kMovesField, "Move"},
                                  {window_ids::kXField, "X-Coord"},
                                  {window_ids::kYField, "Y-Coord"},
                                  {window_ids::kTransportField, "Transport"},
                                  {window_ids::kReplaceList, "Replace unit with"},
                              }));
}

// Ids 103 to 116 stand as plain numbers, so renumbering those controls in the template shows up as
// a difference here.
TEST(AccessibleNames, StatsFieldsAreNamedByTheLabelOnTheirLeftAndItsListByTheTemplate) {
  const toolkit::Template* stat = toolkit::FindTemplate("STAT");
  ASSERT_NE(stat, nullptr);
  // Nothing labels the list: the template names it.
  EXPECT_EQ(NamesOf(*stat), (std::map<int, std::string>{
                                {stat_ids::kList, "Equipment types"},
                                {stat_ids::kDate, "Date"}, {103, "Val"}, {104, "Mvt"},
                                {105, "Spt"}, {106, "Fuel"}, {107, "Amm"}, {108, "Int"},
                                {109, "Rng"}, {110, "Sa"}, {111, "Ha"}, {112, "Aa"},
                                {113, "Na"}, {114, "Gd"}, {115, "Ad"}, {116, "Cd"},
                                {stat_ids::kTarget, "Tt"},
                            }));
}

// The rule on small layouts: the nearest label wins, a list looks up first,
// a field left first, a check box labels too, then the frame, then the caption.
TEST(AccessibleNames, TheNearestLabelLeftOrAboveThenTheFrameThenTheCaption) {
  using toolkit::Control;
  using toolkit::kNoId;
  // Rectangles are left, top, width, height. "Near" ends at 30 + 20 = 50, 2 before field 1 at 52,
  // while "Far" ends at 22. The list at 100, 40 has a label ending at 98 on its left and one
  // ending at 10 above it; the one above wins although it is farther off. "Above" stands after
  // field 3 in the array, so a label need not come before its field.
  constexpr Control kControls[] = {
      {kNoId, Kind::Static, "Far :", {2, 10, 20, 10}, 0},
      {kNoId, Kind::Static, " Near  by :\nsecond line", {30, 10, 20, 10}, 0},
      {1, Kind::Edit, "", {52, 9, 30, 12}, 0},              // Near
      {kNoId, Kind::Static, "Over the list", {100, 2, 60, 8}, 0},
      {kNoId, Kind::Static, "Left of the list :", {60, 40, 38, 10}, 0},
      {2, Kind::ListBox, "", {100, 40, 60, 50}, 0},         // Over the list
      {3, Kind::Edit, "", {100, 100, 30, 12}, 0},           // nothing left: the label above
      {kNoId, Kind::Static, "Above :", {100, 92, 30, 8}, 0},
      {4, Kind::CheckBox, "Ticked :", {2, 120, 40, 12}, 0},
      {5, Kind::Edit, "", {44, 120, 30, 12}, 0},            // Ticked
  };
  const toolkit::Template tmpl{.name = "RULE", .caption = "Rule", .rect = {0, 0, 300, 240},
                               .window_name = "", .controls = kControls};
  // The check box, id 4, is missing because NamesOf takes edits and lists only; its text still
  // names field 5.
  EXPECT_EQ(NamesOf(tmpl), (std::map<int, std::string>{
                               {1, "Near by"}, {2, "Over the list"}, {3, "Above"}, {5, "Ticked"}}));
  // As a label this text gave field 1 just its first line, "Near by". As the control's own name it
  // keeps both lines: the line feed becomes a blank, doubled blanks become one, and the colon
  // stays because it is no longer at the end.
  EXPECT_EQ(toolkit::AccessibleName(tmpl, kControls[1]), "Near by : second line");
  // Index 8 is the position in the array, not the id: it is the check box with id 4, named by its
  // own text less the blank and the colon.
  EXPECT_EQ(toolkit::AccessibleName(tmpl, kControls[8]), "Ticked");

  // Field 6 spans 20 to 50 across and 20 to 32 down, inside the frame that runs from 10 to 70.
  // List 7 starts at 80, outside it; the frame lies to its left but does not serve as a label
  // there, so the caption is what remains.
  constexpr Control kUnlabelled[] = {
      {kNoId, Kind::GroupBox, "Frame", {10, 10, 60, 60}, 0},
      {6, Kind::Edit, "", {20, 20, 30, 12}, 0},      // Frame
      {7, Kind::ListBox, "", {80, 10, 30, 60}, 0},   // the caption
  };
  const toolkit::Template unlabelled{.name = "UNLABELLED", .caption = "Rule",
                                     .rect = {0, 0, 120, 80}, .window_name = "",
                                     .controls = kUnlabelled};
  EXPECT_EQ(NamesOf(unlabelled), (std::map<int, std::string>{{6, "Frame"}, {7, "Rule"}}));
}

}  // namespace

/*
 * Picks a transport for one unit and writes its number into the unit's record in DStr. ChTrans
 * hands the record's image position to the dialog as its parameter, and TRANSDLGPROC routes the
 * messages: Init and the class buttons fill the list, OK goes through ChosenNumber to the record.
 * The image is touched only on OK, so changing class or cancelling leaves the game as it was. The
 * value given to End tells the caller whether a number was written.
 */
#include "dialogs/editor/transport_dialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "dialogs/editor/game_file.h"
#include "dialogs/editor/transport_dialog_ids.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/catalogue.h"
#include "model/savegame/unit_edits.h"
#include "model/savegame/unit_record.h"

namespace editor {
namespace {

using toolkit::Control;
using toolkit::Kind;
using toolkit::kNoId;
namespace st = toolkit::style;
namespace unit = savegame::unit;

using namespace transport_ids;
using toolkit::kIdCancel;
using toolkit::kIdOk;

// The entries go row by row, while the ids run down the left column and then the right: 120 to
// 128, then 129 to 137. The class code comes from the id, not from the place in this array:
// "Carrier" is 134 - 120 = 14. A button moved on the window must therefore keep its id.
constexpr std::array kControls{
    Control{120, Kind::RadioButton, "Infantry", {16, 38, 60, 12}, st::kTabStop},  // the run's stop
    Control{129, Kind::RadioButton, "Tact. Bomber", {85, 38, 60, 12}, 0},
    Control{121, Kind::RadioButton, "Tank", {16, 54, 60, 12}, 0},
    Control{130, Kind::RadioButton, "Level bomber", {85, 54, 60, 12}, 0},
    Control{122, Kind::RadioButton, "Recon", {16, 70, 60, 12}, 0},
    Control{131, Kind::RadioButton, "Submarine", {85, 70, 60, 12}, 0},
    Control{123, Kind::RadioButton, "Anti-tank", {16, 86, 60, 12}, 0},
    Control{132, Kind::RadioButton, "Destroyer", {85, 86, 53, 12}, 0},
    Control{124, Kind::RadioButton, "Artillery", {16, 102, 60, 12}, 0},
    Control{133, Kind::RadioButton, "Capital ship", {85, 102, 60, 12}, 0},
    Control{125, Kind::RadioButton, "Anti-aircraft", {16, 118, 60, 12}, 0},
    Control{134, Kind::RadioButton, "Carrier", {85, 118, 60, 12}, 0},
    Control{126, Kind::RadioButton, "Air-defense", {16, 134, 60, 12}, 0},
    Control{135, Kind::RadioButton, "Land transp", {85, 134, 60, 12}, 0},
    Control{127, Kind::RadioButton, "Fortification", {16, 150, 60, 12}, 0},
    Control{136, Kind::RadioButton, "Air transp", {85, 150, 60, 12}, 0},
    Control{128, Kind::RadioButton, "Fighter", {16, 166, 60, 12}, 0},
    Control{137, Kind::RadioButton, "All", {85, 166, 60, 12}, 0},
    Control{kList, Kind::ListBox, "", {154, 27, 83, 158},
            st::kNotify | st::kVScroll | st::kBorder | st::kTabStop},
    Control{kIdOk, Kind::DefPushButton, "OK", {54, 184, 50, 14}, st::kTabStop},
    Control{kIdCancel, Kind::PushButton, "Cancel", {136, 184, 50, 14}, st::kTabStop},
    // 0xB4 is the acute accent in Windows-1252.
    Control{kNoId, Kind::Static, "It\xB4s possible to choose any unit as a transport",
            {49, 3, 149, 13}, 0},
    Control{kGroup, Kind::GroupBox, "Pick a transport vehicle", {12, 23, 136, 156}, 0},
};

constexpr toolkit::Template kTransport{
    .name = "TRANSPORT",
    .caption = "Transport",
    .rect = {114, 43, 247, 201},
    .controls = kControls,
};

// Initialised at namespace scope so that the template is registered as a side effect; the value
// itself is not read here.
const bool registered = toolkit::RegisterTemplate(kTransport);


// Undoes the cast made in ChTrans; the parameter is an image position, not a pointer.
std::uint32_t Position(const toolkit::Dialog& dialog) {
  return static_cast<std::uint32_t>(dialog.Param());
}

// The checked button and the class passed to GetTransList must agree: the first button,
// "Infantry", has class code 0.
void OnInit(toolkit::Dialog& dialog) {
  dialog.CheckRadio(kFirstClass, kLastClass, kFirstClass);
  stats::GetTransList(dialog, kList, 0);
}

// The transport number the selected line stands for: 0 for "<None>" and for
// a line that names no catalogue entry. Nothing when no line is selected.
std::optional<std::uint16_t> ChosenNumber(const toolkit::Dialog& dialog) {
  const int line = dialog.ListSelection(kList);
  if (line < 0) return std::nullopt;
  if (line == 0) return 0;
  const std::optional<int> index = stats::FindEqp(dialog.ListLine(kList, line));
  if (!index) return 0;
  // Transport numbers count from 1 because 0 means no transport: catalogue index 0 is stored as 1,
  // index 41 as 42.
  return static_cast<std::uint16_t>(*index + 1);
}

// An empty choice and number 0 differ here: the first writes nothing, the second is written and
// removes the transport.
void OnOk(toolkit::Dialog& dialog) {
  const std::uint32_t pos = Position(dialog);
  const std::optional<std::uint16_t> number = ChosenNumber(dialog);
  // A record that does not lie wholly in the image, or no choice at all, is
  // left as it was; the caller then keeps showing the old transport.
  if (!number || !unit::InImage(DStr.Bytes(), pos)) {
    dialog.End(0);
    return;
  }
  unit::SetTransport(DStr, pos, *number);
  dialog.End(1);
}

}  // namespace

int ChTrans(toolkit::Dialog* owner, std::uint32_t pos) {
  return toolkit::DialogBoxParam("Transport", owner, TRANSDLGPROC, static_cast<std::intptr_t>(pos));
}

// Returns true for each message it handles and false for the rest. The class buttons are tested as
// a range, since all of them lead to the same refill.
bool TRANSDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message) {
  if (message.type == toolkit::Message::Type::Init) {
    OnInit(dialog);
    return true;
  }
  if (message.id >= kFirstClass && message.id <= kLastClass) {
    // Refilling puts the selection back on "<None>".
    stats::GetTransList(dialog, kList, stats::CheckR(dialog, kFirstClass, kLastClass));
    return true;
  }
  switch (message.id) {
    case kIdOk:
      OnOk(dialog);
      return true;
    case kIdCancel:
      dialog.End(0);
      return true;
    default:
      return false;
  }
}

}  // namespace editor

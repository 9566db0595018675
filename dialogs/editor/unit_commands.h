// The unit commands of the main window: Replace, Max, Max all and Delete.
// The main window calls them only while a game is loaded and a unit is shown.
#pragma once

#include "toolkit/toolkit.h"

namespace editor {

void Replace(toolkit::Dialog& window);  // also needs the catalogue
void Max(toolkit::Dialog& window);
void MaxAll(toolkit::Dialog& window);
void Delete(toolkit::Dialog& window);

}  // namespace editor

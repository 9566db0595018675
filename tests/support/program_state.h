// Puts the program's state back as it is at program start, for test fixtures
// that run its windows one test after another in one process.
#pragma once

// No game loaded (image, file name, unit positions, side 1, no selection,
// the initial limits), no catalogue (EQP 1), the statistics editor closed
// (real file opener), no Options limits, no equipment file found by NEW, and
// the settings as before they are read: no equipment file or folder, empty
// presets, every flag off, and the default executable, fallback and bin
// folders.
void ResetProgramState();

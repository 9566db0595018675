// Puts the editor program's state back as it is at program start, for test
// fixtures that run its windows one test after another in one process.
#pragma once

// No game loaded (image, file name, unit positions, side 1, no selection,
// the initial limits), no catalogue (EQP 1), the statistics editor closed and
// no equipment file or folder named in the settings.
void ResetProgramState();

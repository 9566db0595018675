// The two dialogs that locate the equipment file: "NEW" at a first run and
// "UNABLE" when the recorded path cannot be opened.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

namespace app {

extern std::int16_t EQPFOUND;  // NEW's last Browse returned a file named panzequp.eqp

int NewDlg(toolkit::Dialog* owner);     // 1: location accepted and DefMax run; 0: Cancel
int UnableDlg(toolkit::Dialog* owner);  // 1: catalogue read from the path given; 0: Cancel
bool NEWDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);
bool UNABLEDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

}  // namespace app

// The program's entry on Windows: native dialogs, then the start-up sequence.
#include "app/startup.h"
#include "toolkit/win32/win32_backend.h"

int main() { return toolkit::win32::RunApplication(app::WinMain); }

// The program's entry: real windows on Qt, then the start-up sequence.
#include "app/startup.h"
#include "toolkit/qt/qt_backend.h"

int main(int argc, char** argv) { return toolkit::qt::RunApplication(argc, argv, app::WinMain); }

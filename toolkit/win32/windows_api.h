// The system's headers for the Win32 back end and its tests, without the
// macros that would rename the toolkit's own MessageBox, GetOpenFileName and
// DialogBoxParam to their system namesakes.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>

#undef MessageBox
#undef GetOpenFileName
#undef DialogBoxParam

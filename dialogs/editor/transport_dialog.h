// The transport picker "TRANSPORT": any catalogue entry, or none, becomes the
// transport of the unit at a given image position.
#pragma once

#include <cstdint>

#include "toolkit/toolkit.h"

namespace editor {

// 1 after OK (the transport number was written), 0 after Cancel.
int ChTrans(toolkit::Dialog* owner, std::uint32_t pos);
bool TRANSDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

}  // namespace editor

// The unit information dialog "INFO": name, country and kills of a unit, and
// its mounted, visible and has-moved flags.
#pragma once

#include <cstdint>

#include "common/fixed_text.h"
#include "toolkit/toolkit.h"

namespace editor {

// 1 after OK (the flags were written into the record at `pos`), 0 after Cancel.
int InfoDlg(toolkit::Dialog* owner, std::uint32_t pos);
bool INFODLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);
// The country name of a unit's country code, "Unidentified" when unknown.
void GetCountry(common::FixedText<14>& result, int code);

}  // namespace editor

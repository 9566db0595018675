// Lists read from a dialog's template, for tests of its layout.
#pragma once

#include <vector>

#include "toolkit/toolkit.h"

// The ids of the template's controls, in template order.
inline std::vector<int> ControlIds(const toolkit::Template& tmpl) {
  std::vector<int> ids;
  for (const toolkit::Control& c : tmpl.controls) ids.push_back(c.id);
  return ids;
}

// The ids of its controls with a tab stop, in template order: the order Tab
// moves the focus in.
inline std::vector<int> TabStops(const toolkit::Template& tmpl) {
  std::vector<int> ids;
  for (const toolkit::Control& c : tmpl.controls)
    if (c.style & toolkit::style::kTabStop) ids.push_back(c.id);
  return ids;
}

// Lists read from a dialog's template, for tests of its layout.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <span>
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

// Each control of the template, in order, as `expected` lists it: id, kind,
// text, place and style.
inline void ExpectControls(const toolkit::Template& tmpl,
                           std::span<const toolkit::Control> expected) {
  ASSERT_EQ(tmpl.controls.size(), expected.size()) << tmpl.name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const toolkit::Control& got = tmpl.controls[i];
    const toolkit::Control& want = expected[i];
    SCOPED_TRACE(testing::Message() << tmpl.name << " control " << i << " (id " << want.id
                                    << ", \"" << want.text << "\")");
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.rect, want.rect);
    EXPECT_EQ(got.style, want.style);
  }
}

// The window that tests of the savegame module run in: the main window's unit
// list (101), value fields (102-110) and transport field (115), and a "Close"
// button (1) that ends it. Template "FIELDS", opened as "Fields".
#pragma once

#include "tests/support/headless_test.h"

class FieldsTest : public HeadlessTest {
 protected:
  void SetUp() override;
  // Opens the window, runs the steps in it and closes it.
  void Run(toolkit::headless::Script steps);
};

// Base fixture for dialog tests on the headless back end: installs a fresh
// back end for each test and fails the test if script steps were left over.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "toolkit/headless/headless.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { toolkit::SetBackend(&backend); }
  void TearDown() override {
    toolkit::SetBackend(nullptr);
    EXPECT_EQ(backend.steps_left(), 0u) << "script steps were never used";
  }
  void Script(toolkit::headless::Script script) { backend.SetScript(std::move(script)); }
  // Every way a user cancels a dialog: its "Cancel" button (2), Escape, and
  // the window system's close request.
  static std::vector<toolkit::headless::Step> EveryWayOfCancelling() {
    namespace user = toolkit::headless::user;
    return {user::Click(toolkit::kIdCancel), user::Press(toolkit::headless::Key::Escape),
            user::Close()};
  }

  toolkit::headless::Backend backend;
};

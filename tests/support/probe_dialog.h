// A small dialog used to test the toolkit itself on every back end: one of
// each control kind, and a procedure that records every message it gets.
#pragma once

#include <vector>

#include "toolkit/toolkit.h"

namespace probe {

inline constexpr int kEdit = 101;
inline constexpr int kReadOnly = 102;
inline constexpr int kList = 103;
inline constexpr int kPath = 104;  // an edit holding a file's path
inline constexpr int kRadioOne = 110;
inline constexpr int kRadioTwo = 111;
inline constexpr int kRadioThree = 112;
inline constexpr int kTick = 120;
inline constexpr int kPress = 130;
inline constexpr int kGroup = 140;

// "Probe": every kind of control, "OK" (1) as its default button.
extern const toolkit::Template kProbe;
// "Bare": an edit, two push buttons and no default button.
extern const toolkit::Template kBare;

struct Recorder {
  std::vector<toolkit::Message> messages;
  std::vector<bool> tick_state_at_command;   // state of kTick when its command came
  std::vector<bool> radio_two_at_command;    // state of kRadioTwo when a radio command came
  std::vector<int> end_on;                    // ids whose command ends the dialog with the id
  bool post_on_init = false;                  // Init posts command kPress
};

// The recorder the probe procedure writes to; reset it before each test.
Recorder& Record();

// Records every message; ends the dialog with the command's id for ids in
// Record().end_on.
bool PROBEDLGPROC(toolkit::Dialog& dialog, const toolkit::Message& message);

}  // namespace probe

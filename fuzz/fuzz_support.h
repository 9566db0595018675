// What every fuzz target shares: a headless user who answers each message
// box at once, a scratch directory for the files the real loaders read, the
// program's globals put back to their start values, and a check that aborts
// with a message so that libFuzzer keeps the input that broke a property.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/headless/headless.h"

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// The headless back end, but a message box never waits for a script step:
// it is recorded and answered with OK at once, and the question before
// unsaved changes are dropped is answered No and only counted. So a script
// need not know beforehand which input brings up a box.
class AnsweringBackend : public toolkit::headless::Backend {
 public:
  using toolkit::headless::Backend::Backend;

  int ShowMessage(toolkit::Dialog* owner, std::string_view text, std::string_view caption,
                  toolkit::Icon icon, toolkit::Buttons buttons) override;

  const std::vector<toolkit::headless::ShownMessage>& shown() const { return shown_; }
  int drop_questions() const { return drop_questions_; }

 private:
  std::vector<toolkit::headless::ShownMessage> shown_;
  int drop_questions_ = 0;
};

// Installs a fresh answering back end for one input and uninstalls it after.
class Session {
 public:
  Session() { toolkit::SetBackend(&backend); }
  ~Session() { toolkit::SetBackend(nullptr); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  AnsweringBackend backend;
};

// A step for after a command the procedure may refuse with "Illegal Value!":
// while such a box came up since the last look (`seen` counts the boxes
// looked at), the user corrects the field the focus went to (`repair`) and
// gives the command again (`again`), at most `limit` times; then the command
// must have been accepted. Other boxes (a question, say) are no refusal.
toolkit::headless::Step Retry(const AnsweringBackend& backend, std::size_t& seen,
                              std::function<void(toolkit::headless::HeadlessDialog&)> repair,
                              std::function<void(toolkit::headless::HeadlessDialog&)> again,
                              int limit);
// The user's command again, as the headless back end delivers it: a click,
// or a list line chosen anew.
std::function<void(toolkit::headless::HeadlessDialog&)> ClickAgain(toolkit::DialogProc proc,
                                                                   int id);
std::function<void(toolkit::headless::HeadlessDialog&)> SelectAgain(toolkit::DialogProc proc,
                                                                    int list, int line);

// The catalogue by a second reading of an equipment file's frame: a name
// runs to its zero byte, the end of its field or the end of the file, and
// keeps 19 characters; a class byte beyond the end is 0.
struct Catalogue {
  static constexpr int kTypes = 424;
  static constexpr int kAll = 17;  // the "All" filter of the picker and the editor
  explicit Catalogue(std::span<const std::uint8_t> file);
  // The names of a class (or of all, for kAll) in catalogue order.
  std::vector<std::string> Lines(int filter) const;
  // The first index of that name, or -1.
  int First(std::string_view name) const;

  std::vector<std::string> names;
  std::vector<std::uint8_t> classes;
};

// A directory of this process's own under TMPDIR, removed when the process
// ends by returning from main; libFuzzer ends a crashed run without that, so
// scripts/run-fuzzers.sh points TMPDIR at a short folder it removes.
const std::filesystem::path& ScratchDir();
// Creates or replaces the file; aborts when it cannot be written. A path the
// editor would refuse (over 79 characters) ends the run with a message
// instead: that is the setup's fault, not the input's.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Bytes ReadFile(const std::filesystem::path& path);

// Every program-wide value back to what a fresh start has: no game, no
// catalogue (424 empty names), the statistics editor closed, empty settings.
void ResetProgram();

// Aborts with the message when the property does not hold.
void Require(bool holds, std::string_view what);
// The first position where two byte strings differ, for messages.
std::string FirstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// An independent reading of a typed number: the first max_chars characters
// through strtol (same white space, sign and digits), magnitude capped at
// INT32_MAX as the editor caps it.
std::int32_t ExpectedNumber(std::string_view text, std::size_t max_chars);

}  // namespace fuzz

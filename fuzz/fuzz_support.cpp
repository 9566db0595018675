/*
 * Stands in for the user and for a second opinion, so that a fuzz target can drive the editor and
 * check what it did. AnsweringBackend collects message boxes, and a step from Retry reads that
 * list from the caller's own position to learn whether a command was refused, then replays it
 * through a closure from ClickAgain or SelectAgain. Catalogue and ExpectedNumber work out results
 * without the editor's own parsers, and Require turns a disagreement into an abort. ResetProgram
 * must run before a target loads its files, because it clears what a load fills in.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/utf8.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window.h"
#include "dialogs/editor/value_fields.h"
#include "dialogs/stats/catalogue.h"
#include "dialogs/stats/class_lists.h"
#include "dialogs/stats/stats_dialog.h"
#include "model/equipment/catalogue.h"
#include "settings/settings.h"

namespace fuzz {

int AnsweringBackend::ShowMessage(toolkit::Dialog* owner, std::string_view text,
                                  std::string_view caption, toolkit::Icon icon,
                                  toolkit::Buttons buttons) {
  // The question before unsaved changes are dropped: No, as the scripts
  // leave without saving; counted apart from the boxes the targets check.
  if (buttons == toolkit::Buttons::YesNoCancel) {
    // The button set alone decides, not the text: a box with Yes, No and Cancel is counted here
    // and does not reach shown().
    ++drop_questions_;
    return toolkit::kIdNo;
  }
  // The texts are copied, since the caller's views need not outlive the call. A box without an
  // owner is kept under an empty dialog name.
  shown_.push_back({owner ? std::string(owner->Tmpl().name) : std::string(), std::string(text),
                    std::string(caption), icon, buttons});
  return toolkit::kIdOk;
}

toolkit::headless::Step Retry(const AnsweringBackend& backend, std::size_t& seen,
                              std::function<void(toolkit::headless::HeadlessDialog&)> repair,
                              std::function<void(toolkit::headless::HeadlessDialog&)> again,
                              int limit) {
  // The step holds backend and seen by reference, so both must outlive the script that runs it.
  return toolkit::headless::user::Inspect([&backend, &seen, repair = std::move(repair),
                                           again = std::move(again),
                                           limit](toolkit::headless::HeadlessDialog& dialog) {
    // With a limit of 2 the command is repaired twice, and a third refusal aborts; with 0 the
    // first refusal does.
    for (int tries = 0;; ++tries) {
      bool refused = false;
      // Moves past other boxes too, so that an old refusal is not counted again after the repair.
      for (; seen < backend.shown().size(); ++seen)
        refused = refused || backend.shown()[seen].text.starts_with("Illegal Value!");
      if (!refused) return;
      Require(tries < limit, "the command is accepted once corrected");
      repair(dialog);
      again(dialog);
    }
  });
}

std::function<void(toolkit::headless::HeadlessDialog&)> ClickAgain(toolkit::DialogProc proc,
                                                                   int id) {
  return [proc, id](toolkit::headless::HeadlessDialog& dialog) {
    proc(dialog, toolkit::Message::Command(id, toolkit::Notify::Clicked));
  };
}

std::function<void(toolkit::headless::HeadlessDialog&)> SelectAgain(toolkit::DialogProc proc,
                                                                    int list, int line) {
  return [proc, list, line](toolkit::headless::HeadlessDialog& dialog) {
    if (dialog.ListSelection(list) == line) return;  // no change, no notification
    // The line is set before the notification, so that the procedure finds the new selection when
    // it handles the message.
    dialog.ListSelect(list, line);
    proc(dialog, toolkit::Message::Command(list, toolkit::Notify::SelChange));
  };
}

Catalogue::Catalogue(std::span<const std::uint8_t> file) {
  // Record 2, for example, starts at 52 + 2 * 50 = 152 and has its class byte at 172.
  constexpr std::size_t kFirstRecord = 52, kRecordSize = 50, kNameSize = 20, kClassOffset = 20;
  for (std::size_t i = 0; i < kTypes; ++i) {
    const std::size_t pos = kFirstRecord + kRecordSize * i;
    std::string name;
    for (std::size_t k = 0; k < kNameSize && pos + k < file.size() && file[pos + k] != 0; ++k)
      name.push_back(static_cast<char>(file[pos + k]));
    // A field of 20 characters without a zero byte loses its last one.
    if (name.size() > kNameSize - 1) name.resize(kNameSize - 1);
    // Pushed even when the record lies beyond the end of the file, so names and classes keep
    // kTypes entries each and share their indexes.
    names.push_back(name);
    classes.push_back(pos + kClassOffset < file.size() ? file[pos + kClassOffset] : 0);
  }
}

std::vector<std::string> Catalogue::Lines(int filter) const {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (filter == kAll || classes[i] == filter) lines.push_back(names[i]);
  return lines;
}

int Catalogue::First(std::string_view name) const {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

namespace {

struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "muro-fuzz-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so the path is taken from pattern only
    // after the call.
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    path = pattern;
  }
  ~Scratch() {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& ScratchDir() {
  static const Scratch scratch;
  return scratch.path;
}

void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  if (common::Utf8Chars(path.string()) > settings::PathText::kCapacity) {
    std::fprintf(stderr,
                 "\nERROR: the scratch file %s is longer than the editor's %zu characters;"
                 " set TMPDIR to a shorter folder\n",
                 path.c_str(), settings::PathText::kCapacity);
    // Leaves without abort, which would make libFuzzer keep the input as a failure.
    std::_Exit(1);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails late still shows in the check that follows.
  out.close();
  Require(static_cast<bool>(out), "the scratch file could be written");
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // A file that cannot be measured reads as empty, just like one of length zero.
  if (error) return {};
  Bytes bytes(size);
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void ResetProgram() {
  editor::ReleaseImage();
  editor::szFileName.clear();
  editor::PosArr.fill(0);
  editor::AXIS = 1;
  editor::curPos = 0;
  editor::curSel = 0;
  editor::InitLim();
  editor::LOAD = 0;
  stats::EQP = 1;
  stats::ClearCatalogue();
  stats::ResetStatsEditor();
  stats::sI = 0;
  settings::szEqpName.clear();
  settings::szDirName.clear();
  // The backups a save makes go to the scratch folder, not beside the target.
  settings::SetExecutablePath(ScratchDir() / "muro");
  for (auto& preset : settings::MaxArr) preset.clear();
  settings::MaxTrue.fill(0);
}

void Require(bool holds, std::string_view what) {
  if (holds) return;
  std::fprintf(stderr, "\nPROPERTY BROKEN: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

std::string FirstDifference(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  if (a.size() != b.size())
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  // The lengths are equal here, so testing one iterator is enough. The bytes 1 2 3 and 1 5 3 give
  // "byte 1: 2 against 5".
  const auto [x, y] = std::ranges::mismatch(a, b);
  if (x == a.end()) return "no difference";
  return "byte " + std::to_string(x - a.begin()) + ": " + std::to_string(*x) + " against " +
         std::to_string(*y);
}

std::int32_t ExpectedNumber(std::string_view text, std::size_t max_chars) {
  // strtol needs a zero-terminated string, which a view does not promise. "12345678" with
  // max_chars 3 reads as 123.
  const std::string head(text.substr(0, std::min(text.size(), max_chars)));
  errno = 0;
  const long value = std::strtol(head.c_str(), nullptr, 10);
  // strtol stops at the limits of long, which are at or beyond these bounds, so the caps hold
  // whether long has 32 or 64 bits.
  if (value >= INT32_MAX) return INT32_MAX;
  if (value <= -INT32_MAX) return -INT32_MAX;
  return static_cast<std::int32_t>(value);
}

}  // namespace fuzz

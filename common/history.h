// The undo and redo history of an image (common/image.h), which feeds it
// every change. A step keeps only the bytes it changed, each with its old
// and its new value, packed into one shared log, so ten thousand small
// steps cost a few hundred kilobytes whatever the image's size. The state
// as on disk is kept as a place in the history, so "unsaved" is decided by
// the bytes without a second copy of the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace common {

// Bytes [pos, pos + size).
struct ByteRange {
  std::uint32_t pos = 0;
  std::uint32_t size = 0;
  friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// What one undo or redo did.
struct StepResult {
  bool done = false;              // there was a step to take
  std::vector<ByteRange> ranges;  // the bytes it wrote back, in ascending order
  bool resized = false;           // the length changed as well
  bool whole = false;             // a step of the whole content (a restore)
};

class History {
 public:
  // No steps, and `bytes` as they are count as the content on disk.
  void Clear();

  // Steps nest: the writes until the outermost End form one step.
  void Begin() { ++depth_; }
  void End(std::span<const std::uint8_t> bytes);
  bool StepOpen() const { return depth_ > 0; }

  // Called before bytes[pos, pos + incoming.size()) take `incoming`, with at
  // least one byte changing, inside an open step.
  void Record(std::span<const std::uint8_t> bytes, std::uint32_t pos,
              std::span<const std::uint8_t> incoming);
  // Called before `bytes` is replaced whole by `incoming`, outside a step:
  // one step of the bytes that differ (and the tail when the length changes).
  void RecordWhole(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> incoming);

  bool CanUndo() const { return depth_ == 0 && done_ > 0; }
  bool CanRedo() const { return depth_ == 0 && done_ < ends_.size(); }
  // Nothing is done while a step is open.
  StepResult Undo(std::vector<std::uint8_t>& bytes);
  StepResult Redo(std::vector<std::uint8_t>& bytes);
  std::size_t Steps() const { return ends_.size(); }
  std::size_t StepsDone() const { return done_; }

  // `bytes` are now what the file holds (after a save). An open step is
  // closed first, so that the state is a place in the history.
  void MarkSaved(std::span<const std::uint8_t> bytes);
  // True when `bytes` differ from the content marked as on disk.
  bool Unsaved(std::span<const std::uint8_t> bytes) const;
  // The content marked as on disk, rebuilt from `bytes` and the steps.
  std::vector<std::uint8_t> SavedBytes(std::span<const std::uint8_t> bytes) const;

  // The memory the history holds, in bytes.
  std::size_t Footprint() const;

 private:
  struct Saved {
    std::uint32_t size = 0;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> bytes;  // by position
  };
  // Drops the steps that were undone, keeping the content on disk known.
  void DropRedo(std::span<const std::uint8_t> bytes);
  // The content on disk where it may differ from `bytes`.
  Saved SavedContent(std::span<const std::uint8_t> bytes) const;
  StepResult Apply(std::size_t step, bool forward, std::vector<std::uint8_t>& bytes);
  void Changed() { unsaved_.reset(); }

  std::vector<std::uint8_t> log_;    // the steps one after the other
  std::vector<std::uint64_t> ends_;  // where each step ends in the log
  std::size_t done_ = 0;             // steps done; the rest can be redone
  int depth_ = 0;
  // The open step: the first old bytes of each run it wrote, by position.
  std::map<std::uint32_t, std::vector<std::uint8_t>> open_;
  // The content on disk: the content after `saved_at_` steps, with `saved_`
  // laid over it when the steps that led there were dropped.
  std::size_t saved_at_ = 0;
  std::optional<Saved> saved_;
  mutable std::optional<bool> unsaved_;
};

}  // namespace common

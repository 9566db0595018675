// A whole file held in memory, and the one way its bytes are read and
// written. Every write, whatever its size, ends in Image::Write, so that a
// history of changes (undo, a list of changes) is kept in one place and no
// dialog or command has to know about it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/history.h"

namespace common {

class Image {
 public:
  Image() = default;
  explicit Image(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  // The length; an image never holds more than 32-bit positions reach.
  std::uint32_t Size() const { return static_cast<std::uint32_t>(bytes_.size()); }
  bool Empty() const { return bytes_.empty(); }
  // The whole content, for readers that take a span, the save and a diff.
  std::span<const std::uint8_t> Bytes() const { return bytes_; }

  // The byte at pos; 0 outside the image.
  std::uint8_t Byte(std::uint64_t pos) const;
  // The 16-bit number at pos, low byte first; 0 unless both bytes are inside.
  std::uint16_t Word(std::uint64_t pos) const;

  // Writes inside the image only: a write that would reach outside changes
  // nothing and returns false. A write that changes bytes is recorded in
  // the open step, or, outside a step, is a step of its own.
  bool SetByte(std::uint64_t pos, std::uint8_t value);
  bool SetWord(std::uint64_t pos, std::uint16_t value);
  bool Write(std::uint64_t pos, std::span<const std::uint8_t> bytes);

  // The whole content at once, as read from its file (a load): the history
  // starts afresh and the content counts as saved. Release empties both.
  void Assign(std::vector<std::uint8_t> bytes);
  void Release();
  // The whole content at once as one step that can be undone (a restore).
  // Refused inside an open step or beyond 32-bit positions.
  bool Restore(std::vector<std::uint8_t> bytes);

  // One step of the history per user action: the writes between BeginStep
  // and the matching EndStep (steps nest) are undone and redone together.
  void BeginStep() { history_.Begin(); }
  void EndStep() { history_.End(bytes_); }
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // Undo or redo one step and say what it changed; nothing inside a step.
  StepResult Undo() { return history_.Undo(bytes_); }
  StepResult Redo() { return history_.Redo(bytes_); }

  // The content is now the file's (after a save); the history stays.
  void MarkSaved() { history_.MarkSaved(bytes_); }
  // True when the content differs from the file as last read or written.
  bool Unsaved() const { return history_.Unsaved(bytes_); }
  // The file's content as last read or written, for a list of the changes.
  std::vector<std::uint8_t> SavedBytes() const { return history_.SavedBytes(bytes_); }
  const History& history() const { return history_; }

 private:
  std::vector<std::uint8_t> bytes_;
  History history_;
};

// The writes of one user action, as one step while it lives.
class ImageStep {
 public:
  explicit ImageStep(Image& image) : image_(image) { image_.BeginStep(); }
  ~ImageStep() { image_.EndStep(); }
  ImageStep(const ImageStep&) = delete;
  ImageStep& operator=(const ImageStep&) = delete;

 private:
  Image& image_;
};

}  // namespace common

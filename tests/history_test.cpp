// The image's history: steps, undo and redo with what they changed, the
// state as on disk, and a long random run checked against whole copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "common/image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using common::ByteRange;
using common::Image;

Bytes Counting(std::size_t n) {
  Bytes bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

Bytes Content(const Image& image) { return {image.Bytes().begin(), image.Bytes().end()}; }

TEST(History, AStepUndoesAndRedoesItsWritesAndNamesTheBytes) {
  Image image(Counting(100));
  {
    common::ImageStep step(image);
    image.SetByte(12, 200);
    image.SetWord(10, 0xABCD);  // touches 12's run: one range 10..12
    image.SetByte(40, 1);
    image.SetByte(41, 41);  // its own value: not a change
    {
      common::ImageStep inner(image);  // nested: still the same step
      image.SetByte(50, 0);
    }
    EXPECT_FALSE(image.CanUndo());
    EXPECT_FALSE(image.Undo().done);  // not while the step is open
  }
  EXPECT_EQ(image.history().Steps(), 1u);
  Bytes after = Counting(100);
  after[10] = 0xCD, after[11] = 0xAB, after[12] = 200, after[40] = 1, after[50] = 0;
  EXPECT_EQ(Content(image), after);

  const common::StepResult undone = image.Undo();
  EXPECT_TRUE(undone.done);
  EXPECT_FALSE(undone.resized);
  EXPECT_FALSE(undone.whole);
  EXPECT_EQ(undone.ranges, (std::vector<ByteRange>{{10, 3}, {40, 1}, {50, 1}}));
  EXPECT_EQ(Content(image), Counting(100));
  EXPECT_FALSE(image.Undo().done);

  EXPECT_EQ(image.Redo().ranges, undone.ranges);
  EXPECT_EQ(Content(image), after);
  EXPECT_FALSE(image.Redo().done);
}

TEST(History, OnlyChangesMakeStepsAndAWriteOutsideAStepIsOne) {
  Image image(Counting(10));
  EXPECT_TRUE(image.SetByte(3, 3));  // the same value
  EXPECT_FALSE(image.SetByte(10, 1));
  EXPECT_FALSE(image.Write(9, Bytes{1, 2}));
  {
    common::ImageStep step(image);
    image.SetByte(4, 99);
    image.SetByte(4, 4);  // and back: an empty step is none
  }
  EXPECT_EQ(image.history().Steps(), 0u);
  image.SetByte(1, 50);
  image.SetByte(2, 60);
  EXPECT_EQ(image.history().Steps(), 2u);
  image.Undo();
  // Writing a byte's own value keeps what can be redone; a change drops it.
  image.SetByte(5, 5);
  EXPECT_TRUE(image.CanRedo());
  image.SetByte(6, 66);
  EXPECT_FALSE(image.CanRedo());
  EXPECT_EQ(image.history().Steps(), 2u);
}

TEST(History, UnsavedFollowsTheBytesAcrossUndoRedoAndSave) {
  Image image(Counting(64));
  EXPECT_FALSE(image.Unsaved());
  image.SetByte(7, 70);
  EXPECT_TRUE(image.Unsaved());
  image.Undo();
  EXPECT_FALSE(image.Unsaved());  // back to the file's content
  image.Redo();
  EXPECT_TRUE(image.Unsaved());
  image.SetByte(7, 7);  // a second step that puts the byte back
  EXPECT_FALSE(image.Unsaved());

  image.SetByte(8, 80);
  image.MarkSaved();
  EXPECT_FALSE(image.Unsaved());
  image.Undo();  // the history stays across a save
  EXPECT_TRUE(image.Unsaved());
  image.Redo();
  EXPECT_FALSE(image.Unsaved());

  // Saved, then the saved step undone and dropped by another step that
  // writes the same bytes: as on disk again.
  image.Undo();
  image.SetByte(8, 80);
  EXPECT_FALSE(image.CanRedo());
  EXPECT_FALSE(image.Unsaved());
  image.Undo();
  EXPECT_TRUE(image.Unsaved());
  image.SetByte(9, 90);
  EXPECT_TRUE(image.Unsaved());

  // An open step counts before it ends.
  image.Assign(Counting(64));
  image.BeginStep();
  image.SetByte(1, 10);
  EXPECT_TRUE(image.Unsaved());
  image.SetByte(1, 1);
  EXPECT_FALSE(image.Unsaved());
  image.EndStep();
}

TEST(History, ARestoreIsOneStepOfTheBytesThatDiffer) {
  const struct {
    const char* what;
    std::size_t length;
  } cases[] = {{"same length", 100}, {"longer", 130}, {"shorter", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image(Counting(100));
    image.SetByte(0, 0xEE);
    Bytes backup(c.length, 0);
    for (std::size_t i = 0; i < c.length; ++i) backup[i] = static_cast<std::uint8_t>(i);
    backup[20] = 1, backup[21] = 2, backup[55] = 3;
    ASSERT_TRUE(image.Restore(backup));
    EXPECT_EQ(Content(image), backup);
    EXPECT_EQ(image.history().Steps(), 2u);
    EXPECT_TRUE(image.Unsaved());

    const common::StepResult undone = image.Undo();
    EXPECT_EQ(undone.resized, c.length != 100);
    EXPECT_TRUE(undone.whole);
    EXPECT_EQ(undone.ranges, (std::vector<ByteRange>{{0, 1}, {20, 2}, {55, 1}}));
    Bytes before = Counting(100);
    before[0] = 0xEE;
    EXPECT_EQ(Content(image), before);
    EXPECT_FALSE(image.Undo().whole);
    EXPECT_FALSE(image.Unsaved());
    image.Redo();
    EXPECT_TRUE(image.Redo().whole);
    EXPECT_EQ(Content(image), backup);
    // The restored content saved: undoing the restore leaves it unsaved.
    image.MarkSaved();
    image.Undo();
    EXPECT_TRUE(image.Unsaved());
    // Without a step for the same content; not inside an open step.
    image.Redo();
    ASSERT_TRUE(image.Restore(backup));
    EXPECT_EQ(image.history().Steps(), 2u);
    image.BeginStep();
    EXPECT_FALSE(image.Restore(Counting(100)));
    image.EndStep();
    // Another length and back to the content on disk: nothing unsaved.
    image.Restore(Counting(70));
    image.Restore(backup);
    EXPECT_FALSE(image.Unsaved());
    // A load of another file starts afresh.
    image.Assign(Counting(10));
    EXPECT_FALSE(image.CanUndo());
    EXPECT_FALSE(image.Unsaved());
  }
}

// Every operation, at random, against a model that keeps whole copies: the
// content after each, "unsaved" exactly when it differs from the copy last
// marked saved, and that copy rebuilt from the history.
TEST(History, ARandomRunMatchesWholeCopies) {
  std::mt19937 random(27);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  Image image(Counting(48));
  std::vector<Bytes> states{Counting(48)};  // the content after each step
  std::size_t done = 0;
  Bytes saved = Counting(48);
  // A write in the model: a change drops what could be redone.
  bool dropped = false;
  Bytes open;
  const auto write = [&](std::size_t pos, const Bytes& part) {
    image.Write(pos, part);
    if (pos + part.size() > open.size()) return;
    if (!std::equal(part.begin(), part.end(), open.begin() + static_cast<std::ptrdiff_t>(pos)))
      dropped = true;
    std::copy(part.begin(), part.end(), open.begin() + static_cast<std::ptrdiff_t>(pos));
  };
  const auto close = [&] {
    if (dropped) states.resize(done + 1);
    if (open != states[done]) {
      states.push_back(open);
      ++done;
    }
  };
  for (int i = 0; i < 4000; ++i) {
    dropped = false;
    open = states[done];
    const Bytes part(1 + below(3), static_cast<std::uint8_t>(below(4)));
    switch (below(10)) {
      case 0: case 1: case 2: case 3: {  // a step of a few writes
        image.BeginStep();
        for (std::size_t w = 1 + below(4); w > 0; --w)
          write(below(open.size()), Bytes(1 + below(3), static_cast<std::uint8_t>(below(4))));
        image.EndStep();
        close();
        break;
      }
      case 4: case 5:
        image.Undo();
        if (done > 0) --done;
        break;
      case 6:
        image.Redo();
        if (done + 1 < states.size()) ++done;
        break;
      case 7:
        image.MarkSaved();
        saved = states[done];
        break;
      case 8: {  // a restore, at times of another length
        Bytes other = states[done];
        if (below(4) == 0) other.resize(40 + below(16), 9);
        for (auto& b : other)
          if (below(8) == 0) b = static_cast<std::uint8_t>(below(4));
        image.Restore(other);
        dropped = other != open;
        open = other;
        close();
        break;
      }
      default:  // a write of its own
        write(below(open.size()), part);
        close();
        break;
    }
    ASSERT_EQ(image.history().Steps(), states.size() - 1) << "operation " << i;
    ASSERT_EQ(image.history().StepsDone(), done) << "operation " << i;
    ASSERT_EQ(Content(image), states[done]) << "operation " << i;
    ASSERT_EQ(image.Unsaved(), states[done] != saved) << "operation " << i;
    ASSERT_EQ(image.SavedBytes(), saved) << "operation " << i;
  }
}

}  // namespace

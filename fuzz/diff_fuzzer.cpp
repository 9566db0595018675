// Any file compared with itself changed: its first two bytes say how (bit 0
// of the first: as an equipment file; the rest: which bytes change and
// whether the end is cut off), the rest is the old content. The list is
// empty exactly when the two are alike, ordered as the file is, and its
// groups of other bytes lie inside the files. The same change made as a
// restore of the image is undone and redone byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/image.h"
#include "fuzz/fuzz_support.h"
#include "model/equipment/diff.h"
#include "model/savegame/diff.h"

namespace {

using fuzz::Bytes;
using fuzz::Require;

std::string Same(std::string_view text) { return std::string(text); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool equipment = (data[0] & 1) != 0;
  const std::size_t stride = 1 + static_cast<std::size_t>(data[0] >> 1) * 97;
  const Bytes before(data + 2, data + size);
  Bytes after = before;
  for (std::size_t i = data[1]; i < after.size(); i += stride) after[i] ^= data[0] | 0x40;
  if ((data[1] & 0x80) != 0) after.resize(after.size() - std::min<std::size_t>(after.size(), data[1] & 0x7F));

  const auto list = equipment ? equipment::CompareEquipment(before, after)
                              : savegame::CompareGames(before, after, [](std::uint16_t n) {
                                  return n % 3 == 0 ? std::string() : "Type " + std::to_string(n);
                                });
  Require(list.empty() == (before == after), "a change exactly when the files differ");
  const std::size_t longer = std::max(before.size(), after.size());
  std::uint32_t last = 0;
  for (const auto& change : list) {
    Require(change.pos >= last, "the changes in the file's order");
    last = change.pos;
    if (change.kind == changes::Kind::OtherBytes)
      Require(change.pos <= change.last && change.last < longer &&
                  change.count <= std::uint64_t{change.last} - change.pos + 1 && change.count > 0,
              "other bytes lie inside the files");
    if (change.kind == changes::Kind::Layout)
      Require(change.count == changes::DifferingBytes(before, after) && list.size() == 1,
              "another layout is compared byte for byte");
    Require(!changes::Line(change, {"->", "-", Same}).empty(), "every change has its line");
  }

  common::Image image(before);
  Require(image.Restore(after), "a restore is taken");
  Require(std::ranges::equal(image.Bytes(), after) && image.Unsaved() == (before != after),
          "a restore brings the content");
  image.Undo();
  Require(std::ranges::equal(image.Bytes(), before) && !image.Unsaved(),
          "its undo brings the old content back");
  image.Redo();
  Require(std::ranges::equal(image.Bytes(), after) && image.SavedBytes() == before,
          "its redo the new one, with the old one still on disk");
  return 0;
}

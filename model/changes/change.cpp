/*
 * Merges the changes a caller found between two images with the differing bytes that none of them
 * explains, and words each entry as a line. The caller hands each change to Builder::Add with the
 * byte ranges it accounts for; Finish then walks both images, takes those ranges out of the
 * differing runs, groups the rest and returns everything by position. Line works on one Change at
 * a time and needs no Builder.
 */
#include "model/changes/change.h"

#include <algorithm>
#include <optional>

#include "common/windows_1252.h"

namespace changes {
namespace {

// Other bytes closer than this to the group before join it, unless a
// change lies between.
constexpr std::uint64_t kJoin = 16;

std::string AsItIs(std::string_view text) { return std::string(text); }

std::string Counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// Both notations take text in Windows-1252, so only this one converts it. \x96 below is the same
// en dash in that character set, which has no arrow, hence "->".
const Notation kUtf8{"\u2192", "\u2013", common::Windows1252ToUtf8};
const Notation kWindows1252{"->", "\x96", AsItIs};

std::string Line(const Change& change, const Notation& notation) {
  const auto text = [&](const std::string& game_text) { return notation.text(game_text); };
  std::string line;
  switch (change.kind) {
    case Kind::OtherBytes:
      line = Counted(change.count, "other byte at ", "other bytes at ") + std::to_string(change.pos);
      // The count may be smaller than the span, as a group can run across equal or explained
      // bytes: 3 other bytes at 40–45.
      if (change.last != change.pos)
        line += std::string(notation.dash) + std::to_string(change.last);
      return line;
    case Kind::Layout:
    case Kind::Kinds:
      return std::string(change.kind == Kind::Layout ? "the unit tables differ in place; "
                                                     : "the files are of different kinds; ") +
             Counted(change.count, "byte differs", "bytes differ");
    case Kind::Value:
    case Kind::Added:
    case Kind::Removed: break;
  }
  line = change.where;
  if (change.slot >= 0) line.append(" ").append(std::to_string(change.slot));
  if (!change.name.empty()) line.append(" ").append(text(change.name));
  if (change.kind == Kind::Added) return line + ": added";
  if (change.kind == Kind::Removed) return line + ": removed";
  // With neither slot nor name the colon follows the field, "where field: old -> new"; otherwise
  // it comes before it, "where 3 name: field old -> new".
  if (change.slot < 0 && change.name.empty()) line += " " + change.field + ":";
  else line += ": " + change.field;
  return line + " " + text(change.old_value) + " " + std::string(notation.arrow) + " " +
         text(change.new_value);
}

std::uint64_t DifferingBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  const std::size_t common = std::min(a.size(), b.size());
  // The tail of the longer image counts in full: 10 and 12 bytes with 3 differences in the first
  // 10 give 5.
  std::uint64_t count = std::max(a.size(), b.size()) - common;
  for (std::size_t i = 0; i < common; ++i) count += a[i] != b[i];
  return count;
}

Builder::Builder(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after)
    : before_(before), after_(after) {}

bool Builder::Differs(std::uint32_t pos, std::uint32_t size) const {
  // Added in 64 bits, since a 32-bit sum could wrap to a small end and pass the bounds test.
  const std::uint64_t end = std::uint64_t{pos} + size;
  if (end > before_.size() || end > after_.size()) return false;
  return !std::equal(before_.begin() + pos, before_.begin() + static_cast<std::ptrdiff_t>(end),
                     after_.begin() + pos);
}

void Builder::Add(Change change,
                  std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges) {
  // Replaces any pos the caller set with the lowest start of the ranges. Without ranges it stays
  // at the maximum, which sorts the change to the end.
  change.pos = UINT32_MAX;
  for (const auto& [pos, size] : ranges) {
    change.pos = std::min(change.pos, pos);
    explained_.emplace_back(pos, pos + size);
  }
  changes_.push_back(std::move(change));
}

std::vector<Change> Builder::Finish() {
  // Sorted ranges let next_explained move forward only. The stable sort keeps changes at one
  // position in the order they were added.
  std::ranges::sort(explained_);
  std::ranges::stable_sort(changes_, {}, &Change::pos);
  std::vector<Change> list;
  list.reserve(changes_.size());
  std::size_t next_change = 0;  // the first not yet in the list
  std::size_t next_explained = 0;
  // Adds the changes that lie before `pos` to the list.
  const auto changes_before = [&](std::uint64_t pos) {
    while (next_change < changes_.size() && changes_[next_change].pos < pos)
      list.push_back(std::move(changes_[next_change++]));
  };
  std::optional<Change> group;
  const auto close_group = [&] {
    if (group) list.push_back(std::move(*group));
    group.reset();
  };
  // Bytes [from, to) that differ and no change explains.
  const auto other = [&](std::uint64_t from, std::uint64_t to) {
    // The distance is taken from the group's last byte: after 100, a run at 116 still joins and
    // one at 117 starts a new group.
    if (group && (from - group->last > kJoin ||
                  (next_change < changes_.size() && changes_[next_change].pos < from)))
      close_group();
    // Must follow the closing above: the group starts no later than any change still waiting, so
    // it goes into the list first.
    changes_before(from);
    if (!group) {
      group = Change{};
      group->kind = Kind::OtherBytes;
      group->pos = static_cast<std::uint32_t>(from);
    }
    group->last = static_cast<std::uint32_t>(to - 1);
    group->count += to - from;
  };
  // A run of differing bytes, less what the changes explain.
  const auto differing = [&](std::uint64_t from, std::uint64_t to) {
    while (from < to) {
      while (next_explained < explained_.size() && explained_[next_explained].second <= from)
        ++next_explained;
      if (next_explained == explained_.size() || explained_[next_explained].first >= to) {
        other(from, to);
        return;
      }
      // For a run [10, 20) with [12, 14) explained, 10 to 11 and 14 to 19 are other bytes. A
      // change at 12 then parts them into two groups and is listed between.
      const auto [start, end] = explained_[next_explained];
      if (start > from) other(from, start);
      from = std::max<std::uint64_t>(from, end);
    }
  };
  const std::size_t common = std::min(before_.size(), after_.size());
  std::size_t i = 0;
  while (i < common) {
    i = static_cast<std::size_t>(
        std::mismatch(before_.begin() + static_cast<std::ptrdiff_t>(i),
                      before_.begin() + static_cast<std::ptrdiff_t>(common),
                      after_.begin() + static_cast<std::ptrdiff_t>(i))
            .first -
        before_.begin());
    if (i == common) break;
    std::size_t j = i;
    while (j < common && before_[j] != after_[j]) ++j;
    differing(i, j);
    i = j;
  }
  // Beyond the shorter image every byte differs.
  const std::size_t longer = std::max(before_.size(), after_.size());
  if (longer > common) differing(common, longer);
  close_group();
  // The limit lies above any 32-bit position, so changes added without ranges come out too.
  changes_before(UINT64_MAX);
  changes_.clear();
  explained_.clear();
  return list;
}

}  // namespace changes

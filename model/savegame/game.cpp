#include "model/savegame/game.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "common/bytes.h"
#include "common/file.h"
#include "common/utf8.h"
#include "model/savegame/unit_record.h"

namespace savegame {
namespace {

constexpr std::string_view kAllied = "Allied";
constexpr std::string_view kProgram = "Program";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens an existing file for reading and writing, byte for byte; never
// creates or truncates it.
File OpenForUpdate(std::string_view path) {
  return File(common::OpenFile(std::string(path).c_str(), "r+b"));
}

// A search that has met this many false candidates, closer together on
// average than kDenseGap bytes, goes on with the Horspool search.
constexpr std::size_t kDenseMisses = 4096;
constexpr std::size_t kDenseGap = 32;

// Position of the first occurrence of text in the image. A file picked by
// mistake may be large. memchr, the C library's vectorised scan, finds each
// candidate for the first byte and only candidates are compared in full:
// memory speed, where std::search steps a byte at a time. A file dense with
// that byte would make each memchr call find one byte; its rest is searched
// with std::boyer_moore_horspool_searcher, slower on ordinary files but
// skipping ahead on such a one. Either way the cost stays linear.
std::optional<std::size_t> Find(std::span<const std::uint8_t> image, std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > image.size()) return std::nullopt;
  const std::uint8_t* const data = image.data();
  const std::size_t last = image.size() - text.size();  // the last place text can start
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t misses = 0;
  for (std::size_t from = 0; from <= last;) {
    if (misses >= kDenseMisses && misses * kDenseGap > from) {
      const std::vector<std::uint8_t> pattern(text.begin(), text.end());
      const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
      const auto found = std::search(image.begin() + static_cast<std::ptrdiff_t>(from),
                                     image.end(), searcher);
      if (found == image.end()) return std::nullopt;
      return static_cast<std::size_t>(found - image.begin());
    }
    const void* hit = std::memchr(data + from, lead, last - from + 1);
    if (hit == nullptr) return std::nullopt;
    const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data);
    if (std::memcmp(data + at + 1, text.data() + 1, text.size() - 1) == 0) return at;
    ++misses;
    from = at + 1;
  }
  return std::nullopt;
}

// The table base (size - offset) of an image, counted from its first
// "Allied" (its size without one). Wider arithmetic: a marker placed too
// early gives a negative base, which BaseFits rejects.
std::int64_t BaseOf(std::span<const std::uint8_t> image) {
  const auto marker = Find(image, kAllied);
  if (!marker) return static_cast<std::int64_t>(image.size());
  const auto p = static_cast<std::int64_t>(*marker);
  return p - (Find(image, kProgram) ? kAfterProgram : kWithoutProgram);
}

// True when the table, both prestige words and byte 196 lie inside an image
// of `size` bytes whose positions count back from `base`.
bool BaseFits(std::int64_t base, std::uint64_t size) {
  const auto inside = [size](std::int64_t pos, std::int64_t n) {
    return pos >= 0 &&
           common::Fits(size, static_cast<std::uint64_t>(pos), static_cast<std::uint64_t>(n));
  };
  return inside(base - kTableStart, kTableStart - kTableEnd) && inside(base - kPrestigeSide1, 2) &&
         inside(base - kPrestigeSide0, 2) && inside(kCoordinateLimitPos, 1);
}

std::optional<std::uint32_t> Base(std::span<const std::uint8_t> image, std::uint32_t offset) {
  if (image.empty() || offset > image.size()) return std::nullopt;
  return static_cast<std::uint32_t>(image.size() - offset);
}

ReadFailure FailureOf(common::ReadFailure failure) {
  switch (failure) {
    case common::ReadFailure::CannotRead: return ReadFailure::CannotRead;
    case common::ReadFailure::TooLarge: return ReadFailure::TooLarge;
    case common::ReadFailure::NoMemory: return ReadFailure::NoMemory;
    case common::ReadFailure::Incomplete: return ReadFailure::Incomplete;
  }
  return ReadFailure::CannotRead;
}

}  // namespace

ReadResult ReadGame(std::string_view path, std::size_t max_path) {
  if (common::Utf8Chars(path) > max_path) return {{}, 0, ReadFailure::PathTooLong};
  const File file = OpenForUpdate(path);
  if (!file) return {{}, 0, ReadFailure::CannotOpen};
  common::ReadResult read = common::ReadWhole(file.get(), UINT32_MAX);
  if (read.failure) return {{}, 0, FailureOf(*read.failure)};
  // The markers are searched once: the layout check and the offset share it.
  const std::int64_t base = BaseOf(read.bytes);
  if (!BaseFits(base, read.bytes.size())) return {{}, 0, ReadFailure::TooShort};
  const auto offset = static_cast<std::uint32_t>(read.bytes.size() - static_cast<std::uint64_t>(base));
  return {std::move(read.bytes), offset, std::nullopt};
}

std::uint32_t FindOffset(std::span<const std::uint8_t> image) {
  const auto marker = Find(image, kAllied);
  if (!marker) return 0;
  const auto p = static_cast<std::uint32_t>(*marker);
  const auto size = static_cast<std::uint32_t>(image.size());
  // Wraps only for a marker placed too early, which ReadGame refuses.
  return size - p + (HasProgramLine(image) ? kAfterProgram : kWithoutProgram);
}

bool HasProgramLine(std::span<const std::uint8_t> image) { return Find(image, kProgram).has_value(); }

bool LayoutFits(std::span<const std::uint8_t> image, std::uint32_t offset) {
  const auto base = Base(image, offset);
  return base && BaseFits(*base, image.size());
}

std::uint32_t PrestigePos(std::span<const std::uint8_t> image, std::uint32_t offset, int side) {
  const auto base = Base(image, offset);
  const std::uint32_t back = side == 0 ? kPrestigeSide0 : kPrestigeSide1;
  if (!base || *base < back) return UINT32_MAX;
  return *base - back;
}

std::vector<Unit> Units(std::span<const std::uint8_t> image, std::uint32_t offset, int side,
                        std::size_t limit) {
  std::vector<Unit> units;
  if (!LayoutFits(image, offset)) return units;
  const std::uint32_t base = *Base(image, offset);
  const std::uint32_t first = base - kTableStart + (side == 0 ? kSlotSize : 0);
  const std::uint32_t end = base - kTableEnd;
  int slot = 0;
  for (std::uint32_t pos = first; pos < end && units.size() < limit; pos += kPairSize, ++slot) {
    if (image[pos] == 0) continue;
    const auto name = image.subspan(pos, unit::kNameSize);
    const auto stop = std::ranges::find(name, std::uint8_t{0});
    units.push_back({slot, pos, std::string(name.begin(), stop)});
  }
  return units;
}

std::optional<Place> PlaceOf(std::span<const std::uint8_t> image, std::uint32_t offset,
                             std::span<const common::ByteRange> ranges) {
  if (!LayoutFits(image, offset)) return std::nullopt;
  const std::uint32_t base = *Base(image, offset);
  const std::uint64_t table = base - kTableStart, table_end = base - kTableEnd;
  const std::uint64_t prestige = base - kPrestigeSide1;  // side 0's word follows
  for (const common::ByteRange& range : ranges) {
    const std::uint64_t from = range.pos, to = from + range.size;
    if (from < table_end && to > table) {
      const std::uint64_t at = std::max(from, table) - table;
      const int side = at % kPairSize < kSlotSize ? 1 : 0;
      const std::uint64_t pair = at / kPairSize;
      return Place{side, static_cast<int>(pair),
                   static_cast<std::uint32_t>(table + pair * kPairSize + (side == 0 ? kSlotSize : 0))};
    }
    if (from < prestige + 4 && to > prestige) {
      const int side = std::max(from, prestige) < prestige + 2 ? 1 : 0;
      return Place{side, -1, PrestigePos(image, offset, side)};
    }
  }
  return std::nullopt;
}

}  // namespace savegame

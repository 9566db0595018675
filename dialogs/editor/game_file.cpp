#include "dialogs/editor/game_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "settings/chooser.h"
#include "common/bytes.h"
#include "common/file.h"
#include "model/savegame/unit_record.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace savegame {

std::vector<std::uint8_t> DStr;
std::uint32_t Size = 0;
std::uint32_t Offset = 0;
common::FixedText<120> szFileName;
std::array<std::uint32_t, 200> PosArr{};
std::int16_t AXIS = 1;

namespace {

constexpr std::string_view kAllied = "Allied";
constexpr std::string_view kProgram = "Program";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens an existing file for reading and writing, byte for byte; never
// creates or truncates it.
File OpenForUpdate(const std::string& path) { return File(common::OpenFile(path.c_str(), "r+b")); }

// The file name of a path: the text after its last separator.
std::string FileName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void Refuse(toolkit::Dialog* owner, const std::string& text) {
  toolkit::MessageBox(owner, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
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

// Gives a new image its size. For a large file the memory is first marked
// for huge pages where the system offers them: faulting in 64 MiB page by
// page costs more than reading the file. The mark is only a hint.
void Resize(std::vector<std::uint8_t>& image, std::size_t size) {
  image.reserve(size);
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(image.data());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + size) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  image.resize(size);
}

// Size - Offset of an image, counted from its first "Allied" (its size
// without one). Wider arithmetic: a marker placed too early gives a negative
// base, which LayoutFits rejects.
std::int64_t BaseOf(std::span<const std::uint8_t> image) {
  const auto marker = Find(image, kAllied);
  if (!marker) return static_cast<std::int64_t>(image.size());
  const auto p = static_cast<std::int64_t>(*marker);
  return p - (Find(image, kProgram) ? kAfterProgram : kWithoutProgram);
}

// True when the table, both prestige words and byte 196 lie inside an image
// of `size` bytes whose positions count back from `base` (Size - Offset).
bool LayoutFits(std::int64_t base, std::uint64_t size) {
  const auto inside = [size](std::int64_t pos, std::int64_t n) {
    return pos >= 0 &&
           common::Fits(size, static_cast<std::uint64_t>(pos), static_cast<std::uint64_t>(n));
  };
  return inside(base - kTableStart, kTableStart - kTableEnd) && inside(base - kPrestigeSide1, 2) &&
         inside(base - kPrestigeSide0, 2) && inside(kCoordinateLimitPos, 1);
}

// Size - Offset of the game held, when a game is held.
std::optional<std::uint32_t> Base() {
  if (DStr.empty() || Offset > Size) return std::nullopt;
  return Size - Offset;
}

}  // namespace

int Load(toolkit::Dialog* owner) {
  common::FixedText<120> chosen;
  if (!app::OpenFileName(chosen, kSavedGameFilter, owner)) return 0;
  return LoadFile(chosen.view(), owner);
}

int LoadFile(std::string_view path, toolkit::Dialog* owner) {
  const std::string name = FileName(path);
  if (path.size() > decltype(szFileName)::kCapacity) {
    Refuse(owner, "The path of " + name + " is too long.");
    return 0;
  }
  const File file = OpenForUpdate(std::string(path));
  if (!file) {
    Refuse(owner, name + " cannot be opened for editing.");
    return 0;
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) {
    Refuse(owner, name + " cannot be read.");
    return 0;
  }
  const long length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) {
    Refuse(owner, name + " cannot be read.");
    return 0;
  }
  if (static_cast<unsigned long>(length) > UINT32_MAX) {
    Refuse(owner, name + " is too large to be a saved game.");
    return 0;
  }

  std::vector<std::uint8_t> image;
  try {
    Resize(image, static_cast<std::size_t>(length));
  } catch (const std::bad_alloc&) {
    Refuse(owner, "There is not enough memory to read " + name + ".");
    return 0;
  }
  for (std::size_t done = 0; done < image.size();) {
    const std::size_t piece = std::min<std::size_t>(image.size() - done, kReadPiece);
    if (std::fread(image.data() + done, 1, piece, file.get()) != piece) {
      Refuse(owner, name + " could not be read completely.");
      return 0;
    }
    done += piece;
  }
  // The markers are searched once: the layout check and Offset share it.
  const std::int64_t base = BaseOf(image);
  if (!LayoutFits(base, image.size())) {
    Refuse(owner, name + " is too short to be a saved game.");
    return 0;
  }

  DStr = std::move(image);
  Size = static_cast<std::uint32_t>(DStr.size());
  szFileName = path;
  Offset = Size - static_cast<std::uint32_t>(base);  // what MemSearch computes
  return 1;
}

int Save(toolkit::Dialog* owner) {
  if (DStr.empty()) return 0;  // no game held
  const std::string name = FileName(szFileName.view());
  File file = OpenForUpdate(szFileName.str());
  if (!file) {
    Refuse(owner, name + " cannot be opened for saving.");
    return 0;
  }
  const std::size_t written = std::fwrite(DStr.data(), 1, Size, file.get());
  const bool flushed = std::fflush(file.get()) == 0;
  const bool closed = std::fclose(file.release()) == 0;
  if (written != Size || !flushed || !closed) {
    Refuse(owner, name + " could not be written completely.");
    return 0;
  }
  return 1;
}

void MemSearch() {
  const auto marker = Find(DStr, kAllied);
  if (!marker) {
    Offset = 0;
    return;
  }
  const auto p = static_cast<std::uint32_t>(*marker);
  // Wraps only for a marker placed too early, which LoadFile has refused.
  Offset = Size - p + (isProgLine() ? kAfterProgram : kWithoutProgram);
}

int isProgLine() { return Find(DStr, kProgram) ? 1 : 0; }

void Add2List(toolkit::Dialog& window, int side) {
  const auto base = Base();
  if (base && LayoutFits(*base, DStr.size())) {
    std::uint32_t pos = *base - kTableStart + (side == 0 ? kSlotSize : 0);
    const std::uint32_t end = *base - kTableEnd;
    std::size_t listed = 0;
    for (; pos < end && listed < PosArr.size(); pos += kPairSize) {
      if (DStr[pos] == 0) continue;
      const auto name = std::span(DStr).subspan(pos, unit::kNameSize);
      const auto stop = std::ranges::find(name, std::uint8_t{0});
      window.ListAdd(kUnitList, std::string(name.begin(), stop));
      PosArr[listed++] = pos;
    }
  }
  window.ListSelect(kUnitList, 0);
}

std::uint32_t PrestigePos(int side) {
  const auto base = Base();
  const std::uint32_t back = side == 0 ? kPrestigeSide0 : kPrestigeSide1;
  // Without a game, a position no image reaches.
  if (!base || *base < back) return UINT32_MAX;
  return *base - back;
}

void ReleaseImage() {
  DStr.clear();
  DStr.shrink_to_fit();
  Size = 0;
  Offset = 0;
}

std::span<std::uint8_t> Image() {
  return std::span(DStr).first(std::min<std::size_t>(Size, DStr.size()));
}

}  // namespace savegame

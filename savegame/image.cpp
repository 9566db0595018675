#include "savegame/image.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/chooser.h"
#include "common/bytes.h"
#include "savegame/unit_record.h"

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
File OpenForUpdate(const std::string& path) { return File(std::fopen(path.c_str(), "r+b")); }

// The file name of a path: the text after its last separator.
std::string FileName(std::string_view path) {
  const std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

void Refuse(toolkit::Dialog* owner, const std::string& text) {
  toolkit::MessageBox(owner, text, "Error", toolkit::Icon::Exclamation, toolkit::Buttons::Ok);
}

// Position of the first occurrence of text in the image.
std::optional<std::size_t> Find(std::span<const std::uint8_t> image, std::string_view text) {
  const auto found =
      std::ranges::search(image, text, {}, {}, [](char c) { return static_cast<std::uint8_t>(c); });
  if (found.begin() == image.end()) return std::nullopt;
  return static_cast<std::size_t>(found.begin() - image.begin());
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
    image.resize(static_cast<std::size_t>(length));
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
  if (!LayoutFits(BaseOf(image), image.size())) {
    Refuse(owner, name + " is too short to be a saved game.");
    return 0;
  }

  DStr = std::move(image);
  Size = static_cast<std::uint32_t>(DStr.size());
  szFileName = path;
  MemSearch();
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

}  // namespace savegame

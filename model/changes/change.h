// A difference between two images of one kind of file, in the game's terms:
// one value of a unit, a side or an equipment type, or bytes that no field
// explains. The lists of the Changes dialog, the Backups dialog's restore
// question and `muro-cli diff` are all made of these.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace changes {

enum class Kind {
  Value,       // a field's value: "Axis 12 Kavan Tank: Fuel 40 -> 60"
  Added,       // an empty slot that holds a unit now
  Removed,     // a unit whose slot is empty now
  OtherBytes,  // `count` bytes no field explains, from `pos` to `last`
  Layout,      // saved games whose tables lie elsewhere: `count` bytes differ
  Kinds,       // files of different kinds: `count` bytes differ
};

struct Change {
  Kind kind = Kind::Value;
  std::string where;  // "Allies", "Axis" or "Type"; empty for bytes
  int slot = -1;      // the unit's slot in its side's table, or the type's number
  std::string name;   // the unit's or type's name (Windows-1252)
  std::string field;  // "Fuel", "prestige", "equipment", "has moved", "Val"...
  std::string old_value, new_value;  // as shown; names in Windows-1252
  std::uint32_t record = 0;  // image position of the unit's or type's record
  std::uint32_t pos = 0;     // the first byte concerned
  std::uint32_t last = 0;    // the last, for other bytes
  std::uint64_t count = 0;   // bytes, for the last three kinds
  friend bool operator==(const Change&, const Change&) = default;
};

// How a line is written for its reader: the arrow between the old and the
// new value, the dash of a range, and the game's text turned into the
// reader's encoding.
struct Notation {
  std::string_view arrow;
  std::string_view dash;
  std::string (*text)(std::string_view game_text);
};

// UTF-8, for a terminal and for the windows' Unicode texts (message boxes):
// the real arrow and dash, the game's text converted.
extern const Notation kUtf8;
// The game's own Windows-1252, for a control that shows the game's text:
// the code page has the en dash (0x96) but no arrow, so "->" stands for it.
extern const Notation kWindows1252;

// "Axis 12 Kavan Tank: Fuel 40 → 60", "Allies prestige: 1250 → 3000",
// "14 other bytes at 8022–8035", "the unit tables differ in place; 312
// bytes differ".
std::string Line(const Change& change, const Notation& notation);

// The number of positions at which two images differ, counting each byte
// beyond the shorter one.
std::uint64_t DifferingBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

// A comparison of two images of one layout: the fields add their changes
// with the bytes that each one explains; Finish adds every other differing
// byte in groups and gives the list in the file's order.
class Builder {
 public:
  Builder(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after);

  std::span<const std::uint8_t> before() const { return before_; }
  std::span<const std::uint8_t> after() const { return after_; }
  // True when a byte of [pos, pos + size) differs; both must hold it.
  bool Differs(std::uint32_t pos, std::uint32_t size) const;
  // A change explaining the bytes of `ranges` (pos, size); its position is
  // the lowest of them.
  void Add(Change change, std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> ranges);
  std::vector<Change> Finish();

 private:
  std::span<const std::uint8_t> before_, after_;
  std::vector<Change> changes_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> explained_;  // (from, to)
};

}  // namespace changes

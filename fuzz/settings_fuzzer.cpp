// Any bytes as the contents of "muro.ini": the reader keeps every field
// within its size, never reads a CR, a line feed or anything from byte 26 on
// into a field, and what it read is written back and read again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/utf8.h"
#include "fuzz/fuzz_support.h"
#include "settings/settings.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Require;
  fuzz::ResetProgram();
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  settings::ParseIni(contents);

  // The two lines by a second account: CRs dropped, nothing from byte 26 on.
  std::string text;
  for (char c : contents.substr(0, contents.find('\x1a')))
    if (c != '\r') text.push_back(c);
  const std::size_t first_end = text.find('\n');
  const std::string line1 = text.substr(0, std::min(first_end, text.size()));
  std::string line2;
  if (first_end != std::string::npos) {
    const std::string rest = text.substr(first_end + 1);
    line2 = rest.substr(0, rest.find('\n'));
  }
  Require(settings::szEqpName == common::Utf8Prefix(line1, settings::PathText::kCapacity),
          "line 1, cut to 79 characters, is the equipment file's path");
  Require(settings::szDirName == common::Utf8Prefix(line2, settings::PathText::kCapacity),
          "line 2, cut to 79 characters, is the directory");
  for (const settings::PresetText& preset : settings::MaxArr) {
    Require(preset.size() <= settings::PresetText::kCapacity, "a preset holds at most 9 characters");
    Require(std::ranges::none_of(preset.view(), IsSpace) &&
                preset.view().find('\x1a') == std::string_view::npos,
            "a preset holds no white space and no byte 26");
  }

  // Written and read again, the settings come back as they were, as long as
  // no preset is empty (an empty preset writes nothing but its blank).
  if (std::ranges::none_of(settings::MaxArr, [](const settings::PresetText& p) { return p.empty(); })) {
    const std::string eqp = settings::szEqpName.str();
    const std::string dir = settings::szDirName.str();
    const auto presets = settings::MaxArr;
    const auto flags = settings::MaxTrue;
    const std::string written = settings::FormatIni();
    settings::MaxTrue.fill(0x5A5A);  // what reading must overwrite
    settings::ParseIni(written);
    Require(settings::szEqpName == eqp && settings::szDirName == dir, "the paths are read back unchanged");
    for (std::size_t i = 0; i < presets.size(); ++i)
      Require(settings::MaxArr[i] == presets[i].view(), "the presets are read back unchanged");
    Require(settings::MaxTrue == flags, "the flags are read back unchanged");
    Require(settings::FormatIni() == written, "writing again gives the same bytes");
  }
  return 0;
}

// Any bytes as the contents of "muro.ini": the reader keeps every field
// within its size, never reads a CR, a line feed or anything from byte 26 on
// into a field, and what it read is written back and read again unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "fuzz/fuzz_support.h"

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using fuzz::Require;
  fuzz::ResetProgram();
  const std::string_view contents(reinterpret_cast<const char*>(data), size);
  app::ParseIni(contents);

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
  Require(app::szEqpName == std::string_view(line1).substr(0, app::PathText::kCapacity),
          "line 1, cut to 79 characters, is the equipment file's path");
  Require(app::szDirName == std::string_view(line2).substr(0, app::PathText::kCapacity),
          "line 2, cut to 79 characters, is the directory");
  for (const app::PresetText& preset : app::MaxArr) {
    Require(preset.size() <= app::PresetText::kCapacity, "a preset holds at most 9 characters");
    Require(std::ranges::none_of(preset.view(), IsSpace) &&
                preset.view().find('\x1a') == std::string_view::npos,
            "a preset holds no white space and no byte 26");
  }

  // Written and read again, the settings come back as they were, as long as
  // no preset is empty (an empty preset writes nothing but its blank).
  if (std::ranges::none_of(app::MaxArr, [](const app::PresetText& p) { return p.empty(); })) {
    const std::string eqp = app::szEqpName.str();
    const std::string dir = app::szDirName.str();
    const auto presets = app::MaxArr;
    const auto flags = app::MaxTrue;
    const std::string written = app::FormatIni();
    app::MaxTrue.fill(0x5A5A);  // what reading must overwrite
    app::ParseIni(written);
    Require(app::szEqpName == eqp && app::szDirName == dir, "the paths are read back unchanged");
    for (std::size_t i = 0; i < presets.size(); ++i)
      Require(app::MaxArr[i] == presets[i].view(), "the presets are read back unchanged");
    Require(app::MaxTrue == flags, "the flags are read back unchanged");
    Require(app::FormatIni() == written, "writing again gives the same bytes");
  }
  return 0;
}

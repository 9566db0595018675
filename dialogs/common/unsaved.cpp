#include "dialogs/common/unsaved.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/file.h"

namespace dialogs {

int AskToSave(toolkit::Dialog* owner, std::string_view path) {
  const std::string text = "Save the changes to " + std::string(common::FileNameOf(path)) + "?";
  return toolkit::MessageBox(owner, text, "Save", toolkit::Icon::Question,
                             toolkit::Buttons::YesNoCancel);
}

common::StepResult RestoreSaved(common::Image& image) {
  if (!image.Unsaved()) return {};
  std::vector<std::uint8_t> saved = image.SavedBytes();
  const std::span<const std::uint8_t> now = image.Bytes();
  common::StepResult result;
  result.resized = saved.size() != now.size();
  const std::size_t common_size = std::min(saved.size(), now.size());
  for (std::size_t i = 0; i < common_size;) {
    if (saved[i] == now[i]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < common_size && saved[i] != now[i]) ++i;
    result.ranges.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start)});
  }
  if (result.resized) {
    const std::size_t end = std::max(saved.size(), now.size());
    result.ranges.push_back({static_cast<std::uint32_t>(common_size),
                             static_cast<std::uint32_t>(end - common_size)});
  }
  result.done = image.Restore(std::move(saved));
  if (!result.done) return {};
  return result;
}

}  // namespace dialogs

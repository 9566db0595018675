#include "dialogs/common/chooser.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/utf8.h"
#include "dialogs/common/error_box.h"
#include "settings/settings.h"

namespace dialogs {

std::vector<toolkit::FileFilter> SplitFilter(std::string_view filter) {
  std::vector<toolkit::FileFilter> filters;
  if (filter.empty()) return filters;
  const char separator = filter.back();
  // Each piece ends at a separator; an empty piece ends the list.
  auto next = [&]() -> std::optional<std::string_view> {
    const std::size_t end = filter.find(separator);
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    std::string_view piece = filter.substr(0, end);
    filter.remove_prefix(end + 1);
    return piece;
  };
  while (true) {
    const auto description = next();
    if (!description) break;
    const auto pattern = next();
    if (!pattern) break;
    filters.push_back({std::string(*description), std::string(*pattern)});
  }
  return filters;
}

std::string ChosenDirectory(std::string_view path, std::size_t name_offset) {
  std::string_view directory = path.substr(0, std::min(name_offset, path.size()));
  // The chooser says where the name starts, so what stands before it is a
  // separator whatever the platform calls one. The root folder keeps its
  // separator, since without it the next chooser would not open there.
  if (directory.size() > 1 && (directory.back() == '/' || directory.back() == '\\'))
    directory.remove_suffix(1);
  return std::string(directory);
}

int TakeFileName(std::string& destination, const toolkit::OpenFileResult& file,
                 toolkit::Dialog* owner) {
  const std::string name(
      std::string_view(file.path).substr(std::min(file.name_offset, file.path.size())));
  if (!file.exact) {
    // Its name has no text of ours: used, it would name another file.
    ErrorBox(owner, "The name of the file \"" + name + "\" cannot be used.");
    return 0;
  }
  if (common::Utf8Chars(file.path) > settings::PathText::kCapacity) {
    // No field of ours could hold it; a silent failure would look like a lost click.
    ErrorBox(owner, "The path of the file \"" + name + "\" is too long to be used (at most " +
                        std::to_string(settings::PathText::kCapacity) + " characters).");
    return 0;
  }
  destination = file.path;
  settings::szDirName = ChosenDirectory(file.path, file.name_offset);
  return 1;
}

int OpenFileName(std::string& destination, std::string_view filter, toolkit::Dialog* owner) {
  const toolkit::OpenFileRequest request{SplitFilter(filter), settings::szDirName.str()};
  const std::optional<toolkit::OpenFileResult> chosen = toolkit::GetOpenFileName(request);
  if (!chosen) return 0;
  return TakeFileName(destination, *chosen, owner);
}

}  // namespace dialogs

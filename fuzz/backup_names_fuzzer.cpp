// Any file in a backups folder: its name (up to the first zero byte) and
// its bytes. Listing never lists a temporary file, a numbered backup is
// damaged exactly when its bytes are not what its name records, a damaged
// one is never read as good, and the lines a terminal shows of the name hold
// no control character.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "common/printable.h"
#include "fuzz/fuzz_support.h"
#include "model/backups/digest.h"
#include "model/backups/store.h"

namespace {

namespace fs = std::filesystem;
using fuzz::Bytes;
using fuzz::Require;

void CheckPrintable(std::string_view name) {
  for (const std::string& shown : {common::Printable(name), common::QuotedField(name)})
    for (const char c : shown)
      Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f, "a control character is shown");
  const std::string quoted = common::QuotedField(name);
  // A character shows as at most 8 (a C1 control as \xc2\x9e), and the quotes
  // and "..." add 5.
  Require(common::Utf8Chars(quoted) <= 8 * common::kQuotedChars + 5, "a quoted field is cut");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string name(input.substr(0, cut));
  const Bytes bytes = cut == std::string_view::npos
                          ? Bytes()
                          : Bytes(data + cut + 1, data + size);
  CheckPrintable(name);
  if (name.empty() || name.size() > 60 || name == "." || name == ".." ||
      name.find('/') != std::string::npos)
    return 0;

  // The file GAME01.SAV's folder with that one file in it; its path may be
  // longer than the editor's paths, which the store does not limit.
  const fs::path root = fuzz::ScratchDir() / "b";
  std::error_code error;
  fs::remove_all(root, error);
  const std::string file = (fuzz::ScratchDir() / "g" / "GAME01.SAV").string();
  const fs::path folder = backups::FolderFor(root.string(), file);
  fs::create_directories(folder);
  fs::permissions(root, fs::perms::owner_all);
  {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Require(out.good(), "the file is written");
  }

  const auto recorded = backups::RecordedIn((folder / name).string());
  for (const auto check : {backups::Check::Length, backups::Check::Content}) {
    const auto listed = backups::List(root.string(), file, check);
    Require(listed.size() <= 1, "one file, one backup at most");
    if (name.starts_with('.') && name.ends_with(".tmp")) Require(listed.empty(), "a temporary file is listed");
    if (listed.empty()) continue;
    const backups::Backup& backup = listed[0];
    Require(backup.length.has_value() == recorded.has_value(), "what the name records");
    if (recorded && check == backups::Check::Content) {
      const bool good = bytes.size() == recorded->length && backups::DigestOf(bytes) == recorded->digest;
      Require(backup.damaged == !good, "damaged exactly when the bytes are not the recorded ones");
    }
  }
  const backups::BackupRead read = backups::ReadBackup((folder / name).string(), 1u << 20);
  if (recorded) {
    const bool good = bytes.size() == recorded->length && backups::DigestOf(bytes) == recorded->digest;
    Require((read.state == backups::BackupState::Good) == good, "a damaged backup read as good");
  }
  if (read.state == backups::BackupState::Good) Require(read.bytes == bytes, "the bytes read are the file's");
  return 0;
}

// The backup store and the save that checks first, on real files in a
// temporary folder: every outcome is judged by the bytes on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/file.h"
#include "common/scope_exit.h"
#include "model/backups/save.h"
#include "model/backups/store.h"
#include "tests/support/local_time.h"
#include "tests/support/other_user.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The same size and seed give the same bytes. Another seed changes each byte, and a shorter
// pattern is the beginning of a longer one with the same seed. The i / 251 term keeps the 256-byte
// cycle of i * 7 from repeating exactly: with seed 1, byte 0 is 1 and byte 256 is 2.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

// Rewrites the file in place and needs its folder to exist. A failed ASSERT_TRUE returns from this
// helper only; the calling test runs on with the failure recorded.
void Put(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as empty, so a comparison with expected bytes fails instead
// of throwing.
Bytes Get(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string Name(const std::string& path) { return fs::path(path).filename().string(); }

// Leaves no fault set for the next test, however this one ends.
struct FaultGuard {
  // Use one guard at a time: the destructor sets the empty fault, not the one that stood before,
  // so an inner guard would also end the fault of an outer one.
  explicit FaultGuard(const common::WriteFault& fault) { common::SetWriteFault(fault); }
  ~FaultGuard() { common::SetWriteFault({}); }
};

class BackupsTest : public ::testing::Test {
 protected:
  // The body runs once the members declared below are initialised, so dir and old_ are ready. The
  // folder root() names is not made here; some tests depend on its being absent at the start.
  BackupsTest() {
    fs::create_directory(dir / "saves");
    Put(file_path(), old_);
  }
  fs::path file_path() const { return dir / "saves" / "GAME01.SAV"; }
  std::string file() const { return file_path().string(); }
  std::string root() const { return (dir / "backups").string(); }

  // Reads the file as a load does. The Known it returns is what Save and Check later hold against
  // the disk, and its written_by_us is false, which is why the first save after it makes a backup.
  // The checks are EXPECTs because an ASSERT cannot be used in a function that returns a value.
  backups::Known Loaded() {
    backups::ReadResult read = backups::Read(file());
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.known.written_by_us);
    return std::move(read.known);
  }

  TempDir dir;
  // The two patterns have the same length and differ in each byte, so comparing lengths alone
  // could not tell the old file from the saved image.
  const Bytes old_ = Pattern(5000, 1);
  const Bytes image_ = Pattern(5000, 2);
};

TEST(BackupDigest, DoesNotDependOnHowTheBytesArriveAndTellsOneByteApart) {
  const Bytes bytes = Pattern(1000, 7);
  const std::uint64_t whole = backups::DigestOf(bytes);
  // The sizes 31, 32 and 33 fall on both sides of a 32-byte boundary, and the last piece is mostly
  // a short one: pieces of 33 bytes make 30 whole ones, 990 bytes, and a rest of 10.
  for (const std::size_t piece : {1u, 5u, 31u, 32u, 33u, 999u}) {
    SCOPED_TRACE(piece);
    backups::Digest digest;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
      digest.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
    EXPECT_EQ(digest.Value(), whole);
  }
  for (const std::size_t at : {0u, 500u, 999u}) {  // in a block and in the tail
    Bytes changed = bytes;
    changed[at] ^= 1;
    EXPECT_NE(backups::DigestOf(changed), whole) << at;
  }
  EXPECT_NE(backups::DigestOf(std::span(bytes).first(999)), whole);  // a byte shorter
  // Both inputs hold nothing but zeros, so only their length can set the two digests apart.
  EXPECT_NE(backups::DigestOf(Bytes(32, 0)), backups::DigestOf(Bytes(33, 0)));
  EXPECT_EQ(backups::DigestOf({}), backups::Digest().Value());  // an empty file
}

TEST_F(BackupsTest, FirstSaveAfterLoadBacksUpTheLoadedFileAndTheNextMakesNone) {
  backups::Known known = Loaded();
  ASSERT_EQ(known.length, old_.size());
  ASSERT_EQ(known.digest, backups::DigestOf(old_));

  // Save takes the Known over and hands back a new one in its result. The next Save must be given
  // that one, since the old one describes bytes that are no longer on disk.
  backups::SaveResult first = backups::Save(file(), image_, std::move(known), root());
  ASSERT_TRUE(first.ok()) << int(first.failure);
  ASSERT_FALSE(first.backup_path.empty());
  EXPECT_TRUE(SameBytes(Get(first.backup_path), old_));
  EXPECT_TRUE(SameBytes(Get(file_path()), image_));
  EXPECT_TRUE(first.known.written_by_us);
  EXPECT_EQ(first.known.digest, backups::DigestOf(image_));
  EXPECT_EQ(backups::Check(file(), first.known), backups::DiskState::Same);

  const Bytes second_image = Pattern(5000, 3);
  // The file still holds what the first save wrote and first.known says so, so there is nothing
  // foreign to keep: backup_path stays empty and the list still has the loaded file's backup
  // alone.
  backups::SaveResult second = backups::Save(file(), second_image, std::move(first.known), root());
  ASSERT_TRUE(second.ok()) << int(second.failure);
  EXPECT_TRUE(second.backup_path.empty());
  EXPECT_TRUE(SameBytes(Get(file_path()), second_image));
  const auto listed = backups::List(root(), file());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].path, first.backup_path);
}

TEST_F(BackupsTest, CheckIsDecidedByTheBytesAndAnUnchangedImageWritesNothing) {
  const backups::Known known = Loaded();
  EXPECT_EQ(backups::Check(file(), known), backups::DiskState::Same);
  struct Case {
    const char* what;
    Bytes bytes;
    bool same_time;
    backups::DiskState state;
  };
  // The longer and the shorter pattern share their beginning with the loaded file and differ from
  // it only at the end. The last case must stay last: the save after the loop needs the file to
  // hold old_ again.
  const Case cases[] = {
      {"longer", Pattern(5001, 1), false, backups::DiskState::Changed},
      {"shorter", Pattern(4999, 1), false, backups::DiskState::Changed},
      {"same length and time, other bytes", Pattern(5000, 9), true, backups::DiskState::Changed},
      {"same bytes, written again later", old_, false, backups::DiskState::Same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(file_path(), c.bytes);
    // The time is set explicitly, so the outcome does not hang on how finely the file system keeps
    // time. With an offset of 0 the length and the time both match, and only reading the bytes can
    // show the change.
    fs::last_write_time(file_path(), known.modified + std::chrono::seconds(c.same_time ? 0 : 5));
    EXPECT_EQ(backups::Check(file(), known), c.state);
  }
  // Saving what the file holds: no write (its time stays), no backup.
  const auto modified = fs::last_write_time(file_path());
  // The Known is const and is copied here, because the last Check of this test needs it again.
  const backups::SaveResult same = backups::Save(file(), old_, known, root());
  EXPECT_TRUE(same.ok());
  EXPECT_TRUE(same.unchanged);
  EXPECT_EQ(fs::last_write_time(file_path()), modified);
  EXPECT_TRUE(backups::List(root(), file()).empty());
  EXPECT_EQ(backups::Check(file(), same.known), backups::DiskState::Same);
  fs::remove(file_path());
  // A file that is gone is reported as Unreadable, not as Changed.
  EXPECT_EQ(backups::Check(file(), known), backups::DiskState::Unreadable);
}

TEST_F(BackupsTest, SaveOverTheGamesVersionBacksItUpAndLeavesExactlyTheImage) {
  // One length above the image's 5000, one below and one equal. Writing 5000 bytes over 9000 must
  // also cut off the remaining 4000, and the equal length leaves the size no part in the decision.
  for (const std::size_t game_length : {std::size_t{9000}, std::size_t{1200}, std::size_t{5000}}) {
    SCOPED_TRACE(game_length);
    backups::Known ours = backups::Save(file(), image_, Loaded(), root()).known;
    ASSERT_TRUE(ours.written_by_us);

    const Bytes game = Pattern(game_length, 5);
    Put(file_path(), game);
    // Same length and time as ours only for the last: then the bytes tell.
    if (game_length == image_.size()) fs::last_write_time(file_path(), ours.modified);
    EXPECT_EQ(backups::Check(file(), ours), backups::DiskState::Changed);

    // The hard link is a second name for the same file. Had the save put a new file in the old
    // one's place, the link would still show the game's bytes; that it shows the image proves the
    // file was written in place.
    const fs::path link = dir / "link.sav";
    // The link of the round before has to go first, as create_hard_link throws when the name
    // exists. In the first round there is none and remove does nothing.
    fs::remove(link);
    fs::create_hard_link(file_path(), link);
    backups::SaveResult saved = backups::Save(file(), image_, std::move(ours), root());
    ASSERT_TRUE(saved.ok()) << int(saved.failure);
    ASSERT_FALSE(saved.backup_path.empty());
    EXPECT_TRUE(SameBytes(Get(saved.backup_path), game));
    EXPECT_TRUE(SameBytes(Get(file_path()), image_));
    EXPECT_TRUE(SameBytes(Get(link), image_));
    Put(file_path(), old_);  // as loaded, for the next case
  }
}

TEST_F(BackupsTest, ABackupFolderThatCannotBeMadeStopsTheSave) {
  Put(dir / "backups", Bytes{'x'});  // a file where the folder should be
  backups::Known known = Loaded();
  // Copied now because known is moved into Save on the next line.
  const auto modified = known.modified;
  backups::SaveResult result = backups::Save(file(), image_, std::move(known), root());
  EXPECT_EQ(result.failure, backups::Failure::BackupFolder);
  EXPECT_TRUE(backups::Untouched(result.failure));
  // The folder reported is the one for this file's directory, a level below the root, although it
  // is the root itself that could not be made.
  EXPECT_EQ(fs::path(result.backup_folder).parent_path(), dir / "backups");
  EXPECT_TRUE(result.backup_path.empty());
  EXPECT_TRUE(SameBytes(Get(file_path()), old_));
  EXPECT_EQ(fs::last_write_time(file_path()), modified);
  EXPECT_EQ(result.known.digest, backups::DigestOf(old_));  // the Known given, back
  EXPECT_FALSE(result.known.written_by_us);
}

// A fault after the backup is on disk: the save reports it, and the backup
// holds the file as it was.
TEST_F(BackupsTest, AFailureWhileWritingLeavesTheBackupAsTheOldFile) {
  struct Case {
    const char* what;
    common::WriteFault fault;
    backups::Failure failure;
  };
  // The byte count of a fault runs on from the backup to the file: the backup takes the first 5000
  // bytes, so 5100 stops the save 100 bytes into the file itself. The flush number 1 likewise lets
  // the backup's flush through and hits the file's. The -1 leaves the other kind of fault out.
  const Case cases[] = {
      {"write, 100 bytes into the file", {static_cast<std::int64_t>(5000 + 100), -1},
       backups::Failure::Write},
      {"flush of the file", {-1, 1}, backups::Failure::Flush},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Bytes equal to the newest backup's are not written again, so a backup left from the case
    // before would be reused, and the fault's counts, which include writing the backup, would no
    // longer fit.
    fs::remove_all(root());  // each case makes its backup
    Put(file_path(), old_);
    backups::Known known = Loaded();
    backups::SaveResult result;
    {
      FaultGuard guard(c.fault);
      result = backups::Save(file(), image_, std::move(known), root());
    }
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_FALSE(backups::Untouched(result.failure));
    ASSERT_FALSE(result.backup_path.empty());
    EXPECT_TRUE(SameBytes(Get(result.backup_path), old_));
    // After a failed write the content on disk is not taken for the program's own, so Check
    // reports Changed even where the image's bytes may have arrived before the flush failed.
    EXPECT_FALSE(result.known.written_by_us);
    EXPECT_EQ(backups::Check(file(), result.known), backups::DiskState::Changed);
  }
}

TEST_F(BackupsTest, AFailedBackupWriteIsRemovedAndNothingIsSaved) {
  backups::Known known = Loaded();
  backups::SaveResult result;
  {
    // The backup is written first, so a fault after 100 bytes falls inside it and the file itself
    // is never reached.
    FaultGuard guard({100, -1});
    result = backups::Save(file(), image_, std::move(known), root());
  }
  EXPECT_EQ(result.failure, backups::Failure::BackupWrite);
  EXPECT_TRUE(SameBytes(Get(file_path()), old_));
  // The folder was made and stays, but neither a partial backup nor a temporary file is left in
  // it. is_empty throws when there is no such folder, so this shows both.
  EXPECT_TRUE(fs::is_empty(result.backup_folder));
}

TEST_F(BackupsTest, TheNewestTwentyAreKeptAndOtherFilesAreLeftAlone) {
  const std::time_t start = At(2026, 12, 24, 10, 0, 0);
  const std::string folder = backups::FolderFor(root(), file());
  // Each content differs from the one before, because equal bytes would be reused and fewer than
  // kKept backups would be made.
  for (int i = 0; i < backups::kKept; ++i)
    ASSERT_TRUE(backups::MakeBackup(root(), file(), Pattern(10, std::uint8_t(i)), start + i * 60).ok());
  // Near misses of a backup's name: other text after the stem, another extension, another stem, a
  // time of four digits and a suffix of 0. They must be neither counted among the twenty nor
  // removed to make room.
  const char* others[] = {"GAME01-notes.txt", "GAME01-20261224-090000.BAK",
                          "OTHER-20261224-090000.SAV", "GAME01-20261224-0900.SAV",
                          "GAME01-20261224-090000-0.SAV"};
  for (const char* name : others) Put(fs::path(folder) / name, Bytes{'o'});
  std::vector<backups::Backup> listed = backups::List(root(), file());
  ASSERT_EQ(listed.size(), 20u);
  // The list runs from newest to oldest, so the last entry is the next to go and entry 18 is the
  // one after it.
  const std::string oldest = listed.back().path;
  const std::string second_oldest = listed[18].path;

  const backups::Made made = backups::MakeBackup(root(), file(), Bytes{'n'}, start + 3600);
  ASSERT_TRUE(made.ok());
  listed = backups::List(root(), file());
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed.front().path, made.path);
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_TRUE(fs::exists(second_oldest));
  for (const char* name : others) EXPECT_TRUE(fs::exists(fs::path(folder) / name)) << name;

  // With the clock set back, the one just made is still the newest.
  const backups::Made early = backups::MakeBackup(root(), file(), Bytes{'e'}, start - 3600);
  ASSERT_TRUE(early.ok());
  EXPECT_TRUE(fs::exists(early.path));
  EXPECT_FALSE(fs::exists(second_oldest));
  EXPECT_EQ(backups::List(root(), file()).size(), 20u);
}

TEST_F(BackupsTest, NamesCarryANumberTheLocalTimeTheLengthAndTheDigest) {
  const std::time_t when = At(2026, 12, 24, 10, 15, 0);
  const backups::Made first = backups::MakeBackup(root(), file(), Bytes{'1'}, when);
  const backups::Made second = backups::MakeBackup(root(), file(), Pattern(1234, 5), when);
  ASSERT_TRUE(first.ok() && second.ok());
  // Sixteen hexadecimal digits, padded with zeros, and the terminator.
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(backups::DigestOf(Pattern(1234, 5))));
  // Both backups carry the same second, so it is the six-digit number that keeps their names apart
  // and in order. The length is in decimal and is not padded.
  EXPECT_EQ(Name(second.path), "GAME01-000002-20261224-101500-1234-" + std::string(digest) + ".SAV");
  EXPECT_TRUE(Name(first.path).starts_with("GAME01-000001-20261224-101500-1-")) << first.path;
  EXPECT_TRUE(SameBytes(Get(first.path), Bytes{'1'}));
  EXPECT_TRUE(SameBytes(Get(second.path), Pattern(1234, 5)));
  EXPECT_EQ(fs::path(first.path).parent_path(), fs::path(backups::FolderFor(root(), file())));
  const auto recorded = backups::RecordedIn(second.path);
  ASSERT_TRUE(recorded);
  EXPECT_EQ(recorded->sequence, 2u);
  EXPECT_EQ(recorded->length, 1234u);
  EXPECT_EQ(recorded->digest, backups::DigestOf(Pattern(1234, 5)));
  // Bytes equal to the newest backup's make no other.
  const backups::Made again = backups::MakeBackup(root(), file(), Pattern(1234, 5), when + 9);
  EXPECT_TRUE(again.ok() && again.reused);
  EXPECT_EQ(again.path, second.path);
  EXPECT_EQ(backups::List(root(), file()).size(), 2u);
}

TEST_F(BackupsTest, TheOrderIsTheMakingWhateverTheClockSays) {
  const std::time_t when = At(2026, 12, 24, 10, 15, 0);
  // Names of an older version: older than every numbered one, by their time.
  const std::string folder = backups::FolderFor(root(), file());
  fs::create_directories(folder);
  // These names have no number, and two of them are dated a day after the numbered ones made
  // below. Sorting by time would put those two first.
  Put(fs::path(folder) / "GAME01-20261225-000000-2.SAV", Bytes{'y'});
  Put(fs::path(folder) / "GAME01-20261225-000000.SAV", Bytes{'x'});
  Put(fs::path(folder) / "GAME01-20261224-000000.SAV", Bytes{'w'});
  // 25 in one second, then a clock set back by a day: the 20 made last stay,
  // newest first, and no name is made twice.
  std::vector<std::string> made;
  for (int i = 0; i < 25; ++i) {
    const backups::Made one =
        backups::MakeBackup(root(), file(), Pattern(8, std::uint8_t(i)), i < 24 ? when : when - 86400);
    ASSERT_TRUE(one.ok()) << i;
    EXPECT_EQ(std::ranges::count(made, one.path), 0) << one.path;
    made.push_back(one.path);
  }
  const auto listed = backups::List(root(), file());
  ASSERT_EQ(listed.size(), 20u);
  // With 25 made and 20 kept, numbers 25 down to 6 remain: entry 0 is made[24] with number 25,
  // entry 19 is made[5] with number 6.
  for (std::size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i].path, made[24 - i]) << i;
    EXPECT_EQ(listed[i].sequence, 25u - i) << i;
    EXPECT_TRUE(SameBytes(Get(listed[i].path), Pattern(8, std::uint8_t(24 - i))));
  }
  EXPECT_EQ(backups::TimeText(listed[0].time), "2026-12-23 10:15:00");
  // Dated later than the numbered backups, it has still been pushed out, since names without a
  // number count as older.
  EXPECT_FALSE(fs::exists(fs::path(folder) / "GAME01-20261225-000000-2.SAV"));

  // With room, the older names are listed after the numbered ones.
  fs::remove_all(root());
  fs::create_directories(folder);
  Put(fs::path(folder) / "GAME01-20261225-000000.SAV", Bytes{'x'});
  Put(fs::path(folder) / "GAME01-20261225-000000-2.SAV", Bytes{'y'});
  Put(fs::path(folder) / "GAME01-20261224-000000.SAV", Bytes{'w'});
  // Dated a year before the unnumbered names and still listed first. Among those, the date and
  // time decide, and within the same second the suffix -2 is newer than no suffix.
  const backups::Made numbered = backups::MakeBackup(root(), file(), Bytes{'n'}, when - 86400 * 365);
  ASSERT_TRUE(numbered.ok());
  const auto mixed = backups::List(root(), file());
  ASSERT_EQ(mixed.size(), 4u);
  EXPECT_EQ(mixed[0].path, numbered.path);
  EXPECT_EQ(Name(mixed[1].path), "GAME01-20261225-000000-2.SAV");
  EXPECT_EQ(Name(mixed[2].path), "GAME01-20261225-000000.SAV");
  EXPECT_EQ(Name(mixed[3].path), "GAME01-20261224-000000.SAV");
  EXPECT_EQ(mixed[1].old_sequence, 2);
  // Files of one directory share a backup folder, so List has to pick by the file's name as well.
  EXPECT_TRUE(backups::List(root(), (dir / "saves" / "GAME02.SAV").string()).empty());
  // An older name records nothing to check, and is put back as it is.
  const backups::SaveResult restored = backups::Restore(file(), mixed[1].path, Loaded(), root());
  EXPECT_TRUE(restored.ok());
  EXPECT_TRUE(SameBytes(Get(file_path()), Bytes{'y'}));
}

TEST_F(BackupsTest, FoldersOfTheSameNameKeepTheirBackupsApart) {
  // The twin has the same file name and the same folder name as the test's file; only the path
  // above them differs.
  fs::create_directories(dir / "other" / "saves");
  const std::string twin = (dir / "other" / "saves" / "GAME01.SAV").string();
  const std::string mine = backups::FolderFor(root(), file());
  const std::string theirs = backups::FolderFor(root(), twin);
  EXPECT_NE(mine, theirs);
  for (const std::string& folder : {mine, theirs}) {
    const std::string name = fs::path(folder).filename().string();
    ASSERT_EQ(name.size(), std::string("saves-").size() + 8) << name;
    EXPECT_TRUE(name.starts_with("saves-")) << name;
    EXPECT_EQ(fs::path(folder).parent_path(), dir / "backups");
  }
  const char hex[] = "%08x";
  char expected[16];
  // The suffix is the hash of the directory's normalised path, without the file name, padded to
  // eight digits so that the folder name keeps its length. That is why "saves/./GAME02.SAV" below
  // leads to the same folder.
  std::snprintf(expected, sizeof expected, hex,
                unsigned(backups::PathHash((dir / "saves").lexically_normal().string())));
  EXPECT_EQ(fs::path(mine).filename().string(), std::string("saves-") + expected);
  EXPECT_EQ(backups::FolderFor(root(), (dir / "saves" / "." / "GAME02.SAV").string()), mine);

  ASSERT_TRUE(backups::MakeBackup(root(), twin, Bytes{'t'}, At(2026, 1, 2, 3, 4, 5)).ok());
  EXPECT_TRUE(backups::List(root(), file()).empty());
  EXPECT_EQ(backups::List(root(), twin).size(), 1u);
}

// FNV-1a's published values: the folder names stay the same across versions.
TEST(PathHash, IsFnv1a32) {
  EXPECT_EQ(backups::PathHash(""), 0x811c9dc5u);
  // FNV-1a takes the byte in by exclusive or before it multiplies: (0x811c9dc5 ^ 0x61) *
  // 0x01000193, kept to 32 bits, is 0xe40c292c.
  EXPECT_EQ(backups::PathHash("a"), 0xe40c292cu);
  EXPECT_EQ(backups::PathHash("foobar"), 0xbf9cf968u);
}

#ifndef _WIN32
TEST_F(BackupsTest, FoldersAreMadeForTheOwnerOnly) {
  ASSERT_TRUE(backups::MakeBackup(root(), file(), Bytes{'x'}, std::time(nullptr)).ok());
  // An exact comparison: the owner has all three rights, and the group and others have none, on
  // the root as well as on the folder inside it.
  for (const fs::path& folder : {fs::path(root()), fs::path(backups::FolderFor(root(), file()))})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << folder;
}
#endif

TEST_F(BackupsTest, ACutOrChangedBackupIsDamagedNeverRestoredAndCountsForNothing) {
  const std::time_t when = At(2026, 12, 24, 10, 15, 0);
  const backups::Made changed = backups::MakeBackup(root(), file(), Pattern(3000, 1), when);
  const backups::Made cut = backups::MakeBackup(root(), file(), Pattern(3000, 2), when);
  ASSERT_TRUE(changed.ok() && cut.ok());
  // What a crash leaves while it writes: a temporary file, never listed.
  const fs::path folder = backups::FolderFor(root(), file());
  // The leading dot and the ending ".tmp" set it apart from a finished backup, though the rest of
  // the name has the proper form and bears the next number, 3.
  const fs::path left = folder / ".GAME01-000003-20261224-101500-3000-0123456789abcdef.SAV.tmp";
  Put(left, Pattern(1000, 3));
  // The name records 3000 bytes and 1500 remain, so the length alone gives this one away.
  fs::resize_file(cut.path, 1500);
  {
    // Opening for both reading and writing keeps the content, so one byte changes and the length
    // does not. Byte 700 of this pattern is 1 + 4900 + 2 = 4903, which is 0x27 in eight bits, so
    // 0x5a really is a change.
    std::fstream io(changed.path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(700);
    io.put('\x5a');
  }
  const auto by_length = backups::List(root(), file());
  ASSERT_EQ(by_length.size(), 2u);
  EXPECT_TRUE(by_length[0].damaged) << "cut";
  EXPECT_FALSE(by_length[1].damaged) << "its length is right";
  // Checking the content compares the digest too and so finds the changed byte that the length
  // check passed over. ReadBackup and Restore below find it without being asked for this check.
  const auto by_content = backups::List(root(), file(), backups::Check::Content);
  ASSERT_EQ(by_content.size(), 2u);
  EXPECT_TRUE(by_content[0].damaged && by_content[1].damaged);
  for (const std::string& path : {cut.path, changed.path}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(backups::ReadBackup(path, UINT32_MAX).state, backups::BackupState::Damaged);
    const backups::SaveResult restored = backups::Restore(file(), path, Loaded(), root());
    EXPECT_EQ(restored.failure, backups::Failure::BackupDamaged);
    EXPECT_TRUE(SameBytes(Get(file_path()), old_));
  }
  // The next backup removes the temporary file; the damaged ones never push
  // a good one out of the 20.
  for (int i = 0; i < backups::kKept; ++i)
    ASSERT_TRUE(backups::MakeBackup(root(), file(), Pattern(10, std::uint8_t(i)), when).ok());
  EXPECT_FALSE(fs::exists(left));
  const auto listed = backups::List(root(), file());
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_TRUE(std::ranges::none_of(listed, [](const backups::Backup& b) { return b.damaged; }));
}

#ifndef _WIN32
TEST_F(BackupsTest, FoldersThatAreNotTheUsersOwnAreNotUsed) {
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  const std::string sub = fs::path(backups::FolderFor(root(), file())).filename().string();
  struct Case {
    const char* what;
    std::function<void()> plant;
    fs::path refused;
    const char* why;
  };
  const Case cases[] = {
      {"the root is a link", [&] { fs::create_directory_symlink(elsewhere, root()); }, root(),
       "it is a link"},
      {"the file's folder is a link",
       [&] {
         fs::create_directories(root());
         fs::create_directory_symlink(elsewhere, fs::path(root()) / sub);
       },
       fs::path(root()) / sub, "it is a link"},
      {"others may write in the root",
       [&] {
         fs::create_directories(root());
         fs::permissions(root(), fs::perms::all);
       },
       root(), "others may write in it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all deletes a link itself and not what it points to, so "elsewhere" outlives each
    // round and can be checked again in the next.
    fs::remove_all(root());
    c.plant();
    const backups::Made made = backups::MakeBackup(root(), file(), Bytes{'x'}, std::time(nullptr));
    EXPECT_EQ(made.failure, backups::BackupFailure::Folder);
    ASSERT_TRUE(made.refused);
    EXPECT_EQ(made.refused->folder, c.refused.string());
    EXPECT_EQ(made.refused->why, c.why);
    EXPECT_TRUE(made.refused->not_own);
    // Nothing was written through the link. The list below is empty as well, and Save refuses
    // altogether rather than overwrite the file without a backup.
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(backups::List(root(), file()).empty());
    const backups::SaveResult saved = backups::Save(file(), image_, Loaded(), root());
    EXPECT_EQ(saved.failure, backups::Failure::BackupFolder);
    EXPECT_TRUE(SameBytes(Get(file_path()), old_));
  }
}

TEST_F(BackupsTest, AFolderAnotherUserMadeInASharedFolderIsNotUsed) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root to act as another user";
  // A folder every user may write in, as the system's temporary folder; the
  // test's own folder is closed to the other user.
  char shared_name[] = "/tmp/muro-shared-XXXXXX";
  ASSERT_NE(::mkdtemp(shared_name), nullptr);
  const fs::path shared = shared_name;
  const common::ScopeExit remove([&] { fs::remove_all(shared); });
  // mkdtemp makes the folder for its owner alone, so it has to be opened before the other user can
  // make anything in it.
  fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
  ASSERT_TRUE(AsOtherUser([&] {
    const fs::path theirs = shared / "muro";
    // The umask takes bits away from the mode given to mkdir, for instance 0777 becomes 0755 under
    // 022, so chmod sets the full mode afterwards.
    return ::mkdir(theirs.c_str(), 0777) == 0 && ::chmod(theirs.c_str(), 0777) == 0 &&
           ::mkdir((theirs / "backups").c_str(), 0777) == 0 &&
           ::chmod((theirs / "backups").c_str(), 0777) == 0;
  }));
  // The first part is the base, which is taken as it is even though others may write in it; the
  // folders of the second part must be the user's own. The refusal therefore names "muro", the
  // first folder below the base.
  const backups::Root in_shared(shared.string(), "muro/backups");
  const backups::Made made = backups::MakeBackup(in_shared, file(), old_, std::time(nullptr));
  EXPECT_EQ(made.failure, backups::BackupFailure::Folder);
  ASSERT_TRUE(made.refused);
  EXPECT_EQ(made.refused->folder, (shared / "muro").string());
  // The folder is also open to writing by others, but its owner is the reason given.
  EXPECT_EQ(made.refused->why, "it is not owned by you");
  EXPECT_TRUE(fs::is_empty(shared / "muro" / "backups"));
  EXPECT_EQ(common::RefusalText(*made.refused),
            "The folder " + (shared / "muro").string() + " cannot be used: it is not owned by you.");
}
#endif

TEST_F(BackupsTest, RestoreBacksUpThePresentContentAndPutsTheBackupBackWhole) {
  // Longer than the loaded file, so the restore below also has to shorten the file, from 7000
  // bytes to 5000.
  backups::SaveResult saved = backups::Save(file(), Pattern(7000, 4), Loaded(), root());
  ASSERT_TRUE(saved.ok());
  const std::string loaded_backup = saved.backup_path;
  // Our own save is on disk, yet a restore keeps it too.
  backups::SaveResult restored =
      backups::Restore(file(), loaded_backup, std::move(saved.known), root());
  ASSERT_TRUE(restored.ok()) << int(restored.failure);
  EXPECT_TRUE(SameBytes(Get(file_path()), old_));
  ASSERT_FALSE(restored.backup_path.empty());
  EXPECT_TRUE(SameBytes(Get(restored.backup_path), Pattern(7000, 4)));
  EXPECT_TRUE(restored.known.written_by_us);
  EXPECT_EQ(backups::Check(file(), restored.known), backups::DiskState::Same);

  // A backup that does not exist is found out before the file is touched, so the file keeps what
  // the first restore put there.
  const backups::SaveResult missing =
      backups::Restore(file(), (dir / "gone.SAV").string(), std::move(restored.known), root());
  EXPECT_EQ(missing.failure, backups::Failure::BackupUnreadable);
  EXPECT_TRUE(SameBytes(Get(file_path()), old_));
}

TEST_F(BackupsTest, AMissingFileIsNeitherMadeNorBackedUp) {
  backups::Known known = Loaded();
  fs::remove(file_path());
  const backups::SaveResult result = backups::Save(file(), image_, std::move(known), root());
  EXPECT_EQ(result.failure, backups::Failure::Unreadable);
  EXPECT_FALSE(fs::exists(file_path()));
  // Not even the backup root is made: the file is found unreadable before any folder is created.
  EXPECT_FALSE(fs::exists(root()));
}

}  // namespace

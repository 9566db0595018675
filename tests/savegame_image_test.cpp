/*
 * Builds saved games with a known layout, loads them through the editor's own functions and checks
 * what ends up in the editor's global state: the image in DStr, its Size, the Offset, the listed
 * positions in PosArr and the path in szFileName. Saving is checked by reading the file back and
 * comparing it with the image. Dialogs and message boxes run on a headless back end, so the
 * answers must be scripted before the call that raises them. Because the state is global, it is
 * reset around each test, and some tests release the image between cases.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/file.h"
#include "dialogs/editor/game_file.h"
#include "dialogs/editor/main_window_ids.h"
#include "model/backups/store.h"
#include "model/savegame/game.h"
#include "model/savegame/unit_record.h"
#include "tests/fixtures/saved_game.h"
#include "tests/support/backups_root.h"
#include "tests/support/fields_dialog.h"
#include "tests/support/held_image.h"
#include "tests/support/program_state.h"
#include "tests/support/temp_dir.h"

namespace {

namespace window_ids = editor::main_window_ids;
namespace fs = std::filesystem;
namespace user = toolkit::headless::user;
using fixtures::SavedGame;
using toolkit::headless::HeadlessDialog;
using toolkit::headless::ShownMessage;

// `lines` and `positions` run in parallel: positions[i] is where the record behind lines[i] starts
// in the image. They are copies, because the next listing fills PosArr from index 0 again.
struct Listing {
  std::vector<std::string> lines;
  int selection = -1;
  std::vector<std::uint32_t> positions;  // the PosArr entries of the lines
};

// A save over a file spoilt after loading: it fails with the message and
// keeps the image, and the file is never created anew.
struct SpoiltSave {
  // Also used in the name of the file under test, so it may hold only characters that are valid in
  // a file name.
  const char* what;
  // A plain function pointer, so a lambda given here cannot capture; it gets the path as its
  // argument.
  void (*spoil)(const fs::path&);
  const char* message;
  // Whether anything exists at the path after the failed save; a folder counts.
  bool file_after;
};

class SavedGameImage : public FieldsTest {
 protected:
  // The reset comes after the base set-up and, in TearDown, before the base tear-down, so it runs
  // while the base fixture is in place. It keeps an image or path left by one test from reaching
  // the next.
  void SetUp() override {
    FieldsTest::SetUp();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
    FieldsTest::TearDown();
  }

  fs::path Write(const SavedGame& game, const std::string& name = "game.sav") {
    const fs::path path = dir / name;
    // EXPECT rather than ASSERT, since a fatal assertion can be used only in a function that
    // returns void.
    EXPECT_TRUE(game.Write(path));
    return path;
  }
  int LoadGame(const SavedGame& game, const std::string& name = "game.sav") {
    return editor::LoadFile(Write(game, name).string(), nullptr);
  }
  // Loads a file that must be refused: answers its message box.
  int LoadRefused(const fs::path& path) {
    Script({user::Answer()});
    return editor::LoadFile(path.string(), nullptr);
  }

  // Lists side `side` into a fresh unit list, as the main window does.
  Listing List(int side) {
    Listing listing;
    // Add2List needs a live window, so the work is done in an Inspect step while the dialog is up.
    // The rows, the selection and the positions are copied out there, before the window is gone.
    Run({user::Inspect([&](HeadlessDialog& window) {
      editor::Add2List(window, side);
      listing.lines = window.Lines(window_ids::kUnitList);
      listing.selection = window.ListSelection(window_ids::kUnitList);
      // Only as many entries as there are rows are read; what PosArr holds beyond them belongs to
      // no row of this list.
      for (std::size_t i = 0; i < listing.lines.size(); ++i)
        listing.positions.push_back(editor::PosArr[i]);
    })});
    return listing;
  }

  void ExpectSaveFails(const SpoiltSave& c);

  static void ExpectError(const ShownMessage& message, const std::string& text) {
    EXPECT_EQ(message.text, text);
    EXPECT_EQ(message.caption, "Error");
    EXPECT_EQ(message.icon, toolkit::Icon::Exclamation);
    EXPECT_EQ(message.buttons, toolkit::Buttons::Ok);
  }

  // `dir` must stay declared before `backups`: members are built in order of declaration, and
  // `backups` is built from `dir`.
  TempDir dir;
  BackupsInside backups{dir};
};

// A game with a few units on both sides.
SavedGame SmallGame() {
  // Slot 4 after slot 0 leaves a gap on side 1, so a position worked out from the list row instead
  // of the slot would come out wrong.
  SavedGame game;
  game.Unit(1, 0).Name("1 Aardvark");
  game.Unit(1, 4).Name("2 Bittern");
  game.Unit(0, 1).Name("3 Caracal");
  return game;
}

// ---- Locating the table ---------------------------------------------------------

TEST_F(SavedGameImage, TheFirstOfTwoMarkersFixesThePositions) {
  SavedGame game = SmallGame();
  game.Marker(30000).AlsoMarker(36000);
  ASSERT_EQ(LoadGame(game), 1);
  // The game is 40000 bytes long, so the marker at 30000 gives 10106. Had the second one at 36000
  // been used, the result would be 4106.
  EXPECT_EQ(editor::Offset, 40000u - 30000u + 106u);
  const Listing side1 = List(1);
  EXPECT_EQ(side1.lines, (std::vector<std::string>{"1 Aardvark", "2 Bittern"}));
  EXPECT_EQ(side1.positions, (std::vector<std::uint32_t>{game.SlotPos(1, 0), game.SlotPos(1, 4)}));
  EXPECT_EQ(editor::PrestigePos(1), game.PrestigePos(1));
}

TEST_F(SavedGameImage, ProgramAnywhereMovesEveryPositionBy16) {
  struct Case {
    const char* what;
    std::optional<std::uint32_t> program;
    bool partial_at_end;  // "Progra" in the last six bytes: not a match
    int found;
  };
  // The marker stays at 36000 in these cases. A seven-byte "Program" can start no later than 39993
  // in 40000 bytes, and it counts before the marker as well as after it.
  const Case cases[] = {
      {"absent", std::nullopt, false, 0},
      {"at the start", 0, false, 1},
      {"after the marker", 38000, false, 1},
      {"in the last seven bytes", 40000 - 7, false, 1},
      {"cut off at the end", std::nullopt, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame game = SmallGame();
    if (c.program) game.Program(*c.program);
    if (c.partial_at_end)
      for (std::uint32_t i = 0; i < 6; ++i) game.Poke(40000 - 6 + i, "Progra"[i]);
    ASSERT_EQ(LoadGame(game), 1);
    EXPECT_EQ((savegame::HasProgramLine(editor::DStr.Bytes()) ? 1 : 0), c.found);
    EXPECT_EQ(editor::Offset, game.layout().Offset());
    // Size minus Offset is the base the positions are counted from: 36000 - 106 = 35894 without
    // "Program" and 36000 - 122 = 35878 with it, which is the shift of 16.
    EXPECT_EQ(editor::Size - editor::Offset, 36000u - (c.found ? 122u : 106u));
    EXPECT_EQ(editor::PrestigePos(1), game.PrestigePos(1));
    EXPECT_EQ(editor::PrestigePos(0), game.PrestigePos(0));
    EXPECT_EQ(List(0).positions, std::vector<std::uint32_t>{game.SlotPos(0, 1)});
  }
}

TEST_F(SavedGameImage, WithoutAMarkerThePositionsCountBackFromTheEnd) {
  SavedGame game = SmallGame();
  game.NoMarker().TotalSize(31000);
  ASSERT_EQ(LoadGame(game), 1);
  // With an Offset of 0 the base is the end of the file. The prestige values are then at 23300 for
  // side 1 and 23302 for side 0, and the table starts at 31000 - 27957 = 3043.
  EXPECT_EQ(editor::Offset, 0u);
  EXPECT_EQ(editor::PrestigePos(1), 31000u - 7700u);
  EXPECT_EQ(editor::PrestigePos(0), 31000u - 7698u);
  EXPECT_EQ(List(1).positions,
            (std::vector<std::uint32_t>{31000u - 27957u, 31000u - 27957u + 4 * 98u}));
  // The two sides alternate in the table: a slot takes 98 bytes, side 1 first and side 0 49 bytes
  // later. Slot 1 of side 0 is therefore at 3043 + 49 + 98 = 3190.
  EXPECT_EQ(List(0).positions, std::vector<std::uint32_t>{31000u - 27957u + 49u + 98u});
}

// ---- Listing a side -------------------------------------------------------------

TEST_F(SavedGameImage, OnlyOccupiedSlotsAreListedInSlotOrder) {
  // The units are added as slots 159, 0 and 7 but must be listed as 0, 7 and 159. The numbers in
  // the names, then 12, 4 and 9, play no part in the order.
  SavedGame game;
  game.Unit(1, 159).Name("9 Zander");
  game.Unit(1, 0).Name("12 Aardvark");
  game.Unit(1, 7).Name("4 Gecko");
  game.Unit(0, 3).Name("5 Dormouse");
  ASSERT_EQ(LoadGame(game), 1);

  const Listing side1 = List(1);
  EXPECT_EQ(side1.lines, (std::vector<std::string>{"12 Aardvark", "4 Gecko", "9 Zander"}));
  EXPECT_EQ(side1.positions, (std::vector<std::uint32_t>{game.SlotPos(1, 0), game.SlotPos(1, 7),
                                                         game.SlotPos(1, 159)}));
  EXPECT_EQ(side1.selection, 0);

  const Listing side0 = List(0);
  EXPECT_EQ(side0.lines, std::vector<std::string>{"5 Dormouse"});
  EXPECT_EQ(side0.positions, std::vector<std::uint32_t>{game.SlotPos(0, 3)});
}

TEST_F(SavedGameImage, ASideWithoutUnitsListsNothingAndSelectsNothing) {
  SavedGame game;
  game.Unit(1, 2).Name("1 Aardvark");
  ASSERT_EQ(LoadGame(game), 1);
  const Listing side0 = List(0);
  EXPECT_TRUE(side0.lines.empty());
  EXPECT_EQ(side0.selection, -1);
}

TEST_F(SavedGameImage, AFullTableListsAll160UnitsOfEitherSide) {
  SavedGame game;
  // Both sides are filled to the last slot, 159, so a record read from the other side's half of a
  // slot would show up as a wrong name.
  for (int slot = 0; slot < 160; ++slot) {
    game.Unit(1, slot).Name(std::to_string(slot) + " Allyunit");
    game.Unit(0, slot).Name(std::to_string(slot) + " Axisunit");
  }
  ASSERT_EQ(LoadGame(game), 1);
  for (int side : {1, 0}) {
    SCOPED_TRACE(side);
    const Listing listing = List(side);
    ASSERT_EQ(listing.lines.size(), 160u);
    for (int slot = 0; slot < 160; ++slot) {
      EXPECT_EQ(listing.positions[slot], game.SlotPos(side, slot));
      EXPECT_EQ(listing.lines[slot], game.Unit(side, slot).name());
    }
  }
}

TEST_F(SavedGameImage, NamesAreListedUpToTheirEndMarkAndNeverBeyondTheField) {
  SavedGame game;
  game.Unit(1, 0).Name("12345678901234567890");  // fills the field, no end mark
  game.Unit(1, 1).Name("7 \xC4hrenmaus");        // bytes above 127 pass unchanged
  // In the second name the escape \xC4 ends where it should only because "h" is not a hexadecimal
  // digit; a letter from a to f there would be taken into the escape.
  ASSERT_EQ(LoadGame(game), 1);
  EXPECT_EQ(List(1).lines, (std::vector<std::string>{"12345678901234567890", "7 \xC4hrenmaus"}));
}

TEST_F(SavedGameImage, WithoutAGameNothingIsListedAndNothingSaved) {
  ASSERT_EQ(LoadGame(SmallGame()), 1);
  editor::ReleaseImage();
  EXPECT_TRUE(List(1).lines.empty());
  // No answer is scripted: without an image, Save returns 0 before it shows any message box.
  EXPECT_EQ(editor::Save(nullptr), 0);
  EXPECT_TRUE(backend.messages().empty());
}

// ---- Reading and writing the file ----------------------------------------------

TEST_F(SavedGameImage, FilesOfAnyLengthAreReadWholeAndSavedBackByteForByte) {
  // The lengths lie just below, at and just above 64000, at twice that, and at 200017, which is no
  // multiple of it. Even the shortest leaves room for the table: its marker at 30000 puts the base
  // at 29894, above the 27957 bytes needed.
  for (std::uint32_t size : {31000u, 63999u, 64000u, 64001u, 128000u, 200017u}) {
    SCOPED_TRACE(size);
    SavedGame game = SmallGame();
    game.TotalSize(size).Marker(size - 1000);
    const std::vector<std::uint8_t> bytes = game.Bytes();
    const fs::path path = Write(game);
    ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
    EXPECT_EQ(editor::Size, size);
    EXPECT_EQ(Held(), bytes);
    EXPECT_EQ(editor::szFileName, path.string());

    // Spoil the file on disk: Save must write every byte of the image back.
    ASSERT_TRUE(fixtures::WriteGameBytes(path, std::vector<std::uint8_t>(size, 0)));
    Script({user::Answer(toolkit::kIdYes)});  // changed on disk: save over it
    EXPECT_EQ(editor::Save(nullptr), 1);
    EXPECT_EQ(fixtures::ReadGameBytes(path), bytes);
  }
}

TEST_F(SavedGameImage, SaveWritesTheChangedImageInPlace) {
  const fs::path path = Write(SmallGame());
  ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
  // XOR with a non-zero value is sure to change the byte, whatever it held, so the saved file must
  // differ from the one loaded.
  editor::DStr.SetByte(12345, editor::DStr.Byte(12345) ^ 0xFF);
  ASSERT_EQ(editor::Save(nullptr), 1);
  EXPECT_EQ(fixtures::ReadGameBytes(path), Held());
}

TEST_F(SavedGameImage, LoadAsksTheChooserForSavedGames) {
  const fs::path path = Write(SmallGame());
  Script({user::Choose(path.string())});
  EXPECT_EQ(editor::Load(nullptr), 1);
  EXPECT_EQ(editor::szFileName, path.string());
  ASSERT_EQ(backend.chooser_requests().size(), 1u);
  EXPECT_EQ(backend.chooser_requests()[0].filters,
            (std::vector<toolkit::FileFilter>{{"Saved Games (*.sav)", "*.sav"}}));
}

TEST_F(SavedGameImage, AFailedLoadKeepsThePreviousGame) {
  const fs::path good = Write(SmallGame(), "good.sav");
  // Without a marker a game needs at least 27957 bytes, so 20000 is refused as too short.
  SavedGame short_game;
  short_game.TotalSize(20000).NoMarker();
  const fs::path too_short = Write(short_game, "short.sav");
  fs::create_directory(dir / "folder.sav");

  struct Case {
    const char* what;
    std::function<int()> load;
  };
  // Each case is a function because it has to script its own answer just before loading: a
  // cancelled chooser, or the reply to the message box.
  const Case cases[] = {
      {"chooser cancelled",
       [&] {
         Script({user::CancelChooser()});
         return editor::Load(nullptr);
       }},
      {"cannot be opened", [&] { return LoadRefused(dir / "folder.sav"); }},
      {"too short", [&] { return LoadRefused(too_short); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Loading the good file again gives each round a fresh starting point, since the round before
    // changed a byte and saved it.
    ASSERT_EQ(editor::LoadFile(good.string(), nullptr), 1);
    const Listing before = List(1);
    const auto image = Held();
    const std::uint32_t offset = editor::Offset;

    EXPECT_EQ(c.load(), 0);
    EXPECT_EQ(Held(), image);
    EXPECT_EQ(editor::Size, image.size());
    EXPECT_EQ(editor::Offset, offset);
    EXPECT_EQ(editor::szFileName, good.string());
    for (std::size_t i = 0; i < before.positions.size(); ++i)
      EXPECT_EQ(editor::PosArr[i], before.positions[i]);

    // A later Save writes the kept game to its own file.
    editor::DStr.SetByte(100, editor::DStr.Byte(100) ^ 0x55);
    // This shows that the path was kept along with the image: the edit goes to good.sav, and the
    // refused short.sav stays as it was written.
    ASSERT_EQ(editor::Save(nullptr), 1);
    EXPECT_EQ(fixtures::ReadGameBytes(good), Held());
    EXPECT_EQ(fixtures::ReadGameBytes(too_short), short_game.Bytes());
  }
}

// ---- Files that cannot be edited ------------------------------------------------

TEST_F(SavedGameImage, AFileThatCannotBeOpenedForEditingIsRefusedWithAMessage) {
  fs::create_directory(dir / "folder.sav");
  const fs::path read_only = Write(SmallGame(), "locked.sav");
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::group_read);
  // Permissions do not stop a privileged user; then only the other cases run.
  std::FILE* probe = common::OpenFile(common::TextFromPath(read_only).c_str(), "r+b");
  // Opening with "r+b" needs write access but does not truncate the file, so the probe leaves it
  // unchanged for the test.
  const bool permissions_hold = probe == nullptr;
  if (probe) std::fclose(probe);

  struct Case {
    const char* file;
    bool run;
    const char* message;
  };
  const Case cases[] = {{"folder.sav", true, " is not a regular file."},
                        {"missing.sav", true, " does not exist."},
                        {"none/missing.sav", true, " does not exist."},
                        {"locked.sav", permissions_hold, " cannot be opened for editing."}};
  for (const Case& c : cases) {
    if (!c.run) continue;
    SCOPED_TRACE(c.file);
    // The back end keeps earlier messages, so the count before the load tells whether this case
    // added exactly one.
    const std::size_t shown = backend.messages().size();
    EXPECT_EQ(LoadRefused(dir / c.file), 0);
    ASSERT_EQ(backend.messages().size(), shown + 1);
    ExpectError(backend.messages().back(),
                std::string(common::FileNameOf(c.file)) + c.message);
    EXPECT_TRUE(editor::DStr.Empty());
    EXPECT_TRUE(editor::szFileName.empty());
  }
}

TEST_F(SavedGameImage, FilesTooShortForThePositionsAreRefused) {
  struct Case {
    const char* what;
    std::uint32_t size;
    std::optional<std::uint32_t> marker;
    std::optional<std::uint32_t> program;
    bool accepted;
  };
  // A file is accepted when its base is at least 27957. A marker at 28063 gives 28063 - 106 =
  // 27957 and just fits, while 28062 is one short. With "Program" the distance is 122, so the
  // marker must be at 28079 or later. A marker at 50 or 0 lies before the distance itself, where
  // an unsigned subtraction would wrap to a huge base.
  const Case cases[] = {
      {"empty", 0, std::nullopt, std::nullopt, false},
      {"shorter than byte 196", 150, std::nullopt, std::nullopt, false},
      {"no marker, exactly long enough", 27957, std::nullopt, std::nullopt, true},
      {"no marker, one byte short", 27956, std::nullopt, std::nullopt, false},
      {"marker just late enough", 40000, 28063, std::nullopt, true},
      {"marker one byte too early", 40000, 28062, std::nullopt, false},
      {"marker just late enough with Program", 40000, 28079, 39000, true},
      {"marker too early once Program counts", 40000, 28063, 39000, false},
      {"marker before the distance to the table base", 40000, 50, std::nullopt, false},
      {"marker at the start", 40000, 0, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SavedGame game;
    game.TotalSize(c.size);
    if (c.marker)
      game.Marker(*c.marker);
    else
      game.NoMarker();
    if (c.program) game.Program(*c.program);
    const fs::path path = Write(game, "cut.sav");
    // Releasing the previous image makes the check for an empty DStr below speak for this file and
    // not for one accepted earlier.
    editor::ReleaseImage();
    if (c.accepted) {
      EXPECT_EQ(editor::LoadFile(path.string(), nullptr), 1);
      EXPECT_EQ(editor::Size - editor::Offset, game.layout().Base());
    } else {
      const std::size_t shown = backend.messages().size();
      EXPECT_EQ(LoadRefused(path), 0);
      ASSERT_EQ(backend.messages().size(), shown + 1);
      ExpectError(backend.messages().back(), "cut.sav is too short to be a saved game.");
      EXPECT_TRUE(editor::DStr.Empty());
    }
  }
}

TEST_F(SavedGameImage, APathTooLongToKeepIsRefused) {
  // szFileName holds 119 characters: a longer path could not be saved to.
  const std::size_t stem = dir.path().string().size() + 1;
  for (std::size_t length : {119u, 120u}) {
    SCOPED_TRACE(length);
    // The folder, the separator, the run of "n" and the four characters of ".sav" add up to
    // `length`. This needs a temporary folder whose path leaves room for them; otherwise the
    // unsigned subtraction would wrap.
    const std::string name = std::string(length - stem - 4, 'n') + ".sav";
    const fs::path path = Write(SmallGame(), name);
    ASSERT_EQ(path.string().size(), length);
    if (length == 119) {
      EXPECT_EQ(editor::LoadFile(path.string(), nullptr), 1);
      EXPECT_EQ(editor::szFileName, path.string());
    } else {
      // In the second round this is the 119-character path from the first, which the refused load
      // must leave in place.
      const std::string kept = editor::szFileName.str();
      EXPECT_EQ(LoadRefused(path), 0);
      ExpectError(backend.messages().back(), "The path of " + name + " is too long.");
      EXPECT_EQ(editor::szFileName, kept);
    }
  }
}

// Loads a good file, edits one byte, spoils the file and then saves. The image is copied after the
// edit, so the last comparison proves that the failed save lost neither the game nor the change.
void SavedGameImage::ExpectSaveFails(const SpoiltSave& c) {
  SCOPED_TRACE(c.what);
  const fs::path path = Write(SmallGame(), std::string("save ") + c.what + ".sav");
  ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
  editor::DStr.SetByte(500, editor::DStr.Byte(500) ^ 0x0F);
  const auto image = Held();
  c.spoil(path);

  Script({user::Answer()});
  EXPECT_EQ(editor::Save(nullptr), 0);
  ExpectError(backend.messages().back(), path.filename().string() + c.message);
  EXPECT_EQ(Held(), image);
  // symlink_status does not follow links, so this asks about the entry at the path itself and not
  // about a target it might point to.
  EXPECT_EQ(fs::exists(fs::symlink_status(path)), c.file_after);
}

TEST_F(SavedGameImage, ASaveThatFailsSaysSoAndKeepsTheImage) {
  const SpoiltSave cases[] = {
      {"replaced by a folder",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       " cannot be opened for saving.", true},
  };
  for (const SpoiltSave& c : cases) ExpectSaveFails(c);
}

// Some games write a new file and remove the old one: Save offers to write
// the game anew, No keeps the edits and Yes writes a new file.
TEST_F(SavedGameImage, ASaveOfARemovedFileAsksToWriteItAgain) {
  const fs::path path = Write(SmallGame(), "gone.sav");
  ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
  editor::DStr.SetByte(500, editor::DStr.Byte(500) ^ 0x0F);
  const auto image = Held();
  fs::remove(path);

  // Answering No makes Save return 0 and create nothing. The edited image stays, so the second
  // Save can ask again and write those same bytes.
  Script({user::Answer(toolkit::kIdNo)});
  EXPECT_EQ(editor::Save(nullptr), 0);
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_EQ(backend.messages()[0].text, "gone.sav no longer exists. Save the game as gone.sav again?");
  EXPECT_EQ(backend.messages()[0].buttons, toolkit::Buttons::YesNoDefaultNo);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Held(), image);

  Script({user::Answer(toolkit::kIdYes)});
  EXPECT_EQ(editor::Save(nullptr), 1);
  EXPECT_EQ(fixtures::ReadGameBytes(path), image);
  // Written by us: the next Save goes over it without a question or a backup.
  editor::DStr.SetByte(501, editor::DStr.Byte(501) ^ 0x0F);
  EXPECT_EQ(editor::Save(nullptr), 1);
  EXPECT_EQ(fixtures::ReadGameBytes(path), Held());
  // The two messages are the questions answered with No and with Yes; the third Save added none.
  EXPECT_EQ(backend.messages().size(), 2u);
  EXPECT_TRUE(backups::List(backups.root().string(), path.string()).empty());
}

TEST_F(SavedGameImage, AWriteAnewThatFailsSaysSoAndKeepsTheImage) {
  const fs::path path = Write(SmallGame(), "anew.sav");
  ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
  const auto image = Held();
  fs::remove(path);
  // Two boxes appear in turn: the question whether to write the file again, then the error once
  // the write has failed.
  Script({user::Answer(toolkit::kIdYes), user::Answer()});
  common::SetWriteFault({100, -1});
  const int saved = editor::Save(nullptr);
  // The result is stored and the fault cleared before anything is checked, so a failing check
  // cannot leave the fault active for later writes.
  common::SetWriteFault({});
  EXPECT_EQ(saved, 0);
  ExpectError(backend.messages().back(), "anew.sav could not be written completely.");
  EXPECT_EQ(Held(), image);
}

TEST_F(SavedGameImage, ASaveThatStopsPartwaySaysWhereThePreviousContentIsAndKeepsTheImage) {
  const fs::path path = Write(SmallGame(), "partway.sav");
  // Read before the save, because this is the content the backup must hold afterwards.
  const std::vector<std::uint8_t> old = fixtures::ReadGameBytes(path);
  ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
  editor::DStr.SetByte(500, editor::DStr.Byte(500) ^ 0x0F);
  const auto image = Held();
  Script({user::Answer()});
  // The limit counts bytes across both writes. For a 40000-byte game it is 40100: the backup is
  // completed, and the save then stops after 100 bytes of the game itself.
  common::SetWriteFault({static_cast<std::int64_t>(old.size()) + 100, -1});  // the backup, then 100 bytes
  const int saved = editor::Save(nullptr);
  common::SetWriteFault({});
  EXPECT_EQ(saved, 0);
  const auto listed = backups::List(backups.root().string(), path.string());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(fixtures::ReadGameBytes(listed[0].path), old);
  ExpectError(backend.messages().back(),
              "partway.sav could not be saved completely. Its previous content is in " +
                  listed[0].path + ".");
  EXPECT_EQ(Held(), image);
}

// ---- Any file at all ------------------------------------------------------------

TEST_F(SavedGameImage, RandomFilesAreEitherRefusedOrListedInsideTheImage) {
  // The fixed seed repeats the same files from run to run, so a failing round can be run again.
  // Another standard library may produce different ones, as it is free to implement the
  // distributions its own way.
  std::mt19937 random(20240611);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const auto size = std::uniform_int_distribution<std::uint32_t>(0, 45000)(random);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    std::optional<std::uint32_t> marker;
    bool program = false;
    // About three quarters of the files get a marker. At least seven bytes are required so that
    // size - 6, the last place where the six letters fit, cannot wrap below zero.
    if (size >= 7 && random() % 4 != 0) {
      marker = std::uniform_int_distribution<std::uint32_t>(0, size - 6)(random);
      std::copy_n("Allied", 6, bytes.begin() + *marker);
      // "Program" goes behind the marker, so neither text overwrites the other, and it starts no
      // later than size - 7 so that it fits whole.
      if (random() % 2 && *marker + 6 <= size - 7) {
        const auto at = std::uniform_int_distribution<std::uint32_t>(*marker + 6, size - 7)(random);
        std::copy_n("Program", 7, bytes.begin() + at);
        program = true;
      }
    }
    const fs::path path = dir / "random.sav";
    ASSERT_TRUE(fixtures::WriteGameBytes(path, bytes));
    // The layout works out from size, marker and "Program" whether the file should be accepted and
    // which Offset to expect, and the editor's answer is held against it.
    const fixtures::Layout layout{size, marker, program};
    editor::ReleaseImage();

    if (!layout.Fits()) {
      EXPECT_EQ(LoadRefused(path), 0);
      EXPECT_TRUE(editor::DStr.Empty());
      continue;
    }
    ASSERT_EQ(editor::LoadFile(path.string(), nullptr), 1);
    EXPECT_EQ(editor::Offset, layout.Offset());
    for (int side : {1, 0}) {
      const Listing listing = List(side);
      EXPECT_LE(listing.lines.size(), 160u);
      for (std::size_t i = 0; i < listing.lines.size(); ++i) {
        // The sum is made in 64 bits: in 32 bits a stray position such as 4294967290 plus 49 would
        // wrap to 43 and pass as inside the file.
        EXPECT_LE(listing.positions[i] + std::uint64_t{savegame::unit::kSize}, size);
        EXPECT_LE(listing.lines[i].size(), savegame::unit::kNameSize);
      }
      // A prestige value takes two bytes, so both must lie within the file, not just the first.
      EXPECT_LE(editor::PrestigePos(side) + std::uint64_t{2}, size);
    }
  }
}

}  // namespace

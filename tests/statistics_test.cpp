// The rules of an equipment type's record that the statistics editor and
// muro-cli share: the date as month/year, and which values are stored where.
#include "model/equipment/statistics.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/image.h"
#include "common/number.h"
#include "tests/fixtures/equipment_file.h"
#include "tests/support/same_bytes.h"

namespace {

using equipment::Date;
using fixtures::EquipmentFile;
using fixtures::Stat;

// The two ways a side of the date is read: a field's leading number, or
// only a whole one.
std::optional<std::int64_t> Leading(std::string_view text) {
  return common::ReadNumber(text, text.size());
}
std::optional<std::int64_t> Whole(std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "none" when the text is no date, "month" or "year" for the part refused,
// else the date as it would be stored.
std::string Verdict(std::string_view text, equipment::NumberReader number) {
  const std::optional<Date> date = equipment::ParseDate(text, number);
  if (!date) return "none";
  const auto fault = equipment::CheckDate(*date);
  if (fault == equipment::DateFault::Month) return "month";
  if (fault == equipment::DateFault::Year) return "year";
  return std::to_string(date->month) + "/" + std::to_string(date->year);
}

TEST(Statistics, ADateIsMonthSlashYearWithinTheGamesMonthsAndYears) {
  const struct {
    std::string_view text;
    const char* leading;
    const char* whole;
  } cases[] = {
      {"6/41", "6/41", "6/41"},
      {"1/30", "1/30", "1/30"},
      {"12/45", "12/45", "12/45"},
      {"0/40", "month", "month"},
      {"13/40", "month", "month"},
      {"13/99", "month", "month"},  // the month is told first
      {"1/29", "year", "year"},
      {"1/46", "year", "year"},
      {"-1/40", "month", "month"},
      {"641", "none", "none"},
      {"", "none", "none"},
      {"6-41", "none", "none"},
      {"6/", "year", "none"},      // an empty side is 0 in a field
      {"/41", "month", "none"},
      {"6/41/2", "6/41", "none"},  // only the first '/' divides
      {"6x/41", "6/41", "none"},
      {"06/041", "6/41", "6/41"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Verdict(c.text, Leading), c.leading);
    EXPECT_EQ(Verdict(c.text, Whole), c.whole);
  }
}

TEST(Statistics, AStoredDateIsShownAsItWasTyped) {
  common::Image image(EquipmentFile().Date(3, 1, 30).Bytes());
  const std::uint32_t pos = equipment::RecordPos(3);
  EXPECT_EQ(equipment::DateText(image.Bytes(), pos), "1/30");
  ASSERT_TRUE(equipment::StoreDate(image, pos, Date{11, 44}));
  EXPECT_EQ(equipment::DateText(image.Bytes(), pos), "11/44");
  EXPECT_TRUE(SameBytes(image.Bytes(), EquipmentFile().Date(3, 11, 44).Bytes()));
}

TEST(Statistics, StoresReachOnlyTheirOwnBytesOfAWholeRecord) {
  EquipmentFile file;
  file.TruncateTo(EquipmentFile::RecordPos(2));  // records 0 and 1
  common::Image image(file.Bytes());
  const equipment::Statistic& val = equipment::kStatistics[0];
  ASSERT_EQ(val.offset, std::uint32_t(Stat::Val));
  for (std::uint32_t pos : {0u, 51u, 53u, equipment::RecordPos(1) - 1, equipment::RecordPos(1) + 1,
                            equipment::RecordPos(2), equipment::RecordPos(3), UINT32_MAX}) {
    SCOPED_TRACE(pos);
    EXPECT_FALSE(equipment::StoreDate(image, pos, Date{6, 41}));
    EXPECT_FALSE(equipment::StoreStatistic(image, pos, val, 9));
  }
  const std::uint32_t pos = equipment::RecordPos(1);
  EXPECT_FALSE(equipment::StoreDate(image, pos, Date{13, 41}));
  EXPECT_FALSE(equipment::StoreDate(image, pos, Date{6, 46}));
  EXPECT_FALSE(equipment::StoreStatistic(image, pos, val, -1));
  EXPECT_FALSE(equipment::StoreStatistic(image, pos, val, 256));
  EXPECT_TRUE(SameBytes(image.Bytes(), file.Bytes()));

  EXPECT_TRUE(equipment::StoreStatistic(image, pos, val, 0));
  EXPECT_TRUE(equipment::StoreStatistic(image, pos, equipment::kStatistics.back(), 255));
  EXPECT_TRUE(equipment::StoreDate(image, pos, Date{12, 45}));
  EquipmentFile expected = file;
  expected.Set(1, Stat::Val, 0).Set(1, Stat::Cd, 255).Date(1, 12, 45);
  EXPECT_TRUE(SameBytes(image.Bytes(), expected.Bytes()));
}

}  // namespace

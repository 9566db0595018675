// Any bytes as a CSV file for muro-cli, read with and without known column
// names: reading gives errors or a table, never a crash; every line it
// names lies in the input, the rows come in order with the header's number
// of fields; and a table read without errors, written in its own dialect
// and read again, comes back the same, its second writing byte for byte
// the first.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv.h"
#include "fuzz/fuzz_support.h"

namespace {

using cli::csv::Table;
using fuzz::Require;

std::vector<std::vector<std::string>> RecordsOf(const Table& table) {
  std::vector<std::vector<std::string>> records{table.header};
  for (const Table::Row& row : table.rows) records.push_back(row.fields);
  return records;
}

// Bytes that UTF-8 never uses, and the NUL the reader refuses.
bool HasNoForbiddenByte(std::string_view text) {
  return std::ranges::none_of(text, [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0 || byte == 0xC0 || byte == 0xC1 || byte >= 0xF5;
  });
}

// The most lines the input can have in any of its encodings: a line end of
// UTF-16 holds the same LF or CR byte.
int LastLine(std::string_view input) {
  int line = 1;
  for (std::size_t i = 0; i < input.size(); ++i)
    if (input[i] == '\n' || (input[i] == '\r' && (i + 1 == input.size() || input[i + 1] != '\n')))
      ++line;
  return line;
}

std::string Folded(std::string_view name) {
  std::string folded(cli::csv::HeaderText(name));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

void Check(std::string_view input, std::span<const std::string_view> known) {
  const cli::csv::ReadResult result = cli::csv::Read(input, known);
  const Table& table = result.table;
  const int last_line = LastLine(input);

  int previous = 1;
  for (const cli::csv::Error& error : result.errors) {
    Require(error.line >= previous && error.line <= last_line,
            "the errors' lines lie in the input, in order");
    Require(!error.text.empty(), "an error says what is wrong");
    previous = error.line;
  }
  previous = table.header_line;
  for (const Table::Row& row : table.rows) {
    Require(row.line > previous && row.line <= last_line,
            "each row starts on a later line than the one before, within the input");
    Require(row.fields.size() == table.header.size(), "a row has the header's number of fields");
    previous = row.line;
  }
  if (!result.ok()) return;

  Require(!table.header.empty() && table.header_line >= 1, "a table has a header");
  Require(table.encoding == cli::csv::EncodingOf(input), "the encoding is the one the bytes tell");
  std::set<std::string> names;
  for (const std::string& name : table.header) {
    Require(!Folded(name).empty() && names.insert(Folded(name)).second,
            "the names are there and all differ, in any case");
    Require(HasNoForbiddenByte(name), "a name is UTF-8 without NUL");
  }
  for (const Table::Row& row : table.rows)
    for (const std::string& field : row.fields) {
      Require(HasNoForbiddenByte(field), "a field is UTF-8 without NUL");
      Require(cli::csv::Unguarded(cli::csv::Guarded(field)) == field, "the formula guard comes off");
    }

  // Written with the separator found (one of a sep line: ','), with a
  // byte-order mark when the input had one.
  const char separator = table.separator == ';' || table.separator == '\t' ? table.separator : ',';
  const cli::csv::Dialect dialect{separator,
                                  table.encoding == cli::csv::Encoding::Utf8WithMark};
  const auto records = RecordsOf(table);
  const std::string written = cli::csv::Write(records, dialect);
  const cli::csv::ReadResult again = cli::csv::Read(written, known);
  Require(again.ok(), "what was written reads without errors");
  Require(again.table.separator == separator || table.header.size() == 1,
          "what was written has the separator it was written with");
  Require(again.table.header_line == 1, "what was written starts with the header");
  Require(RecordsOf(again.table) == records, "what was written reads back the same table");
  Require(cli::csv::Write(RecordsOf(again.table), dialect) == written,
          "writing again gives the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::array<std::string_view, 4> kKnown{"side", "slot", "name", "fuel"};
  Check(input, {});
  Check(input, kKnown);
  return 0;
}

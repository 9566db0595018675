// Any bytes as a CSV file for muro-cli: reading gives errors or a table,
// never a crash; every line it names lies in the input, the rows come in
// order with the header's number of fields; and a table read without
// errors, written and read again, comes back the same, its second writing
// byte for byte the first.
#include <algorithm>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const cli::csv::ReadResult result = cli::csv::Read(input);
  const Table& table = result.table;
  const int last_line = 1 + static_cast<int>(std::ranges::count(input, '\n'));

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
  if (!result.ok()) return 0;

  Require(!table.header.empty() && table.header_line >= 1, "a table has a header");
  Require(table.separator == ',' || table.separator == ';', "the separator is ',' or ';'");
  std::set<std::string_view> names;
  for (const std::string& name : table.header) {
    Require(!name.empty() && names.insert(name).second, "the names are there and all differ");
    Require(HasNoForbiddenByte(name), "a name is UTF-8 without NUL");
  }
  for (const Table::Row& row : table.rows)
    for (const std::string& field : row.fields)
      Require(HasNoForbiddenByte(field), "a field is UTF-8 without NUL");

  // Written with ',' whatever the input used.
  const auto records = RecordsOf(table);
  const std::string written = cli::csv::Write(records);
  const cli::csv::ReadResult again = cli::csv::Read(written);
  Require(again.ok(), "what was written reads without errors");
  Require(again.table.separator == ',', "what was written has ',' between fields");
  Require(again.table.header_line == 1, "what was written starts with the header");
  Require(RecordsOf(again.table) == records, "what was written reads back the same table");
  Require(cli::csv::Write(RecordsOf(again.table)) == written, "writing again gives the same bytes");
  return 0;
}

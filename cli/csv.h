// The CSV of muro-cli's exports and imports. Written: RFC 4180 quoting, ','
// between fields, LF line ends, UTF-8 without a byte-order mark. Read: the
// same, and also what spreadsheets save: CRLF line ends, a byte-order mark,
// ';' between fields (when the header line has ';' and no ','). Reading is
// strict; every problem comes back as an error with its line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli::csv {

struct Table {
  struct Row {
    int line = 0;  // the physical line the record starts on, from 1
    std::vector<std::string> fields;
  };
  std::vector<std::string> header;  // the column names: none empty, no two alike
  int header_line = 0;
  char separator = ',';   // the one the input used
  std::vector<Row> rows;  // each with as many fields as the header
};

struct Error {
  int line = 0;
  // Without the file name or line: "3 fields where the header has 4".
  std::string text;
};

struct ReadResult {
  Table table;                // with errors, the rows that had none
  std::vector<Error> errors;  // in the order of their lines
  bool ok() const { return errors.empty(); }
};

// Reads a whole file's bytes. Blank lines (empty or a lone CR) are skipped;
// every field must be UTF-8 without NUL bytes.
ReadResult Read(std::string_view bytes);

// The index of the column with exactly that name.
std::optional<std::size_t> FindColumn(const Table& table, std::string_view name);

// Appends one record and its LF. A field is quoted when it holds a ',', a
// quote, a CR or LF, or a ';', or starts with a byte-order mark, so that
// Read gives it back whatever the separator rule decides. A record of one
// empty field is written as "" (an empty line would be skipped).
void AppendRow(std::string& out, std::span<const std::string> fields);
// The records one after the other; the first is the header.
std::string Write(std::span<const std::vector<std::string>> rows);

}  // namespace cli::csv

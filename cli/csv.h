// The CSV of muro-cli's exports and imports. Written: RFC 4180 quoting, LF
// line ends, UTF-8, ',' between fields unless asked otherwise. Read: what
// spreadsheets save too: ',', ';' or a tab between fields, an Excel "sep="
// first line, CRLF, LF or lone CR line ends, UTF-8 with or without a
// byte-order mark, UTF-16 with one, and Windows-1252 for anything that is
// not UTF-8. Reading is strict; every problem comes back as an error with
// its line.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli::csv {

enum class Encoding { Utf8, Utf8WithMark, Utf16Le, Utf16Be, Windows1252 };
// "UTF-8", "UTF-8 with a byte-order mark", "UTF-16 LE", "UTF-16 BE", "Windows-1252".
std::string_view EncodingName(Encoding encoding);
// How Read takes the bytes: by their byte-order mark; without one UTF-8
// when they are, else Windows-1252.
Encoding EncodingOf(std::string_view bytes);
// "','", "';'" or "a tab".
std::string SeparatorName(char separator);

struct Table {
  struct Row {
    int line = 0;  // the physical line the record starts on, from 1
    std::vector<std::string> fields;
  };
  std::vector<std::string> header;  // the column names: none blank, no two alike
  int header_line = 0;
  char separator = ',';  // the one the input used
  Encoding encoding = Encoding::Utf8;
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

// Reads a whole file's bytes; the fields come back as UTF-8. Without a
// "sep=" line the separator is the one that splits the header into the
// most of the `known` column names (then into the most fields, then ','
// before ';' before a tab). Blank lines are skipped; no field may hold a
// NUL.
ReadResult Read(std::string_view bytes, std::span<const std::string_view> known = {});

// Whether a header names the column: in any case of A to Z, blanks around
// it aside.
bool SameColumn(std::string_view header, std::string_view name);
// The index of the column of that name (see SameColumn).
std::optional<std::size_t> FindColumn(const Table& table, std::string_view name);
// A header as messages name it: without the blanks around it.
std::string_view HeaderText(std::string_view header);

struct Dialect {
  char separator = ',';  // ',', ';' or '\t'
  bool byte_order_mark = false;
};

// Appends one record and its LF. A field is quoted when it holds a ',', a
// ';', a tab, a quote, a CR or LF, or starts with a byte-order mark or
// "sep=", so that Read gives it back whatever separator it finds. A record
// of one empty field is written as "" (an empty line would be skipped).
void AppendRow(std::string& out, std::span<const std::string> fields, char separator = ',');
// The records one after the other; the first is the header.
std::string Write(std::span<const std::vector<std::string>> rows, Dialect dialect = {});

// A text cell as written: with a leading apostrophe when it would start a
// spreadsheet formula ('=', '+', '-', '@', a tab or a CR, after any
// apostrophes of its own), so that a spreadsheet shows it as text.
std::string Guarded(std::string_view text);
// A text cell as read: one such apostrophe taken off again.
std::string_view Unguarded(std::string_view field);

}  // namespace cli::csv

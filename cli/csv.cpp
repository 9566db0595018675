/*
 * Turns the bytes of a CSV file into a table and a list of errors, and turns rows back into CSV
 * text. Reading is one forward pass: Read checks the size and encoding mark, looks ahead at the
 * header record to choose the separator, then takes records from a single Scanner. The scanner
 * holds the position and the line count, so AtRecord has to come before each Next to skip blank
 * lines and make sure there is input. A broken row costs one error and reading goes on, while a
 * header that cannot be split ends it.
 */
#include "cli/csv.h"

#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/utf8.h"

namespace cli::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Hex(unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

// ';' when the header record has a ';' outside quotes and no ','.
char SeparatorOf(std::string_view header_onwards) {
  bool quoted = false, comma = false, semicolon = false;
  for (char c : header_onwards) {
    if (c == '"') {
      quoted = !quoted;  // a doubled quote toggles twice
    } else if (!quoted) {
      // Only a line feed outside quotes ends the header, so a quoted column name may span lines.
      // The look-ahead moves no scanner position.
      if (c == '\n') break;
      comma = comma || c == ',';
      semicolon = semicolon || c == ';';
    }
  }
  // A header with both characters, such as a;b,c, is split at the comma, and so is one with
  // neither.
  return semicolon && !comma ? ';' : ',';
}

struct Record {
  int line = 0;
  std::vector<std::string> fields;
  std::optional<Error> error;  // the first problem in it
};

// Splits the input into records, one at a time, keeping the line count.
class Scanner {
 public:
  Scanner(std::string_view in, std::size_t pos) : in_(in), pos_(pos) {}

  // The input from the position on.
  std::string_view Rest() const { return in_.substr(pos_); }
  void SetSeparator(char separator) { separator_ = separator; }

  // Skips blank lines; false at the end of the input.
  bool AtRecord() {
    while (pos_ < in_.size()) {
      if (in_[pos_] == '\n') {
        ++pos_;
        ++line_;
      } else if (in_[pos_] == '\r' && (pos_ + 1 == in_.size() || in_[pos_ + 1] == '\n')) {
        // Only the CR is passed here; the line feed after it is counted on the next turn, so CRLF
        // adds one line. Any other CR starts a record, and Next reports it.
        ++pos_;
      } else {
        return true;
      }
    }
    return false;
  }

  // Reads the record at the position, up to and with its line end. After a
  // problem that leaves the fields unclear, the rest of the line is skipped.
  Record Next() {
    Record record;
    record.line = line_;
    // Each turn reads one field and the character that ends it. After a separator there is always
    // another turn, so "a," gives two fields, the second empty.
    for (;;) {
      std::string field;
      if (pos_ < in_.size() && in_[pos_] == '"') {
        // By the end of the input line_ may be far past the quote that was never closed; the error
        // names the line where it opened.
        const int opened = line_;
        ++pos_;
        for (;;) {
          if (pos_ == in_.size()) {
            Note(record, opened, FieldName(record) + "the quoted field has no closing quote");
            return record;
          }
          const char c = in_[pos_];
          if (c == '"') {
            ++pos_;
            // A quote followed by another is a literal one, anything else closes the field: "a""b"
            // gives a"b.
            if (pos_ == in_.size() || in_[pos_] != '"') break;
            field += '"';
            ++pos_;
            continue;
          }
          // The record goes on, but the physical line count must too, or later records would
          // report lines that are too low.
          if (c == '\n') ++line_;
          Take(field, record);
        }
      } else {
        while (pos_ < in_.size()) {
          const char c = in_[pos_];
          if (c == separator_ || c == '\n' || c == '\r') break;
          if (c == '"') {
            Note(record, line_,
                 FieldName(record) + "a quote in a field that does not start with one");
            SkipLine();
            return record;
          }
          Take(field, record);
        }
      }
      record.fields.push_back(std::move(field));

      if (pos_ == in_.size()) return record;
      const char c = in_[pos_];
      if (c == separator_) {
        ++pos_;
      } else if (c == '\n') {
        ++pos_;
        ++line_;
        // A CR as the very last byte ends the record as well. Testing for it first keeps the look
        // at pos_ + 1 in the next branch inside the input.
        return record;
      } else if (c == '\r' && pos_ + 1 == in_.size()) {
        ++pos_;
        return record;
      } else if (c == '\r' && in_[pos_ + 1] == '\n') {
        pos_ += 2;
        ++line_;
        return record;
      } else {
        record.fields.pop_back();  // for the field's number in the message
        Note(record, line_,
             FieldName(record) + (c == '\r' ? "a CR that is not followed by a line feed"
                                            : "text after the closing quote"));
        SkipLine();
        return record;
      }
    }
  }

 private:
  static std::string FieldName(const Record& record) {
    // The field being read is not stored yet, hence the 1: with two fields stored the message says
    // "field 3".
    return "field " + std::to_string(record.fields.size() + 1) + ": ";
  }

  static void Note(Record& record, int line, std::string text) {
    // One error per record: the first stays and later ones are dropped.
    if (!record.error) record.error = Error{line, std::move(text)};
  }

  // Moves one character (a whole UTF-8 sequence) into the field; a byte
  // that is no such character is noted and passed over alone.
  void Take(std::string& field, Record& record) {
    // Needs pos_ to be inside the input; both callers check that first. Line feeds are counted by
    // the caller, not here.
    const std::string_view rest = in_.substr(pos_);
    const auto byte = static_cast<unsigned char>(in_[pos_]);
    if (!common::Utf8StartsWell(rest)) {
      if (!record.error)
        Note(record, line_, FieldName(record) + "byte " + Hex(byte) + " is not UTF-8 text");
      ++pos_;
      return;
    }
    if (byte == 0 && !record.error)
      Note(record, line_, FieldName(record) + "a NUL byte (is the file UTF-16?)");
    const std::size_t length = common::Utf8CharBytes(rest);
    field.append(rest.substr(0, length));
    pos_ += length;
  }

  void SkipLine() {
    const std::size_t end = in_.find('\n', pos_);
    if (end == std::string_view::npos) {
      pos_ = in_.size();
    } else {
      pos_ = end + 1;
      ++line_;
    }
  }

  std::string_view in_;
  std::size_t pos_;
  char separator_ = ',';
  int line_ = 1;
};

void CheckHeader(const Table& table, std::vector<Error>& errors) {
  // The keys are views into table.header, which must not change while the map is in use.
  std::unordered_map<std::string_view, std::size_t> seen;
  for (std::size_t i = 0; i < table.header.size(); ++i) {
    const std::string& name = table.header[i];
    const std::string column = "column " + std::to_string(i + 1);
    if (name.empty()) {
      errors.push_back({table.header_line, column + " has no name"});
      continue;
    }
    // emplace keeps the first index, so for a,b,a,a both column 3 and column 4 are reported
    // against column 1. Empty names never get here and are not reported as duplicates of each
    // other.
    const auto [it, added] = seen.emplace(name, i);
    if (!added)
      errors.push_back({table.header_line, column + ": the name \"" + name +
                                               "\" is also that of column " +
                                               std::to_string(it->second + 1)});
  }
}

std::string Fields(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

bool NeedsQuotes(std::string_view field) {
  // The byte-order mark matters for the first field of a file: unquoted, Read would take it for
  // the file's own mark and drop it.
  return field.find_first_of(",\";\r\n") != std::string_view::npos ||
         field.starts_with(kByteOrderMark);
}

}  // namespace

ReadResult Read(std::string_view bytes) {
  ReadResult result;
  // Lines are counted in an int; no real table comes near this.
  if (bytes.size() >= static_cast<std::size_t>(INT_MAX)) {
    result.errors.push_back({1, "the file is too large"});
    return result;
  }
  // This catches UTF-16 by its mark; without one, the NUL bytes of such text lead to the message
  // in Take.
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    result.errors.push_back({1, "the file is UTF-16 text; it must be UTF-8"});
    return result;
  }
  const std::size_t start = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  Table& table = result.table;
  Scanner scanner(bytes, start);
  if (!scanner.AtRecord()) {
    result.errors.push_back({1, "there is no header line"});
    return result;
  }
  table.separator = SeparatorOf(scanner.Rest());
  scanner.SetSeparator(table.separator);
  Record header = scanner.Next();
  table.header_line = header.line;
  if (header.error) {
    // Without the header's fields the rows cannot be checked.
    result.errors.push_back(std::move(*header.error));
    return result;
  }
  table.header = std::move(header.fields);
  // Bad names do not stop the reading: the number of columns is known, so the rows can still be
  // checked and all errors listed together.
  CheckHeader(table, result.errors);

  while (scanner.AtRecord()) {
    Record record = scanner.Next();
    // A record with an error has an incomplete field list, so a count message would only mislead.
    if (!record.error && record.fields.size() != table.header.size())
      record.error = Error{record.line, Fields(record.fields.size()) + " where the header has " +
                                            std::to_string(table.header.size())};
    if (record.error)
      result.errors.push_back(std::move(*record.error));
    else
      table.rows.push_back({record.line, std::move(record.fields)});
  }
  return result;
}

std::optional<std::size_t> FindColumn(const Table& table, std::string_view name) {
  for (std::size_t i = 0; i < table.header.size(); ++i)
    if (table.header[i] == name) return i;
  return std::nullopt;
}

void AppendRow(std::string& out, std::span<const std::string> fields) {
  if (fields.size() == 1 && fields[0].empty()) {
    out += "\"\"\n";
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& field = fields[i];
    if (!NeedsQuotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    // Quotes inside are doubled, the reverse of what Next does: a"b is written as "a""b".
    for (char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
}

std::string Write(std::span<const std::vector<std::string>> rows) {
  std::string out;
  for (const std::vector<std::string>& row : rows) AppendRow(out, row);
  return out;
}

}  // namespace cli::csv

#include "cli/csv.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/utf8.h"
#include "common/windows_1252.h"

namespace cli::csv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string Hex(unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {'0', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
}

constexpr std::string_view kBlanks = " \t";

// 1 plus the line ends in text: the line its end lies on.
int LineAt(std::string_view text) {
  int line = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++line;
  return line;
}

bool IsUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!common::Utf8StartsWell(bytes)) return false;
    bytes.remove_prefix(common::Utf8CharBytes(bytes));
  }
  return true;
}

struct Decoded {
  std::string_view text;  // UTF-8, or what the byte-order mark says is
  Encoding encoding = Encoding::Utf8;
  std::optional<Error> error;
};

// The input as UTF-8 text, converted into `storage` where it is not.
Decoded Decode(std::string_view bytes, std::string& storage) {
  Decoded decoded;
  decoded.encoding = EncodingOf(bytes);
  if (decoded.encoding == Encoding::Utf8WithMark) {
    decoded.text = bytes.substr(kByteOrderMark.size());
    return decoded;
  }
  const bool little = decoded.encoding == Encoding::Utf16Le;
  if (little || decoded.encoding == Encoding::Utf16Be) {
    const auto unit = [&](std::size_t i) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      return static_cast<char32_t>(little ? first | second << 8 : first << 8 | second);
    };
    const auto is_low = [](char32_t c) { return c >= 0xDC00 && c < 0xE000; };
    storage.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 2;
    for (; i + 1 < bytes.size(); i += 2) {
      char32_t c = unit(i);
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size() && is_low(unit(i + 2))) {
        c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
        i += 2;
      } else if (c >= 0xD800 && c < 0xE000) {
        decoded.error = Error{LineAt(storage), "a UTF-16 surrogate without its pair"};
        return decoded;
      }
      // Gnumeric writes a mark at the start of every block it converts:
      // never a character of a game's name, nor of a number.
      if (c != 0xFEFF) common::AppendUtf8(storage, c);
    }
    if (i < bytes.size())
      decoded.error = Error{LineAt(storage), "the UTF-16 text ends in half a character"};
    decoded.text = storage;
    return decoded;
  }
  if (decoded.encoding == Encoding::Utf8) {
    decoded.text = bytes;
    return decoded;
  }
  storage = common::Windows1252ToUtf8(bytes);
  decoded.text = storage;
  return decoded;
}

// Excel's "sep=X" first line: X and where the header starts.
std::optional<std::pair<char, std::size_t>> SeparatorLine(std::string_view text) {
  if (text.size() < 5 || !text.starts_with("sep=")) return std::nullopt;
  const char c = text[4];
  if (static_cast<unsigned char>(c) >= 0x80 || c == '"' || c == '\r' || c == '\n' || c == 0)
    return std::nullopt;
  const std::string_view rest = text.substr(5);
  if (rest.empty()) return std::pair(c, text.size());
  if (rest.starts_with("\r\n")) return std::pair(c, std::size_t{7});
  if (rest[0] == '\n' || rest[0] == '\r') return std::pair(c, std::size_t{6});
  return std::nullopt;
}

struct Record {
  int line = 0;
  std::vector<std::string> fields;
  std::optional<Error> error;  // the first problem in it
};

// Splits the input into records, one at a time, keeping the line count.
class Scanner {
 public:
  Scanner(std::string_view in, std::size_t pos, int line) : in_(in), pos_(pos), line_(line) {}

  void SetSeparator(char separator) { separator_ = separator; }
  // The header's names, for the messages of the rows.
  void SetNames(std::span<const std::string> names) { names_ = names; }

  // Skips blank lines; false at the end of the input.
  bool AtRecord() {
    while (pos_ < in_.size()) {
      if (in_[pos_] == '\n' || in_[pos_] == '\r') {
        SkipLineEnd();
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
    for (;;) {
      std::string field;
      if (pos_ < in_.size() && in_[pos_] == '"') {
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
            if (pos_ == in_.size() || in_[pos_] != '"') break;
            field += '"';
            ++pos_;
            continue;
          }
          if (c == '\n' || (c == '\r' && (pos_ + 1 == in_.size() || in_[pos_ + 1] != '\n')))
            ++line_;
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
      } else if (c == '\n' || c == '\r') {
        SkipLineEnd();
        return record;
      } else {
        record.fields.pop_back();  // for the field's name in the message
        Note(record, line_, FieldName(record) + "text after the closing quote");
        SkipLine();
        return record;
      }
    }
  }

 private:
  // The header's name of the field being read, or the column's number.
  std::string FieldName(const Record& record) const {
    const std::size_t i = record.fields.size();
    if (i < names_.size()) return std::string(HeaderText(names_[i])) + ": ";
    return "column " + std::to_string(i + 1) + ": ";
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

  // Past a LF, a CR or both at the position: one line end.
  void SkipLineEnd() {
    pos_ += in_.substr(pos_).starts_with("\r\n") ? 2 : 1;
    ++line_;
  }

  void SkipLine() {
    pos_ = std::min(in_.find_first_of("\r\n", pos_), in_.size());
    if (pos_ < in_.size()) SkipLineEnd();
  }

  std::string_view in_;
  std::size_t pos_;
  int line_;
  char separator_ = ',';
  std::span<const std::string> names_;
};

// The separator that splits the header record at the scanner into the most
// known names, then the most fields; ',' when every choice fails.
char ChooseSeparator(const Scanner& at_header, std::span<const std::string_view> known) {
  char best = ',';
  std::ptrdiff_t best_known = -1;
  std::size_t best_fields = 0;
  for (const char separator : {',', ';', '\t'}) {
    Scanner scanner = at_header;
    scanner.SetSeparator(separator);
    const Record header = scanner.Next();
    if (header.error) continue;
    const std::ptrdiff_t matches = std::ranges::count_if(header.fields, [&](const std::string& name) {
      return std::ranges::any_of(known, [&](std::string_view k) { return SameColumn(name, k); });
    });
    if (matches > best_known || (matches == best_known && header.fields.size() > best_fields)) {
      best = separator;
      best_known = matches;
      best_fields = header.fields.size();
    }
  }
  return best;
}

// A header name as compared: without blanks around it, in small letters.
std::string Folded(std::string_view name) {
  std::string folded(HeaderText(name));
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

void CheckHeader(const Table& table, std::vector<Error>& errors) {
  std::unordered_map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < table.header.size(); ++i) {
    const std::string_view name = HeaderText(table.header[i]);
    const std::string column = "column " + std::to_string(i + 1);
    if (name.empty()) {
      errors.push_back({table.header_line, column + " has no name"});
      continue;
    }
    const auto [it, added] = seen.emplace(Folded(name), i);
    if (!added)
      errors.push_back({table.header_line, column + ": the name \"" + std::string(name) +
                                               "\" is also that of column " +
                                               std::to_string(it->second + 1)});
  }
}

std::string Fields(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " field" : " fields");
}

bool NeedsQuotes(std::string_view field) {
  return field.find_first_of(",;\t\"\r\n") != std::string_view::npos ||
         field.starts_with(kByteOrderMark) || field.starts_with("sep=");
}

// Whether a spreadsheet would take the text, after its own apostrophes, for
// a formula.
bool StartsFormula(std::string_view text) {
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string_view::npos &&
         std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

}  // namespace

std::string_view EncodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Utf8WithMark: return "UTF-8 with a byte-order mark";
    case Encoding::Utf16Le: return "UTF-16 LE";
    case Encoding::Utf16Be: return "UTF-16 BE";
    case Encoding::Windows1252: return "Windows-1252";
  }
  return "UTF-8";
}

Encoding EncodingOf(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) return Encoding::Utf8WithMark;
  if (bytes.starts_with("\xFF\xFE")) return Encoding::Utf16Le;
  if (bytes.starts_with("\xFE\xFF")) return Encoding::Utf16Be;
  // What Excel saves as plain CSV on a Western Windows, and the game's own
  // encoding: every byte is a character, so nothing is refused.
  return IsUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1252;
}

std::string SeparatorName(char separator) {
  if (separator == '\t') return "a tab";
  return std::string{'\'', separator, '\''};
}

ReadResult Read(std::string_view bytes, std::span<const std::string_view> known) {
  ReadResult result;
  // Lines are counted in an int, also in the text's UTF-8 form; no real
  // table comes near this.
  if (bytes.size() >= static_cast<std::size_t>(INT_MAX / 3)) {
    result.errors.push_back({1, "the file is too large"});
    return result;
  }
  Table& table = result.table;
  std::string storage;
  const Decoded decoded = Decode(bytes, storage);
  table.encoding = decoded.encoding;
  if (decoded.error) {
    result.errors.push_back(*decoded.error);
    return result;
  }
  const auto separator_line = SeparatorLine(decoded.text);
  Scanner scanner(decoded.text, separator_line ? separator_line->second : 0,
                  separator_line ? 2 : 1);
  if (!scanner.AtRecord()) {
    result.errors.push_back({1, "there is no header line"});
    return result;
  }
  table.separator = separator_line ? separator_line->first : ChooseSeparator(scanner, known);
  scanner.SetSeparator(table.separator);
  Record header = scanner.Next();
  table.header_line = header.line;
  if (header.error) {
    // Without the header's fields the rows cannot be checked.
    result.errors.push_back(std::move(*header.error));
    return result;
  }
  table.header = std::move(header.fields);
  CheckHeader(table, result.errors);
  scanner.SetNames(table.header);

  while (scanner.AtRecord()) {
    Record record = scanner.Next();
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

std::string_view HeaderText(std::string_view header) {
  const std::size_t first = header.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return header.substr(first, header.find_last_not_of(kBlanks) - first + 1);
}

bool SameColumn(std::string_view header, std::string_view name) {
  // Without a copy: the import asks this for every field it reads.
  const std::string_view a = HeaderText(header), b = HeaderText(name);
  const auto small = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::ranges::equal(a, b, [&](char x, char y) { return small(x) == small(y); });
}

std::optional<std::size_t> FindColumn(const Table& table, std::string_view name) {
  // The names as written first: the import looks up every column of every row.
  for (std::size_t i = 0; i < table.header.size(); ++i)
    if (table.header[i] == name) return i;
  for (std::size_t i = 0; i < table.header.size(); ++i)
    if (SameColumn(table.header[i], name)) return i;
  return std::nullopt;
}

std::string Guarded(std::string_view text) {
  std::string cell;
  if (StartsFormula(text)) cell = '\'';
  cell += text;
  return cell;
}

std::string_view Unguarded(std::string_view field) {
  return field.starts_with('\'') && StartsFormula(field) ? field.substr(1) : field;
}

void AppendRow(std::string& out, std::span<const std::string> fields, char separator) {
  if (fields.size() == 1 && fields[0].empty()) {
    out += "\"\"\n";
    return;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += separator;
    const std::string& field = fields[i];
    if (!NeedsQuotes(field)) {
      out += field;
      continue;
    }
    out += '"';
    for (char c : field) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  out += '\n';
}

std::string Write(std::span<const std::vector<std::string>> rows, Dialect dialect) {
  std::string out(dialect.byte_order_mark ? kByteOrderMark : "");
  for (const std::vector<std::string>& row : rows) AppendRow(out, row, dialect.separator);
  return out;
}

}  // namespace cli::csv

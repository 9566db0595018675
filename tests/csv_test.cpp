/*
 * Feeds literal bytes to the CSV reader and rows to the writer, and compares what comes out with
 * tables of cases. Read's result is flattened by RowsOf and ErrorsOf into plain values, so one
 * comparison covers the line numbers, the order and the texts. Good input and faulty input have a
 * table each; column lookup, the formula guard and the quoting are tested by themselves. The last
 * test joins both halves: what Write produces in several dialects must come back from Read
 * unchanged, without Read being told the dialect. The tests share no state and can run in any
 * order.
 */
#include "cli/csv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using cli::csv::Encoding;
using cli::csv::Read;
using cli::csv::ReadResult;
using cli::csv::Table;
using cli::csv::Write;
using Fields = std::vector<std::string>;
using Lines = std::vector<std::pair<int, Fields>>;  // a row's line and fields

// Pairs and vectors can be compared and printed by the test library as they are, so a failed case
// shows each row with its line.
Lines RowsOf(const Table& table) {
  Lines rows;
  for (const Table::Row& row : table.rows) rows.emplace_back(row.line, row.fields);
  return rows;
}

// One "line: text" per error, in the order reported, so a missing, extra or reordered error
// changes the string. A read without errors gives "".
std::string ErrorsOf(const ReadResult& result) {
  std::string text;
  for (const cli::csv::Error& error : result.errors)
    text += std::to_string(error.line) + ": " + error.text + "\n";
  return text;
}

// Literals with NUL bytes in them keep their length.
template <std::size_t N>
constexpr std::string_view Bytes(const char (&text)[N]) {
  // N counts the NUL the compiler adds, hence N - 1: "a\0" is an array of 3 and gives a view of 2
  // bytes. Made from a bare pointer, the view would end at the first NUL, after 1.
  return {text, N - 1};
}

struct ReadCase {
  std::string_view what;
  std::string_view input;
  Fields header;
  Lines rows;
  char separator = ',';
  // Counted from 1; blank lines and an Excel "sep=" line before the header push it down.
  int header_line = 1;
  Encoding encoding = Encoding::Utf8;
  // Column names passed to Read to help it choose the separator; they match whatever their case.
  std::vector<std::string_view> known = {};
};

TEST(CsvRead, SplitsRecordsAndKnowsEachRowsLine) {
  // A "sep=" line settles the separator. Otherwise the header does, by its unquoted characters: in
  // "Fuel;name,x" both ';' and ',' give two fields, but only ';' yields a known name. Without
  // known names the larger number of fields wins, so "a;b;c,d" splits at ';' (3 against 2), and in
  // "a;b,c" the tie goes to ','.
  const ReadCase cases[] = {
      {"LF line ends", "a,b\n1,2\n3,4\n", {"a", "b"}, {{2, {"1", "2"}}, {3, {"3", "4"}}}},
      {"no line end at the end", "a,b\n1,2", {"a", "b"}, {{2, {"1", "2"}}}},
      {"a CR at the very end", "a,b\n1,2\r", {"a", "b"}, {{2, {"1", "2"}}}},
      {"lone CR line ends", "a,b\r1,2\r\r\"x\ry\",3\r4,5", {"a", "b"},
       {{2, {"1", "2"}}, {4, {"x\ry", "3"}}, {6, {"4", "5"}}}},
      {"CRLF line ends", "a,b\r\n1,2\r\n3,4\r\n", {"a", "b"}, {{2, {"1", "2"}}, {3, {"3", "4"}}}},
      {"a byte-order mark",
       "\xEF\xBB\xBF"
       "a,b\n1,2\n",
       {"a", "b"},
       {{2, {"1", "2"}}},
       ',',
       1,
       Encoding::Utf8WithMark},
      {"only the first mark is the file's",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\n1\n",
       {"\xEF\xBB\xBF"
        "a"},
       {{2, {"1"}}},
       ',',
       1,
       Encoding::Utf8WithMark},
      {"';' from the header", "a;b\n1;2,5\n", {"a", "b"}, {{2, {"1", "2,5"}}}, ';'},
      {"';' with a mark and CRLF",
       "\xEF\xBB\xBF"
       "a;b\r\n1;2\r\n",
       {"a", "b"},
       {{2, {"1", "2"}}},
       ';',
       1,
       Encoding::Utf8WithMark},
      {"a tab from the header", "a\tb\n1\t2,5;6\n", {"a", "b"}, {{2, {"1", "2,5;6"}}}, '\t'},
      {"the separator that finds known names", "Fuel;name,x\n1;2\n", {"Fuel", "name,x"},
       {{2, {"1", "2"}}}, ';', 1, Encoding::Utf8, {"fuel", "name"}},
      {"without them the one with more fields", "a;b;c,d\n1;2;3\n", {"a", "b", "c,d"},
       {{2, {"1", "2", "3"}}}, ';'},
      {"an Excel sep line", "sep=;\r\na;b\r\n1;2\r\n", {"a", "b"}, {{3, {"1", "2"}}}, ';', 2},
      {"the sep line decides", "sep=,\na;b\n1;2\n", {"a;b"}, {{3, {"1;2"}}}, ',', 2},
      {"a quoted sep is a header", "\"sep=;\"\nx\n", {"sep=;"}, {{2, {"x"}}}},
      {"Windows-1252 when not UTF-8", "a,b\n1,\xE9t\xE9 \x80\xC3\n", {"a", "b"},
       {{2, {"1", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\xC3\x83"}}}, ',', 1, Encoding::Windows1252},
      {"UTF-16 LE with tabs",
       Bytes("\xFF\xFE" "a\0\t\0b\0\r\0\n\0" "1\0\t\0\xE9\0=\xD8\0\xDE\r\0\n\0"),
       {"a", "b"}, {{2, {"1", "\xC3\xA9\xF0\x9F\x98\x80"}}}, '\t', 1, Encoding::Utf16Le},
      {"UTF-16 BE", Bytes("\xFE\xFF" "\0a\0;\0b\0\n" "\0" "1\0;\x20\xAC"), {"a", "b"},
       {{2, {"1", "\xE2\x82\xAC"}}}, ';', 1, Encoding::Utf16Be},
      {"UTF-16 with marks inside, as Gnumeric writes it",
       Bytes("\xFF\xFE" "a\0\xFF\xFE\t\0b\0\n\0" "1\0\t\0\xFF\xFE" "2\0"), {"a", "b"},
       {{2, {"1", "2"}}}, '\t', 1, Encoding::Utf16Le},
      {"',' when the header has both", "a;b,c\n1,2\n", {"a;b", "c"}, {{2, {"1", "2"}}}},
      {"a quoted ';' decides nothing", "\"a;b\",c\n1,2\n", {"a;b", "c"}, {{2, {"1", "2"}}}},
      {"nor a quoted ','", "\"a,b\";c\n1;2\n", {"a,b", "c"}, {{2, {"1", "2"}}}, ';'},
      {"one column, no separator", "a\n1;2\n", {"a"}, {{2, {"1;2"}}}},
      {"blank lines are skipped but counted",
       "a,b\n\n1,2\r\n\r\n\n3,4\n\n\r",
       {"a", "b"},
       {{3, {"1", "2"}}, {6, {"3", "4"}}}},
      {"blank lines before the header", "\n\r\na,b\n1,2\n", {"a", "b"}, {{4, {"1", "2"}}}, ',', 3},
      {"a quoted line break",
       "a,b\n\"x\ny\",2\n3,4\n",
       {"a", "b"},
       {{2, {"x\ny", "2"}}, {4, {"3", "4"}}}},
      {"quoted CRLF and blank lines are data",
       "a\r\n\"x\r\n\r\n\ny\"\r\n2\r\n",
       {"a"},
       {{2, {"x\r\n\r\n\ny"}}, {6, {"2"}}}},
      {"a quoted header name over two lines",
       "\"a\nb\",c\n1,2\n",
       {"a\nb", "c"},
       {{3, {"1", "2"}}}},
      {"doubled quotes", "a,b\n\"say \"\"hi\"\"\",\"\"\n", {"a", "b"}, {{2, {"say \"hi\"", ""}}}},
      {"a lone CR inside quotes", "a\n\"x\ry\"\n", {"a"}, {{2, {"x\ry"}}}},
      {"trailing empty fields count",
       "a,b,c\n1,,\n,,\n",
       {"a", "b", "c"},
       {{2, {"1", "", ""}}, {3, {"", "", ""}}}},
      {"an empty field as a whole row", "a\n\"\"\n\n1\n", {"a"}, {{2, {""}}, {4, {"1"}}}},
      {"blanks are kept", "a, b\n 1 ,\" 2\"\n", {"a", " b"}, {{2, {" 1 ", " 2"}}}},
      {"UTF-8 of every length",
       "n\n\xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\n",
       {"n"},
       {{2, {"\xC3\x9C\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"}}}},
      {"a header and no rows", "a,b\n", {"a", "b"}, {}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = Read(c.input, c.known);
    EXPECT_TRUE(result.ok()) << ErrorsOf(result);
    EXPECT_EQ(result.table.header, c.header);
    EXPECT_EQ(result.table.header_line, c.header_line);
    EXPECT_EQ(result.table.separator, c.separator);
    // Fields come out as UTF-8 whatever the file held; the encoding only records what it was.
    // Without a mark, bytes that are not valid UTF-8 make the text Windows-1252: 0x80 becomes the
    // euro sign, E2 82 AC.
    EXPECT_EQ(result.table.encoding, c.encoding);
    EXPECT_EQ(RowsOf(result.table), c.rows);
  }
}

// A macro, so that it joins with the literal after it while staying a literal of its own. Written
// in one piece, the "a" of "a,b" would be taken as one more hex digit of \xBF.
#define BOM "\xEF\xBB\xBF"

struct ErrorCase {
  std::string_view what;
  std::string_view input;
  std::string errors;  // line and text of each
  Lines rows = {};     // the rows that had no problem
};

TEST(CsvRead, ReportsEachProblemWithItsLine) {
  const ErrorCase cases[] = {
      {"nothing", "", "1: there is no header line\n"},
      {"only blank lines", "\xEF\xBB\xBF\n\r\n\n", "1: there is no header line\n"},
      {"an empty header name",
       "a,,b\n1,2,3\n",
       "1: column 2 has no name\n",
       {{2, {"1", "2", "3"}}}},
      {"an empty header line with a separator", ",\n",
       "1: column 1 has no name\n"
       "1: column 2 has no name\n"},
      {"a name twice",
       "a,b,a\n1,2,3\n",
       "1: column 3: the name \"a\" is also that of column 1\n",
       {{2, {"1", "2", "3"}}}},
      {"a name twice in another case and a blank name", "fuel, ,Fuel \n",
       "1: column 2 has no name\n"
       "1: column 3: the name \"Fuel\" is also that of column 1\n"},
      {"too few and too many fields",
       "a,b\n1,2\n1\n1,2,3\n\n,\n",
       "3: 1 field where the header has 2\n4: 3 fields where the header has 2\n",
       {{2, {"1", "2"}}, {6, {"", ""}}}},
      {"a blank-looking line of spaces is a row", "a,b\n \n",
       "2: 1 field where the header has 2\n"},
      {"the line after a quoted line break",
       "a,b\n\"1\n2\n3\",x\n1\n",
       "5: 1 field where the header has 2\n",
       {{2, {"1\n2\n3", "x"}}}},
      {"an unterminated quote",
       "a,b\n1,2\n\"x,2\n3,4\n",
       "3: a: the quoted field has no closing quote\n",
       {{2, {"1", "2"}}}},
      {"an unterminated quote is where it opens",
       "a,b\n1,2\n3,\"x\n\ny\n",
       "3: b: the quoted field has no closing quote\n",
       {{2, {"1", "2"}}}},
      {"a quote inside a field",
       "a,b\n1,x\"y\n3,4\n",
       "2: b: a quote in a field that does not start with one\n",
       {{3, {"3", "4"}}}},
      {"text after the closing quote",
       "a,b\n\"x\"y,2\n\"x\" ,2\n3,4\n",
       "2: a: text after the closing quote\n3: a: text after the closing quote\n",
       {{4, {"3", "4"}}}},
      {"past the header's columns", "a\n1,x\"\n", "2: column 2: a quote in a field that does not start with one\n"},
      // A byte-order mark says UTF-8: then it must be.
      {"Latin-1 text", BOM "a,b\n1,\xE9t\xE9\n", "2: b: byte 0xE9 is not UTF-8 text\n"},
      {"an overlong form", BOM "a\n\xC0\xAF\n", "2: a: byte 0xC0 is not UTF-8 text\n"},
      {"an overlong three bytes", BOM "a\n\xE0\x80\xAF\n", "2: a: byte 0xE0 is not UTF-8 text\n"},
      {"a surrogate", BOM "a\n\xED\xA0\x80\n", "2: a: byte 0xED is not UTF-8 text\n"},
      {"beyond U+10FFFF", BOM "a\n\xF4\x90\x80\x80\n", "2: a: byte 0xF4 is not UTF-8 text\n"},
      {"a continuation byte first", BOM "a\n\x80\n", "2: a: byte 0x80 is not UTF-8 text\n"},
      {"a sequence cut by a separator", BOM "a,b\n\xE2\x82,x\n",
       "2: a: byte 0xE2 is not UTF-8 text\n"},
      {"a sequence cut by the end", BOM "a\n\xE2\x82", "2: a: byte 0xE2 is not UTF-8 text\n"},
      {"bad UTF-8 inside a quoted line break",
       BOM "a\n\"x\ny\xFF\"\n2\n",
       "3: a: byte 0xFF is not UTF-8 text\n",
       {{4, {"2"}}}},
      {"a NUL byte",
       Bytes("a,b\n1,x\0\n2,3\n"),
       "2: b: a NUL byte (is the file UTF-16?)\n",
       {{3, {"2", "3"}}}},
      {"UTF-16 cut in half a character", Bytes("\xFF\xFE" "a\0\n\0b"),
       "2: the UTF-16 text ends in half a character\n"},
      {"UTF-16 with a lone surrogate", Bytes("\xFE\xFF" "\0a\0\n\xDC\0"),
       "2: a UTF-16 surrogate without its pair\n"},
      {"UTF-16 without a mark", Bytes("a\0,\0b\0\n\0"),
       "1: column 1: a NUL byte (is the file UTF-16?)\n"},
      {"a broken header ends the reading", "a,\"b\n1,2\n",
       "1: column 2: the quoted field has no closing quote\n"},
      {"the rows under a bad header name are still checked", "a,a\n1\n",
       "1: column 2: the name \"a\" is also that of column 1\n"
       "2: 1 field where the header has 2\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult result = Read(c.input);
    // One error is enough to make ok() false, even when the table still holds good rows, so having
    // rows is no sign of success.
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(ErrorsOf(result), c.errors);
    EXPECT_EQ(RowsOf(result.table), c.rows);
  }
}

// Commas and tabs both split this header into three fields, and the tie goes to ','; that is why
// the tabs stay inside the third name. Lookup drops blanks at the ends only, so "x\ty" keeps its
// inner tab. It wants the whole name, and an empty one finds nothing. Indexes count from 0, unlike
// the columns in error texts.
TEST(CsvRead, FindsAColumnByItsNameInAnyCaseAndWithoutBlanks) {
  const ReadResult result = Read("name, Fuel ,\tx\ty\n");
  ASSERT_TRUE(result.ok()) << ErrorsOf(result);
  EXPECT_EQ(cli::csv::FindColumn(result.table, "fuel"), 1u);
  EXPECT_EQ(cli::csv::FindColumn(result.table, "NAME"), 0u);
  EXPECT_EQ(cli::csv::FindColumn(result.table, "x\ty"), 2u);
  EXPECT_EQ(cli::csv::FindColumn(result.table, "fue"), std::nullopt);
  EXPECT_EQ(cli::csv::FindColumn(result.table, ""), std::nullopt);
  // The header keeps its blanks as read, " Fuel "; HeaderText trims them but leaves the case
  // alone.
  EXPECT_EQ(cli::csv::HeaderText(result.table.header[1]), "Fuel");
}

// A spreadsheet may run a cell starting with one of these characters as a formula; an apostrophe
// in front prevents that. Text that already has apostrophes before such a character gets one more:
// if "'=x" were written as it is, Unguarded would return "=x". "'quoted" has no formula start
// after its apostrophe, so both directions leave it alone.
TEST(CsvGuard, AFormulaStartIsGuardedAndTheGuardComesOffAgain) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, {"+1", "'+1"}, {"-1", "'-1"},
      {"@SUM(A1)", "'@SUM(A1)"}, {"\tx", "'\tx"}, {"\rx", "'\rx"},
      // The text's own apostrophes stay: only the guard's comes off.
      {"'=x", "''=x"}, {"''@", "\'\'\'@"},
      {"'quoted", "'quoted"}, {"a=b", "a=b"}, {" =x", " =x"}, {"'", "'"}, {"", ""},
  };
  for (const auto& [text, cell] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cli::csv::Guarded(text), cell);
    EXPECT_EQ(cli::csv::Unguarded(cell), text);
  }
}

// Besides quotes and line breaks, each of ',', ';' and tab forces quoting whichever of them
// separates, because Read works the separator out from the text. A leading "sep=" or byte-order
// mark is quoted so as not to be taken for a file's opening. A lone empty field becomes "" in
// quotes, since a blank line would be skipped; two empty fields need only the separator.
TEST(CsvWrite, QuotesOnlyWhatNeedsIt) {
  const std::pair<Fields, std::string_view> cases[] = {
      {{"a", "b c", " d "}, "a,b c, d \n"},
      {{"x,y", "q\"q", "l1\nl2", "cr\r", "s;s"},
       "\"x,y\",\"q\"\"q\",\"l1\nl2\",\"cr\r\",\"s;s\"\n"},
      {{"\"", "\"\""}, "\"\"\"\",\"\"\"\"\"\"\n"},
      {{"\xEF\xBB\xBF"
        "x",
        "y\xEF\xBB\xBF"},
       "\"\xEF\xBB\xBF"
       "x\",y\xEF\xBB\xBF\n"},
      {{""}, "\"\"\n"},
      {{"", ""}, ",\n"},
      {{"\xC3\x9C"
        "ber"},
       "\xC3\x9C"
       "ber\n"},
      {{"t\tt", "sep=x", "a sep=x"}, "\"t\tt\",\"sep=x\",a sep=x\n"},
  };
  for (const auto& [fields, written] : cases) {
    // AppendRow must add to what the string already holds, not replace it.
    std::string out = "before\n";
    cli::csv::AppendRow(out, fields);
    EXPECT_EQ(out, "before\n" + std::string(written));
  }
  std::string out;
  cli::csv::AppendRow(out, Fields{"a", "b;c", "d,e"}, ';');
  cli::csv::AppendRow(out, Fields{"a", "b;c", "d\te"}, '\t');
  EXPECT_EQ(out, "a;\"b;c\";\"d,e\"\na\t\"b;c\"\t\"d\te\"\n");
  // The second member of the dialect puts the UTF-8 mark before the first row.
  EXPECT_EQ(Write(std::vector<Fields>{{"a", "b"}}, {';', true}), "\xEF\xBB\xBF" "a;b\n");
}

TEST(CsvWrite, WhatIsWrittenReadsBackTheSame) {
  const std::vector<std::vector<Fields>> tables = {
      {{"name", "fuel", "note"},
       {"Panzer IV", "45", ""},
       {"a, b", "\"quoted\"", "two\nlines"},
       {"cr\r", "crlf\r\n", "s;s"},
       {"", "", ""},
       {"\xEF\xBB\xBF"
        "mark",
        "\xC3\x9C"
        "mlaut \xE2\x82\xAC",
        " blank "}},
      {{"only"}, {""}, {"x"}, {""}, {";"}},
      {{"\xEF\xBB\xBF"
        "first",
        "semi;colon"},
       {"1", "2"}},  // a header that could mislead
      {{"a;b"}, {"1;2"}},
      {{"sep=;"}, {"x"}},
      {{"a\tb", "c"}, {"\t", "sep=,"}},
  };
  // The separator, and whether a mark is written.
  const cli::csv::Dialect dialects[] = {{',', false}, {';', true}, {'\t', false}};
  for (const cli::csv::Dialect dialect : dialects) {
    for (const std::vector<Fields>& rows : tables) {
      const std::string written = Write(rows, dialect);
      SCOPED_TRACE(written);
      // Nothing about the dialect is passed on: the separator must be found from the header, which
      // some of the tables make misleading on purpose.
      const ReadResult result = Read(written);
      ASSERT_TRUE(result.ok()) << ErrorsOf(result);
      // A header of one column contains no unquoted separator, so Read falls back to ',' whatever
      // the dialect was.
      EXPECT_EQ(result.table.separator, rows[0].size() > 1 ? dialect.separator : ',');
      EXPECT_EQ(result.table.header, rows[0]);
      std::vector<Fields> read_rows;
      int line = 2;
      for (std::size_t i = 0; i < result.table.rows.size(); ++i) {
        const Table::Row& row = result.table.rows[i];
        EXPECT_EQ(row.line, line);
        for (const std::string& field : row.fields)  // LF, CRLF and a lone CR end a line
          for (std::size_t k = 0; k < field.size(); ++k)
            line += field[k] == '\n' ||
                    (field[k] == '\r' && (k + 1 == field.size() || field[k + 1] != '\n'));
        ++line;
        read_rows.push_back(row.fields);
      }
      // Rows holding a single empty field must come back too, which works only because they were
      // written as quotes and not as blank lines.
      EXPECT_EQ(read_rows, std::vector<Fields>(rows.begin() + 1, rows.end()));
    }
  }
}

}  // namespace

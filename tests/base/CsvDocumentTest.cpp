/*
 * Tests for CsvDocument: text or a file is loaded with LoadText or Load, then records are pulled
 * one at a time with GetRow while IsCsvRecordPresence reports that more remain. ReadAll turns a
 * whole document into rows of strings, so each table case can be compared with one EXPECT_EQ. The
 * cases cover quoting, blanks, line endings, byte-order marks, empty fields and an unterminated
 * quote. Further tests cover reading a field past the end, another delimiter and quote token, a
 * record with more fields than the count can hold, and loading from disk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CsvDocument.h"

namespace {

// The loop ends either when no record is reported or when GetRow fails, so a document that reports
// a record it cannot deliver still ends the loop instead of spinning.
std::vector<std::vector<std::string>> ReadAll(CsvDocument& document) {
    std::vector<std::vector<std::string>> rows;
    while (document.IsCsvRecordPresence()) {
        CsvDocumentRow row;
        if (!document.GetRow(row)) {
            break;
        }
        std::vector<std::string> fields;
        for (size_t i = 0; i < row.GetFieldsCount(); ++i) {
            fields.push_back(row.GetField(i));
        }
        rows.push_back(fields);
    }
    return rows;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvDocument, ReadsRecordsAsTheLoaderExpects) {
    struct Case {
        const char* name;
        std::string text;
        Rows rows;
    } cases[] = {
        {"plain rows, LF and CRLF",
         "12,201,Reception\r\n13,202,Sales\n",
         {{"12", "201", "Reception"}, {"13", "202", "Sales"}}},
        {"blanks around unquoted fields dropped",
         "12, 201 , Front desk\n",
         {{"12", "201", "Front desk"}}},
        {"delimiter inside quotes", "14,203,\"Smith, Ann\"\n", {{"14", "203", "Smith, Ann"}}},
        {"doubled quote inside quotes",
         "15,204,\"The \"\"Boss\"\"\"\n",
         {{"15", "204", "The \"Boss\""}}},
        {"line break inside quotes",
         "16,205,\"two\nlines\"\n17,206,x\n",
         {{"16", "205", "two\nlines"}, {"17", "206", "x"}}},
        {"empty lines are no records", "\n\n18,207,y\n\r\n\n", {{"18", "207", "y"}}},
        {"byte-order mark skipped",
         "\xEF\xBB\xBF"
         "19,208,z",
         {{"19", "208", "z"}}},
        {"empty fields kept", "20,,\n,209\n", {{"20", "", ""}, {"", "209"}}},
        {"unterminated quote ends the field", "21,210,\"open", {{"21", "210", "open"}}},
        {"empty file", "", {}},
    };
    // SCOPED_TRACE names the case in any failure, and each case gets a fresh document, so no
    // reading position carries over from the case before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CsvDocument document;
        ASSERT_TRUE(document.LoadText(c.text));
        EXPECT_EQ(ReadAll(document), c.rows);
        CsvDocumentRow row;
        // Once every record has been read, a further GetRow must fail rather than hand back an
        // empty record.
        EXPECT_FALSE(document.GetRow(row));
    }
}

TEST(CsvDocument, MissingFieldsReadAsEmptyText) {
    CsvDocument document;
    ASSERT_TRUE(document.LoadText("1,2\n"));
    CsvDocumentRow row;
    ASSERT_TRUE(document.GetRow(row));
    EXPECT_EQ(row.GetFieldsCount(), 2);
    // An index equal to the count, and one far beyond it, both give empty text instead of failing.
    EXPECT_EQ(row.GetField(2), "");
    EXPECT_EQ(row.GetField(1000), "");
}

TEST(CsvDocument, OtherDelimiterAndSpecialToken) {
    CsvDocument document;
    document.SetFieldDelimiter(CSV_FIELD_DELIMITER_SEMICOLON);
    document.SetFieldSpecialToken('\'');
    // With the single quote as the quoting token, the semicolon inside 'a;b' stays in the field,
    // and the double quotes around c are ordinary characters that are kept.
    ASSERT_TRUE(document.LoadText("1;'a;b';\"c\"\n"));
    EXPECT_EQ(ReadAll(document), (Rows{{"1", "a;b", "\"c\""}}));
}

TEST(CsvDocument, RecordTooLongToCountReportsTheLargestCount) {
    // 70000 commas make one record of 70001 empty fields. The count stops at 65535 instead of
    // wrapping round to 70001 - 65536 = 4465.
    std::string text(70000, ',');
    CsvDocument document;
    ASSERT_TRUE(document.LoadText(text));
    CsvDocumentRow row;
    ASSERT_TRUE(document.GetRow(row));
    EXPECT_EQ(row.GetFieldsCount(), 65535);
}

TEST(CsvDocument, LoadFailsForAMissingFile) {
    CsvDocument document;
    EXPECT_FALSE(document.Load("/nonexistent/folder/speeddialing.csv"));
    // A failed load leaves no record to read.
    EXPECT_FALSE(document.IsCsvRecordPresence());
}

TEST(CsvDocument, LoadsAFile) {
    CsvDocument document;
    // HALYX_TEST_DATA is a string literal joined to the file name at compile time. The file's
    // header line comes back as an ordinary first record.
    ASSERT_TRUE(document.Load(HALYX_TEST_DATA "/quoted_names_with_commas.csv"));
    EXPECT_EQ(ReadAll(document), (Rows{{"Code", "Number", "Name"},
                                       {"12", "201", "Reception"},
                                       {"31", "5550101", "Lee, Ann"}}));
}

}  // namespace

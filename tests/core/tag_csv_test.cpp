/*
 * Tests the exchange of tags as CSV through `export_tags_csv` and `import_tags_csv`. Export is
 * compared byte by byte; import is judged by its counts of added and skipped records and by the
 * tags then in the table. One test feeds an exported file back in, which ties the two formats
 * together.
 */
#include <gtest/gtest.h>

#include "archive_test_support.hpp"
#include "library_test_support.hpp"

namespace rk {
namespace {

namespace fs = std::filesystem;

class TagCsv : public test::LibraryTest {
protected:
    std::string export_csv(const fs::path& file) {
        // Dumping the path as JSON adds the quotes and escapes it needs inside the arguments.
        return invoke("export_tags_csv", R"({"filePath":)" + Json(file.string()).dump() + "}");
    }
    std::string import_csv(const std::string& content) {
        const fs::path file = outside.path() / "tags.csv";
        write_file(file, content);
        return invoke("import_tags_csv", R"({"filePath":)" + Json(file.string()).dump() + "}");
    }
    std::string tags() { return column("SELECT category || '/' || name FROM tags ORDER BY rowid"); }
};

TEST_F(TagCsv, ExportWritesByteOrderMarkHeaderAndRecordsInByteOrder) {
    const fs::path file = outside.path() / "out.csv";
    EXPECT_EQ(export_csv(file), "OK 0");
    // The byte order mark is a literal of its own because a hex escape takes in any hex digits
    // that follow, here the `ca` of `category`.
    EXPECT_EQ(test::file_bytes(file),
              "\xEF\xBB\xBF"
              "category,name\n");

    sql("INSERT INTO tags (id, name, category) VALUES ('1', 'b', 'a'), ('2', 'a', 'a'), ('3', 'x', 'B'),"
        "('4', 'say \"hi\"', 'q'), ('5', ' padded ', 'q'), ('6', 'two\nlines', 'q'), ('7', 'a,b', ''), ('8', '名前', "
        "'q')");
    EXPECT_EQ(export_csv(file), "OK 8");
    // Sorted by category, then name, as bytes: empty, `B`, `a`, `q`. Quotes appear where a field
    // holds a comma, a quote or a line break, but not for outer spaces.
    EXPECT_EQ(test::file_bytes(file),
              "\xEF\xBB\xBF"
              "category,name\n"
              ",\"a,b\"\nB,x\na,a\na,b\nq, padded \nq,\"say \"\"hi\"\"\"\nq,\"two\nlines\"\nq,名前\n");

    EXPECT_TRUE(
        export_csv(outside.path() / "absent" / "out.csv").starts_with("ERR No such file or directory (os error 2)"));
}

TEST_F(TagCsv, ExportedFileImportsAsNothingNew) {
    sql("INSERT INTO tags (id, name, category) VALUES ('1', 'b', 'a'), ('2', 'say \"hi\", or\r\nnot', 'q')");
    const fs::path file = outside.path() / "out.csv";
    EXPECT_EQ(export_csv(file), "OK 2");
    EXPECT_EQ(invoke("import_tags_csv", R"({"filePath":)" + Json(file.string()).dump() + "}"),
              R"(OK {"added":0,"skipped":2})");
}

TEST_F(TagCsv, ImportFindsItsColumnsInTheHeader) {
    struct Case {
        std::string file;
        std::string answer;
        std::string tags;
    };
    // One byte order mark is dropped; a second becomes part of the first column's name. Header
    // names ignore case but are not trimmed, and the first match wins, so `CATEGORY` supplies `c1`
    // rather than `other`. The record `2,n2` ends before that column and is skipped.
    const Case cases[] = {
        {"", "ERR CSVに 'category' 列が見つかりません", ""},
        {"\xEF\xBB\xBF", "ERR CSVに 'category' 列が見つかりません", ""},
        {"\n\r\n\r", "ERR CSVに 'category' 列が見つかりません", ""},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "category,name\nc,n\n",
         "ERR CSVに 'category' 列が見つかりません", ""},
        {" category,name\nc,n\n", "ERR CSVに 'category' 列が見つかりません", ""},
        {"category,title\nc,n\n", "ERR CSVに 'name' 列が見つかりません", ""},
        {"category,name\n", R"(OK {"added":0,"skipped":0})", ""},
        {"id,Name,x,CATEGORY,category\n1,n1,,c1,other\n2,n2\n", R"(OK {"added":1,"skipped":1})", "c1/n1"},
    };
    for (const auto& c : cases) {
        sql("DELETE FROM tags");
        EXPECT_EQ(import_csv(c.file), c.answer) << c.file;
        EXPECT_EQ(tags(), c.tags) << c.file;
    }
}

TEST_F(TagCsv, ImportTrimsSkipsBlanksAndPairsAlreadyPresent) {
    add_tag("kept", "c");  // name "kept" in category "c"
    const std::string file =
        "\xEF\xBB\xBF"
        "category,name\r\n"
        "c,kept\n"
        "\n"
        "　c　,\tnew\u00a0\n"
        "c,new\n"
        "other,new\n"
        "c,New\n"
        "   ,   \n"
        "c\n"
        "\"quoted, \"\"c\"\"\",\"multi\nline\"\r"
        "\"x\"tail,\"open";
    // The blank line is no record. Skipped are `c,kept`, the repeated `c,new`, the record of
    // spaces and the one without a name. Added are the other five, among them one ended by a bare
    // carriage return and one whose last quote is left open.
    EXPECT_EQ(import_csv(file), R"(OK {"added":5,"skipped":4})");
    EXPECT_EQ(tags(), "c/kept,c/new,other/new,c/New,quoted, \"c\"/multi\nline,xtail/open");
    EXPECT_EQ(column("SELECT COUNT(*) FROM tags WHERE representative_thumbnail IS NULL AND length(id) = 36"), "5");
}

// Byte 22 is where the bad record starts: 14 bytes of header and 8 of `c,first`. Earlier records
// are not rolled back.
TEST_F(TagCsv, RecordThatIsNotUtf8StopsTheImportKeepingEarlierTags) {
    // The second record in Shift_JIS: "タグ".
    EXPECT_EQ(
        import_csv("category,name\nc,first\nc,\x83\x5E\x83\x4F\nc,never\n"),
        "ERR CSV parse error: record 2 (line 3, field: 1, byte: 22): invalid utf-8: invalid UTF-8 in field 1 near "
        "byte index 0");
    EXPECT_EQ(tags(), "c/first");
    EXPECT_EQ(import_csv("ca\xFFtegory,name\nc,n\n"),
              "ERR CSV parse error: record 0 (line 1, field: 0, byte: 0): invalid utf-8: invalid UTF-8 in field 0 near "
              "byte index 2");
    EXPECT_EQ(invoke("import_tags_csv", R"({"filePath":"/nonexistent/tags.csv"})"),
              "ERR No such file or directory (os error 2)");
}

}  // namespace
}  // namespace rk

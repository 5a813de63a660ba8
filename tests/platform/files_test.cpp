// File names without regard to case, atomic writes, the write-failure seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"

namespace {
namespace fs = std::filesystem;

// Runs each test in a fresh directory.
struct FilesTest : ::testing::Test {
    fs::path old_dir, dir;
    void SetUp() override {
        old_dir = fs::current_path();
        char tmpl[] = "/tmp/miran-files-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::current_path(dir);
    }
    void TearDown() override {
        files_clear_failures();
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    static void put(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

TEST_F(FilesTest, FindsNamesWithoutRegardToCase) {
    put("Epat.Dat", "1,2\r\n");
    EXPECT_EQ(file_find("EPAT.DAT").value_or(""), "Epat.Dat");
    EXPECT_EQ(file_find("epat.dat").value_or(""), "Epat.Dat");
    EXPECT_TRUE(file_exists("ePaT.dAt"));
    EXPECT_FALSE(file_exists("HPAT.DAT"));
    EXPECT_FALSE(file_exists(""));
    fs::create_directory("SUB");
    EXPECT_FALSE(file_exists("sub")) << "a directory is not a file";
    put("SUB/Inner.txt", "x");
    EXPECT_EQ(file_find("sub/INNER.TXT").value_or(""), "SUB/Inner.txt");
    EXPECT_EQ(file_read_all("EPAT.dat").value_or(""), "1,2\r\n");
}

TEST_F(FilesTest, WriteReplacesTheSameNameInAnotherCaseAndLeavesNoTemporary) {
    put("larray.ini", "old");
    ASSERT_TRUE(file_write_lines("LARRAY.INI", {"1,2", "\"x\""}));
    EXPECT_EQ(names(), std::vector<std::string>{"LARRAY.INI"});
    EXPECT_EQ(file_read_all("larray.ini").value_or(""), "1,2\r\n\"x\"\r\n");
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFile) {
    put("EPAT.DAT", "old");
    files_fail_writes_for("epat.dat");
    EXPECT_FALSE(file_write_all("EPAT.DAT", "new"));
    EXPECT_EQ(file_read_all("EPAT.DAT").value_or(""), "old");
    files_clear_failures();
    EXPECT_TRUE(file_write_all("EPAT.DAT", "new"));
    EXPECT_EQ(file_read_all("EPAT.DAT").value_or(""), "new");
    EXPECT_FALSE(file_write_all("NO_SUCH_DIR/X.DAT", "x"));
}

TEST_F(FilesTest, ReadsLinesWithAnyLineEnd) {
    struct line_case {
        const char* bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\r\n\r\nc", {"a", "", "c"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        put("T.TXT", c.bytes);
        EXPECT_EQ(file_read_lines("t.txt").value(), c.lines) << c.bytes;
    }
    EXPECT_FALSE(file_read_lines("MISSING.TXT").has_value());
}

TEST_F(FilesTest, ListsTheDirectoryAndItsFreeSpace) {
    put("B.DAT", "");
    put("a.dat", "");
    fs::create_directory("SUB");
    std::vector<dir_entry> list = directory_list();
    std::vector<std::string> listed;
    for (const auto& e : list)
        if (e.name != "." && e.name != "..") listed.push_back(e.name + (e.is_dir ? "/" : ""));
    EXPECT_EQ(listed, (std::vector<std::string>{"a.dat", "B.DAT", "SUB/"}));
    EXPECT_GT(directory_free_bytes(), 0u);
}

TEST_F(FilesTest, DataFilesComeFromTheCurrentDirectoryFirst) {
    auto shipped = file_find_data("helvb.fon");
    ASSERT_TRUE(shipped.has_value()) << "the data directory holds the font file";
    EXPECT_NE(*shipped, "HELVB.FON");
    put("HelvB.fon", "mine");
    EXPECT_EQ(file_find_data("HELVB.FON").value_or(""), "HelvB.fon");
}
}  // namespace

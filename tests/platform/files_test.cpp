// File names without regard to case, atomic writes, the write-failure seam.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/files.h"

using namespace miran::files;

namespace {
namespace fs = std::filesystem;

// Runs each test in a fresh directory.
struct FilesTest : ::testing::Test {
    // The directory to go back to, and the test's own one.
    fs::path old_dir, dir;
    // The tests use relative names, so the process moves into the new directory. mkdtemp writes
    // the final name into its argument, which is why tmpl is an array and not a pointer to a
    // literal.
    void SetUp() override {
        old_dir = fs::current_path();
        char tmpl[] = "/tmp/miran-files-XXXXXX";
        dir = mkdtemp(tmpl);
        fs::current_path(dir);
    }
    // Failures set by a test are cleared first so that they cannot reach the next one. The process
    // leaves the directory before it is removed.
    void TearDown() override {
        files_clear_failures();
        fs::current_path(old_dir);
        fs::remove_all(dir);
    }
    // Writes with the standard library, not the code under test, so the name keeps its exact case
    // and the bytes their line ends. The stream is a temporary and closes at the end of the
    // statement.
    static void put(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // A directory is iterated in no fixed order, hence the sort. It goes by byte value, so
    // capitals come before small letters.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }
};

// A lookup gives the name as it is spelled on disk, and every part of a path is matched without
// case: sub/INNER.TXT finds SUB/Inner.txt.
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

// Needs a file system that tells case apart, since names differing only in case must exist side by
// side.
TEST_F(FilesTest, AnExactNameWinsAndSeveralNamesakesMatchNone) {
    struct lookup_case {
        std::vector<std::string> present;
        const char* name;
        name_match match;
        const char* path;
    } cases[] = {
        {{"notes.txt", "Notes.txt"}, "notes.txt", name_match::one, "notes.txt"},
        {{"notes.txt", "Notes.txt"}, "Notes.txt", name_match::one, "Notes.txt"},
        {{"notes.txt", "Notes.txt"}, "NOTES.TXT", name_match::several, "NOTES.TXT"},
        {{"notes.txt"}, "NOTES.TXT", name_match::one, "notes.txt"},
        {{"NOTES.TXT", "notes.txt", "Notes.txt"}, "NOTES.TXT", name_match::one, "NOTES.TXT"},
        {{}, "NOTES.TXT", name_match::none, "NOTES.TXT"},
    };
    for (const auto& c : cases) {
        for (const auto& e : fs::directory_iterator(dir))
            fs::remove_all(e.path());
        // Each file holds its own name, so the bytes read below tell which of the namesakes was
        // opened.
        for (const std::string& n : c.present)
            put(n, n);
        file_lookup found = file_lookup_name(c.name);
        EXPECT_EQ(found.match, c.match) << c.name << " among " << c.present.size();
        // Without a single match the path is the name as it was asked for.
        EXPECT_EQ(found.path, c.path) << c.name << " among " << c.present.size();
        EXPECT_EQ(file_read_all(c.name).value_or("-"), c.match == name_match::one ? c.path : "-") << c.name;
    }
    // A folder of the exact name is no file; its one namesake file is.
    fs::create_directory("EPAT.DAT");
    EXPECT_TRUE(file_is_directory("epat.dat"));
    put("epat.dat", "x");
    EXPECT_EQ(file_find("EPAT.DAT").value_or(""), "epat.dat");
    // The name now finds the file epat.dat, so it no longer counts as a directory, even though the
    // folder has exactly this spelling.
    EXPECT_FALSE(file_is_directory("EPAT.DAT"));
}

TEST_F(FilesTest, AWriteTouchesOnlyTheFileNamed) {
    put("epat.dat", "lower");
    put("Epat.dat", "mixed");
    // No file has this exact name and two differ from it only in case. The write picks neither and
    // makes a third; each line, the last included, ends in CR LF.
    ASSERT_TRUE(file_write_lines("EPAT.DAT", {"1,2", "\"x\""}));
    EXPECT_EQ(names(), (std::vector<std::string>{"EPAT.DAT", "Epat.dat", "epat.dat"})) << "no temporary left";
    EXPECT_EQ(file_read_all("EPAT.DAT").value_or(""), "1,2\r\n\"x\"\r\n");
    EXPECT_EQ(file_read_all("epat.dat").value_or(""), "lower");
    EXPECT_EQ(file_read_all("Epat.dat").value_or(""), "mixed");
}

TEST_F(FilesTest, AWriteKeepsLinksModeAndOwner) {
    // A symbolic link: the target is written, the link stays, nothing is left
    // in either folder.
    fs::create_directory("real");
    put("real/larray.ini", "old");
    fs::create_symlink("real/larray.ini", "larray.ini");
    ASSERT_TRUE(file_write_all("larray.ini", "new"));
    EXPECT_TRUE(fs::is_symlink("larray.ini"));
    EXPECT_EQ(file_read_all("real/larray.ini").value_or(""), "new");
    EXPECT_EQ(names(), (std::vector<std::string>{"larray.ini", "real"}));
    EXPECT_EQ(fs::directory_iterator("real")->path().filename(), "larray.ini");
    // A link to nothing yet: the file is made where it points.
    fs::create_symlink("real/EPAT.DAT", "EPAT.DAT");
    ASSERT_TRUE(file_write_all("EPAT.DAT", "made"));
    EXPECT_EQ(file_read_all("real/EPAT.DAT").value_or(""), "made");
    // A link to itself never resolves to a file, so the write must give up and report failure.
    fs::create_symlink("loop", "loop");
    EXPECT_FALSE(file_write_all("loop", "x"));

    // A hard link: both names see the new content, one file still.
    put("a.dat", "old content");
    fs::create_hard_link("a.dat", "b.dat");
    // Renaming a new file over a.dat would leave b.dat with the old content, so the write has to
    // go into the existing file. "new" is shorter than "old content", which also shows that the
    // old tail is cut off.
    ASSERT_TRUE(file_write_all("a.dat", "new"));
    EXPECT_EQ(file_read_all("b.dat").value_or(""), "new");
    EXPECT_TRUE(fs::equivalent("a.dat", "b.dat"));
    EXPECT_EQ(fs::hard_link_count("a.dat"), 2u);
    ASSERT_TRUE(file_write_all("b.dat", std::string(100000, 'y')));
    EXPECT_EQ(file_read_all("a.dat").value_or("").size(), 100000u);

    // The mode of the file replaced; a new file by the umask.
    put("private.dat", "old");
    fs::permissions("private.dat", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(file_write_all("private.dat", "new"));
    EXPECT_EQ(fs::status("private.dat").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // The umask belongs to the whole process, so it is fixed for one write and then put back. A
    // new file asks for 0666, and 0666 & ~022 = 0644.
    const mode_t mask = umask(022);
    ASSERT_TRUE(file_write_all("fresh.dat", "x"));
    umask(mask);
    EXPECT_EQ(fs::status("fresh.dat").permissions() & fs::perms::all, static_cast<fs::perms>(0644));

    // The owner, where the user may give it (root may).
    if (geteuid() == 0) {
        put("theirs.dat", "old");
        ASSERT_EQ(chown("theirs.dat", 1234, 1234), 0);
        ASSERT_TRUE(file_write_all("theirs.dat", "new"));
        struct stat sb {};
        ASSERT_EQ(stat("theirs.dat", &sb), 0);
        // The writer is root here, so an id of 1234 can only have been carried over from the file
        // replaced.
        EXPECT_EQ(sb.st_uid, 1234u);
        EXPECT_EQ(sb.st_gid, 1234u);
    }
}

TEST_F(FilesTest, WhatCannotBeWrittenIsLeftAsItWas) {
    fs::create_directory("ZMATRIX.DAT");
    put("ZMATRIX.DAT/inside", "kept");
    EXPECT_FALSE(file_write_all("ZMATRIX.DAT", "x"));
    EXPECT_EQ(file_read_all("ZMATRIX.DAT/inside").value_or(""), "kept");
    EXPECT_EQ(names(), std::vector<std::string>{"ZMATRIX.DAT"});
    EXPECT_FALSE(file_write_all("", "x"));
}

TEST_F(FilesTest, ReadersTakeNoMoreThanTheirCap) {
    put("small.txt", "1,2\r\n3,4\r\n5,6\r\n");
    // Three lines of five bytes make 15, and the cap is inclusive: 15 passes and 14 is refused,
    // with the path filled in but no bytes.
    EXPECT_EQ(file_read("small.txt", 15).fault, read_fault::none);
    file_read_result over = file_read("small.txt", 14);
    EXPECT_EQ(over.fault, read_fault::too_large);
    EXPECT_EQ(over.path, "small.txt");
    EXPECT_TRUE(over.bytes.empty());
    // In part: cut back to the last whole line.
    file_read_result head = file_read("small.txt", 12, true);
    EXPECT_EQ(head.fault, read_fault::none);
    // Twelve bytes end inside the third line, so the result goes back to the end of the second, at
    // 10.
    EXPECT_EQ(head.bytes, "1,2\r\n3,4\r\n");
    EXPECT_TRUE(head.cut);
    EXPECT_FALSE(file_read("small.txt", 15, true).cut);
    // Four bytes do not reach the end of the first line, which gives an empty text and not a
    // failure.
    EXPECT_EQ(file_read_head("small.txt", 4).value_or("-"), "");
    EXPECT_EQ(file_split_lines("a\r\nb\r\nc\r\n", 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(file_read("missing.txt", 10).fault, read_fault::missing);
    put("Twice.txt", "");
    put("TWICE.txt", "");
    EXPECT_EQ(file_read("twice.txt", 10).fault, read_fault::several);
    // A huge file is refused from its size (a sparse one: nothing to read).
    { std::ofstream big("big.dat"); }
    fs::resize_file("big.dat", 100u << 20);
    EXPECT_EQ(file_read("big.dat", file_default_cap).fault, read_fault::too_large);
    // file_read_all takes no cap from its caller but still refuses a file of 100 MiB.
    EXPECT_FALSE(file_read_all("big.dat").has_value());
}

TEST_F(FilesTest, AFailedWriteLeavesTheOldFile) {
    put("EPAT.DAT", "old");
    // The failure is set in another case than the name written, so it too is matched without case.
    files_fail_writes_for("epat.dat");
    EXPECT_FALSE(file_write_all("EPAT.DAT", "new"));
    EXPECT_EQ(file_read_all("EPAT.DAT").value_or(""), "old");
    files_clear_failures();
    EXPECT_TRUE(file_write_all("EPAT.DAT", "new"));
    EXPECT_EQ(file_read_all("EPAT.DAT").value_or(""), "new");
    EXPECT_FALSE(file_write_all("NO_SUCH_DIR/X.DAT", "x"));
}

// A line end closes a line and does not open another, so "a\r\nb\r\n" is two lines, while an empty
// line between two others is kept. An empty file gives an empty list; only a missing one gives no
// value.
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
    // The list is ordered without regard to case: by byte value B.DAT would come before a.dat.
    EXPECT_EQ(listed, (std::vector<std::string>{"a.dat", "B.DAT", "SUB/"}));
    EXPECT_GT(directory_free_bytes(), 0u);
}

TEST_F(FilesTest, DataFilesComeFromTheCurrentDirectoryFirst) {
    auto shipped = file_find_data("helvb.fon");
    ASSERT_TRUE(shipped.has_value()) << "the data directory holds the font file";
    // The result differs from the bare name, so the file was found outside the test's empty
    // directory.
    EXPECT_NE(*shipped, "HELVB.FON");
    put("HelvB.fon", "mine");
    EXPECT_EQ(file_find_data("HELVB.FON").value_or(""), "HelvB.fon");
}
}  // namespace

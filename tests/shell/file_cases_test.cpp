// Every writer of the program, driven through its real screen by the real
// program, against what a careless user or a hostile folder brings: namesakes
// in other case, links, a private file, a read-only folder, a full disk, a
// folder in the file's place. Each case states the folder afterwards, every
// name and byte; then huge files under a 1 GB address-space limit.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    fs::permissions(p, static_cast<fs::perms>(0644));
}

// What a folder holds: every name below it (links not followed), with the
// bytes of each file or the target of each link.
struct entry {
    char kind = 'f';  // f file, d folder, l symbolic link
    std::string data;
    unsigned mode = 0644;
    unsigned links = 1;
    bool operator==(const entry&) const = default;
};
using folder = std::map<std::string, entry>;

folder look(const fs::path& dir) {
    folder f;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        struct stat sb {};
        lstat(p.c_str(), &sb);
        entry e;
        e.mode = sb.st_mode & 07777;
        e.links = S_ISDIR(sb.st_mode) ? 1 : static_cast<unsigned>(sb.st_nlink);
        if (S_ISLNK(sb.st_mode)) {
            e.kind = 'l';
            e.data = fs::read_symlink(p).string();
            e.mode = 0;
        } else if (S_ISDIR(sb.st_mode)) {
            e.kind = 'd';
            e.mode = 0;
        } else {
            e.data = read_bytes(p);
        }
        f[p.lexically_relative(dir).string()] = e;
    }
    return f;
}

std::string describe(const folder& f) {
    std::ostringstream out;
    for (const auto& [name, e] : f) {
        out << "  " << name << " " << e.kind;
        if (e.kind == 'f') out << " " << e.data.size() << " bytes mode " << std::oct << e.mode << std::dec;
        if (e.kind != 'd') out << " \"" << e.data.substr(0, 24) << "\"";
        if (e.links > 1) out << " links " << e.links;
        out << "\n";
    }
    return out.str();
}

// How the program is started: as an unprivileged user (so that a folder
// without write permission holds even for root), with no room for any byte
// written, or under an address-space limit.
struct limits {
    bool as_nobody = false;
    bool no_file_growth = false;
    rlim_t address_space = 0;
};

struct program_run {
    int status = -1;
    std::string output;
    std::vector<std::string> screens;  // every snapshot's text, in order
    std::vector<std::string> last_screen;
};

constexpr uid_t nobody = 65534;

// Runs the real program headless in `work` on a key script; the script and the
// snapshots live beside `work`, so the folder holds only what a case put there
// and what the program wrote.
program_run run_program(const fs::path& work, const std::string& keys, const limits& lim = {}) {
    const fs::path side = work.string() + "-side";
    fs::create_directories(side);
    put(side / "keys.txt", keys);
    const std::string keys_path = (side / "keys.txt").string(), snaps = (side / "snaps").string(),
                      out = (side / "out.txt").string();
    if (lim.as_nobody && chown(side.c_str(), nobody, nobody) != 0) ADD_FAILURE() << "chown " << side;
    const pid_t pid = fork();
    if (pid == 0) {
        umask(022);
        if (chdir(work.c_str()) != 0) _exit(126);
        if (lim.address_space) {
            const rlimit r{lim.address_space, lim.address_space};
            if (setrlimit(RLIMIT_AS, &r) != 0) _exit(125);
        }
        if (lim.as_nobody && (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(124);
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(123);
        dup2(fd, 1);
        dup2(fd, 2);
        if (lim.no_file_growth) {
            // Every write past 0 bytes fails (EFBIG), as on a disk with no room left.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit r{0, 0};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        execl(MIRAN_BINARY, "miran", "--headless", "--keys", keys_path.c_str(), "--snap-dir", snaps.c_str(), nullptr);
        _exit(127);
    }
    program_run r;
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.output = read_bytes(out);
    for (int i = 1;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "snap-%03d.txt", i);
        if (!fs::exists(fs::path(snaps) / name)) break;
        r.screens.push_back(read_bytes(fs::path(snaps) / name));
        r.last_screen.clear();
        std::istringstream in(r.screens.back());
        for (std::string line; std::getline(in, line);)
            r.last_screen.push_back(line);
    }
    return r;
}

std::string screen_text(const program_run& r) {
    std::string s;
    for (const std::string& line : r.last_screen)
        s += line + "\n";
    return s;
}

// A fresh folder per run, cleaned up whatever it was made into.
struct scratch {
    fs::path base, work;
    bool mounted = false;
    bool full_disk = false;
    explicit scratch(const std::string& tag) {
        static int counter = 0;
        base = fs::temp_directory_path() /
               ("miran-file-cases-" + std::to_string(getpid()) + "-" + tag + "-" + std::to_string(counter++));
        fs::remove_all(base);
        work = base / "work";
        fs::create_directories(work);
    }
    ~scratch() {
        if (mounted) umount2(work.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::permissions(work, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base, ec);
    }
};

// A writer: the keys that reach it and write, after which the script ends
// (and the program with it), and the name the program writes.
struct writer {
    const char* label;
    const char* file;
    const char* keys;
    bool reads;          // it reads the file first and writes it back
    bool writes_always;  // several namesakes and no exact one: it still writes its own name
};

const writer writers[] = {
    {"Editor", "NOTES.TXT", "<Up><Enter><Down><Enter>notes.txt<Enter>X<Esc><Enter>", true, false},
    {"HornPattern", "EPAT.DAT",
     "<Down><Down><Enter><Down><Down><Enter>10<Enter>10<Enter>12<Enter>30<Enter><Enter><Down><Enter><Enter><Enter>",
     false, true},
    {"FiniteArrayPattern", "EPAT.DAT",
     "<Down><Enter><Down><Down><Down><Enter>1<Enter>2<Enter>15<Enter>.01<Enter><Enter><Enter>"
     "<Enter><Enter><Enter><Enter><Enter>15<Enter><Enter><Enter><Down><Enter><Enter><Enter>",
     false, true},
    {"LinearArrayPattern", "APAT.DAT", "<Down><Enter><Enter><Down><Down><Enter><Enter><Enter>apat.dat<Enter>", false,
     true},
    {"LinearArraySettings", "larray.ini", "<Down><Enter><Enter><Esc>", true, true},
    {"PlanarArraySettings", "parray.ini", "<Down><Enter><Down><Enter><Esc>", true, true},
    {"MomentMethodMatrix", "zmatrix.dat", "<Enter><Enter>1<Enter>15<Enter>.01<Enter><Enter><Enter><Enter>", false,
     true},
};

// The two other-case spellings of a name.
std::string other_case(const std::string& name) {
    std::string s = name;
    const bool upper = name == [&] {
        std::string u = name;
        for (char& c : u)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    }();
    for (char& c : s)
        c = static_cast<char>(upper ? std::tolower(static_cast<unsigned char>(c))
                                    : std::toupper(static_cast<unsigned char>(c)));
    return s;
}
std::string capitalised(const std::string& name) {
    std::string s = name;
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

const std::string old_content = "old content\r\n";

folder with(folder f, const folder& more) {
    for (const auto& [n, e] : more)
        f[n] = e;
    return f;
}
folder without(folder f, const std::string& name) {
    f.erase(name);
    return f;
}

struct file_case {
    const char* label;
    std::function<void(const fs::path& work, const std::string& file, scratch& s)> setup;
    // The folder afterwards, from the folder as set up and the program's own
    // runs in an empty folder and in one holding only the file with old content.
    std::function<folder(const writer& w, const folder& set_up, const folder& ref_empty, const folder& ref_old)> expect;
    limits lim;
};

// A small file system filled to its last block where one may be mounted,
// holding what `put_files` puts there first; otherwise the program is run
// with no room to grow any file (limits::no_file_growth).
void on_full_disk(const fs::path& work, scratch& s, const std::function<void()>& put_files) {
    s.full_disk = true;
    if (geteuid() == 0 && mount("tmpfs", work.c_str(), "tmpfs", 0, "size=256k") == 0) s.mounted = true;
    put_files();
    if (!s.mounted) return;
    std::ofstream fill(work / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (fill.write(block.data(), block.size()))
        fill.flush();
}

// The program writes nothing at all.
folder nothing_written(const writer&, const folder& set_up, const folder&, const folder&) { return set_up; }

const file_case cases[] = {
    {"several namesakes and no exact one",
     [](const fs::path& work, const std::string& file, scratch&) {
         put(work / other_case(file), "mine 1\r\n");
         put(work / capitalised(file), "mine 2\r\n");
     },
     [](const writer& w, const folder& set_up, const folder& ref_empty, const folder&) {
         return w.writes_always ? with(set_up, ref_empty) : with(set_up, without(ref_empty, w.file));
     },
     {}},
    {"one namesake",
     [](const fs::path& work, const std::string& file, scratch&) { put(work / other_case(file), old_content); },
     [](const writer& w, const folder& set_up, const folder& ref_empty, const folder& ref_old) {
         if (!w.reads) return with(set_up, ref_empty);
         // Written back to the file that was read, under its own name.
         folder f = without(ref_old, w.file);
         f[other_case(w.file)] = ref_old.at(w.file);
         return f;
     },
     {}},
    {"the exact name among namesakes",
     [](const fs::path& work, const std::string& file, scratch&) {
         put(work / file, old_content);
         put(work / other_case(file), "mine 1\r\n");
         put(work / capitalised(file), "mine 2\r\n");
     },
     [](const writer& w, const folder& set_up, const folder&, const folder& ref_old) {
         return with(ref_old, without(set_up, w.file));
     },
     {}},
    {"a symbolic link",
     [](const fs::path& work, const std::string& file, scratch&) {
         fs::create_directory(work / "real");
         put(work / "real" / file, old_content);
         fs::create_symlink(fs::path("real") / file, work / file);
     },
     [](const writer& w, const folder& set_up, const folder&, const folder& ref_old) {
         folder f = with(ref_old, set_up);
         f["real/" + std::string(w.file)] = ref_old.at(w.file);
         return f;
     },
     {}},
    {"a hard link",
     [](const fs::path& work, const std::string& file, scratch&) {
         put(work / file, old_content);
         fs::create_hard_link(work / file, work / "twin");
     },
     [](const writer& w, const folder&, const folder&, const folder& ref_old) {
         folder f = ref_old;
         f[w.file].links = 2;
         f["twin"] = f[w.file];
         return f;
     },
     {}},
    {"a private file",
     [](const fs::path& work, const std::string& file, scratch&) {
         put(work / file, old_content);
         fs::permissions(work / file, static_cast<fs::perms>(0600));
     },
     [](const writer& w, const folder&, const folder&, const folder& ref_old) {
         folder f = ref_old;
         f[w.file].mode = 0600;
         return f;
     },
     {}},
    {"a read-only folder",
     [](const fs::path& work, const std::string& file, scratch&) {
         put(work / file, old_content);
         fs::permissions(work, static_cast<fs::perms>(0555));
     },
     nothing_written, limits{geteuid() == 0, false, 0}},
    {"a read-only file",
     [](const fs::path& work, const std::string& file, scratch&) {
         put(work / file, old_content);
         fs::permissions(work / file, static_cast<fs::perms>(0444));
         if (geteuid() == 0 &&
             (chown(work.c_str(), nobody, nobody) != 0 || chown((work / file).c_str(), nobody, nobody) != 0))
             ADD_FAILURE() << "chown " << work;
     },
     [](const writer& w, const folder& set_up, const folder& ref_empty, const folder&) {
         return with(set_up, without(ref_empty, w.file));
     },
     limits{geteuid() == 0, false, 0}},
    {"a full disk",
     [](const fs::path& work, const std::string& file, scratch& s) {
         on_full_disk(work, s, [&] { put(work / file, old_content); });
     },
     nothing_written,
     {}},
    {"a hard link on a full disk",
     [](const fs::path& work, const std::string& file, scratch& s) {
         // Rewritten in place, but only once the new content is safe: with no
         // room for it the old content stays whole.
         on_full_disk(work, s, [&] {
             put(work / file, old_content);
             fs::create_hard_link(work / file, work / "twin");
         });
     },
     nothing_written,
     {}},
    {"a folder in the file's place",
     [](const fs::path& work, const std::string& file, scratch&) {
         fs::create_directory(work / file);
         put(work / file / "inside", "kept\r\n");
     },
     [](const writer& w, const folder& set_up, const folder& ref_empty, const folder&) {
         return with(set_up, without(ref_empty, w.file));
     },
     {}},
};

void PrintTo(const writer& w, std::ostream* os) { *os << w.label; }

struct FileCases : testing::TestWithParam<writer> {};

TEST_P(FileCases, EachCaseLeavesExactlyTheFilesExpected) {
    const writer& w = GetParam();
    folder ref_empty, ref_old;
    {
        scratch s("ref");
        program_run r = run_program(s.work, w.keys);
        ASSERT_EQ(r.status, 0) << r.output;
        ref_empty = look(s.work);
        ASSERT_TRUE(ref_empty.count(w.file)) << w.label << " wrote no " << w.file << "\n"
                                             << describe(ref_empty) << screen_text(r);
    }
    {
        scratch s("ref-old");
        put(s.work / w.file, old_content);
        ASSERT_EQ(run_program(s.work, w.keys).status, 0);
        ref_old = look(s.work);
    }
    for (const file_case& c : cases) {
        scratch s("case");
        c.setup(s.work, w.file, s);
        limits lim = c.lim;
        if (s.full_disk && !s.mounted) lim.no_file_growth = true;
        const folder set_up = look(s.work);
        const program_run r = run_program(s.work, w.keys, lim);
        EXPECT_EQ(r.status, 0) << w.label << ", " << c.label << ":\n" << r.output;
        const folder expected = c.expect(w, set_up, ref_empty, ref_old);
        const folder after = look(s.work);
        EXPECT_EQ(after, expected) << w.label << ", " << c.label << ": the folder holds\n"
                                   << describe(after) << "instead of\n"
                                   << describe(expected) << "last screen:\n"
                                   << screen_text(r);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FileCases, testing::ValuesIn(writers),
                         [](const testing::TestParamInfo<writer>& p) { return std::string(p.param.label); });

// A 100 MB file of "1,2" lines for each reader, under a 1 GB address-space
// limit: refused (the editor) or read in part (a pattern's first 3,600 points,
// a settings file's first line), the program still running to the script's end.
TEST(HugeFiles, AreRefusedOrReadInPartWithinAGigabyte) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 1 GB address space";
#endif
    std::string block;
    for (int i = 0; i < 100000; ++i)
        block += "1,2\r\n";
    struct huge_case {
        const char* file;
        const char* keys;
        const char* on_screen;
    } huge_cases[] = {
        {"BIG.TXT", "<Up><Enter><Down><Enter>big.txt<Enter><Snap><Esc>", "It is over 64 KB"},
        {"BIG.DAT", "<Up><Enter><Enter>big.dat<Enter><Snap>", "(3600 data lines read )"},
        {"larray.ini", "<Down><Enter><Enter><Snap>", "Number of elements in array: 1 "},
        {"parray.ini", "<Down><Enter><Down><Enter><Snap>", "Number of elements   in x: 1    in y: 2 "},
    };
    for (const auto& c : huge_cases) {
        scratch s("huge");
        {
            std::ofstream out(s.work / c.file, std::ios::binary);
            while (out.tellp() < std::streampos(100 << 20))
                out << block;
        }
        const program_run r = run_program(s.work, c.keys, limits{false, false, rlim_t(1) << 30});
        EXPECT_EQ(r.status, 0) << c.file << ":\n" << r.output;
        ASSERT_FALSE(r.screens.empty()) << c.file;
        EXPECT_NE(r.screens.front().find(c.on_screen), std::string::npos) << c.file << ":\n" << r.screens.front();
    }
}

// Tens of millions of keys, read as they are used: the old whole-script parse
// took 40 bytes a key and more than the limit.
TEST(HugeFiles, AKeyScriptIsStreamed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit a 1 GB address space";
#endif
    scratch s("keys");
    // Utilities > Directory ignores every key but Esc.
    std::string keys = "<Up><Enter><Down><Down><Enter>";
    keys += std::string(30 << 20, 'x');
    keys += "<Esc><Up><Snap>";
    const program_run r = run_program(s.work, keys, limits{false, false, rlim_t(1) << 30});
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.last_screen.size(), 25u);
    EXPECT_EQ(r.last_screen[24].substr(0, 13), "         Use ") << "back at the menus";
}
}  // namespace

namespace {
// The editor's refusals at opening: a name that is no file is asked again.
TEST(EditorNames, AFolderOrSeveralNamesakesAreRefusedAndAskedAgain) {
    scratch s("editor-names");
    fs::create_directory(s.work / "DATA");
    put(s.work / "notes.txt", "one\r\n");
    put(s.work / "Notes.txt", "two\r\n");
    const folder set_up = look(s.work);
    const program_run r = run_program(s.work, "<Up><Enter><Down><Enter>data<Enter><Snap><Esc><Snap>"
                                              "notes.txt<Enter><Snap><Esc>new.txt<Enter><Snap><Esc><Esc>");
    ASSERT_GE(r.screens.size(), 4u);
    EXPECT_NE(r.screens[0].find("DATA is a folder"), std::string::npos) << r.screens[0];
    EXPECT_NE(r.screens[1].find("Enter filename: "), std::string::npos) << r.screens[1];
    EXPECT_NE(r.screens[2].find("Several files differ from"), std::string::npos) << r.screens[2];
    EXPECT_NE(r.screens[2].find("NOTES.TXT"), std::string::npos);
    EXPECT_NE(r.screens[3].find("Line:    1"), std::string::npos) << "NEW.TXT opened\n" << r.screens[3];
    EXPECT_EQ(look(s.work), set_up) << "left without saving";
}
}  // namespace

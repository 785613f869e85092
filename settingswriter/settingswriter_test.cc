/*
 * Tests the settings writer by calling its entry function in-process and looking at its exit code,
 * its two output texts and the bytes of the file it leaves. Each test works in a TempDirectory of
 * its own, where the settings file is reached by its relative name. The record's layout is written
 * out here as offsets, so that the results are checked byte by byte and not through the program's
 * own reading code.
 */
#include "settingswriter/settingswriter.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "shared/file_testing.h"

namespace {

// What one run left behind: its exit code and all it wrote to each stream.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Runs the program with args behind a program name. The list is taken by value, because argv
// points into its strings and they must stay alive and writable during the call.
Outcome Settings(std::vector<std::string> args) {
  args.insert(args.begin(), "quendrix-settings");
  std::vector<char*> argv;
  // The pointers are taken only after the insert above, which may move the strings.
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  int code = SettingsWriterMain(int(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

// Field offsets and capacities of the 625-byte record.
struct FieldAt {
  // Where the length byte is; the characters follow at offset + 1.
  int offset;
  int capacity;
};
// Each field takes its capacity plus the length byte, so the next one starts at offset + capacity
// + 1: 151 + 80 + 1 = 232, then 232 + 12 + 1 = 245, and so on to 286 + 80 + 1 = 367.
constexpr FieldAt PictureDirAt{151, 80}, GifViewerAt{232, 12}, GifParamAt{245, 10}, AnimProgramAt{256, 12},
    AnimExtensionAt{269, 5}, AnimParamAt{275, 10}, ReturnDirAt{286, 80};

std::string FieldOf(const std::string& record, FieldAt f) {
  // The cast keeps a length byte above 127 from turning negative where char is signed.
  return record.substr(size_t(f.offset + 1), uint8_t(record[size_t(f.offset)]));
}

// 625 bytes that no field's default holds: every string full of its own pattern.
std::string ArbitraryRecord(size_t size = 625) {
  std::string record(size, '\0');
  // Runs through the letters A to W, so neighbouring bytes differ and a shifted copy would show.
  for (size_t i = 0; i < size; i++) record[i] = char('A' + i % 23);
  for (FieldAt f : {PictureDirAt, GifViewerAt, GifParamAt, AnimProgramAt, AnimExtensionAt, AnimParamAt, ReturnDirAt}) {
    // The length bytes go in after the pattern, which would overwrite them. Each is one below the
    // capacity, such as 79 for the picture directory, so a byte past the string's end is there to
    // be kept as well.
    record[size_t(f.offset)] = char(f.capacity - 1);
  }
  return record;
}

TEST(QuendrixSettings, ANewFileIsTheDefaultsWithTheFieldsGiven) {
  TempDirectory dir;
  // Mixes both ways to give a value, and has values that begin with a dash or hold a blank.
  Outcome r = Settings({"--picture-dir", "pictures", "--gif-viewer=chafa", "--gif-param=--clear", "--anim-program",
                    "chafa", "--anim-extension=.GIF", "--anim-param=-d 3"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("wrote Quendrix.QX"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Program Name Of GIF Viewer: chafa\n"), std::string::npos) << r.out;
  std::string record = ReadFile("Quendrix.QX");
  ASSERT_EQ(record.size(), 625u);
  // The length 38 is passed because the text holds a zero byte, where a plain literal would end.
  // The first byte, hex 25, is 37: the number of characters after it.
  EXPECT_EQ(record.substr(0, 38), std::string("\x25QUENDRIX (C) FILE SWAPPING DATA\x1A\0\x1B[7m", 38));
  // These 70 bytes reach from 81 up to the picture directory's length byte at 151.
  EXPECT_EQ(record.substr(81, 70), std::string(70, '\0'));
  EXPECT_EQ(FieldOf(record, PictureDirAt), "pictures");
  EXPECT_EQ(FieldOf(record, GifViewerAt), "chafa");
  EXPECT_EQ(FieldOf(record, GifParamAt), "--clear");
  EXPECT_EQ(FieldOf(record, AnimProgramAt), "chafa");
  EXPECT_EQ(FieldOf(record, AnimExtensionAt), ".GIF");
  EXPECT_EQ(FieldOf(record, AnimParamAt), "-d 3");
  // No option sets this field; it comes from the current directory, cut to the 80 bytes that fit.
  EXPECT_EQ(FieldOf(record, ReturnDirAt), dir.path.substr(0, 80));
  EXPECT_EQ(record.substr(367, 2), std::string(2, '\0'));
}

// Only the length byte and the characters of a field given change; every other byte of the
// file read stays, and the file is the record's 625 bytes as a save writes it.
TEST(QuendrixSettings, KeepsEveryByteOfTheFieldsNotGiven) {
  struct Case {
    const char* what;
    std::string name;  // of the file that is there
    size_t size;
    std::vector<std::string> args;
    FieldAt field;
    std::string value;
  };
  const Case cases[] = {
      {"one field", "Quendrix.QX", 625, {"--gif-viewer", "timg"}, GifViewerAt, "timg"},
      {"a field made empty", "Quendrix.QX", 625, {"--anim-param="}, AnimParamAt, ""},
      {"a field at its full size", "Quendrix.QX", 625, {"--picture-dir=" + std::string(80, 'p')}, PictureDirAt,
       std::string(80, 'p')},
      {"the file in another case", "QUENDRIX.qx", 625, {"--anim-extension=.gl"}, AnimExtensionAt, ".gl"},
      {"the bytes past the record go", "Quendrix.QX", 700, {"--gif-param=/x"}, GifParamAt, "/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    const std::string before = ArbitraryRecord(c.size);
    WriteFile(c.name, before);
    Outcome r = Settings(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    // One entry under the old name shows that a file spelled in another case was reused and that
    // no temporary file stayed behind.
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{c.name});
    std::string after = ReadFile(c.name);
    std::string expected = before.substr(0, 625);
    // Bytes of the old value past the new length stay. For "timg" byte 232 becomes 4 and 233 to
    // 236 change, while 237 to 244 keep the pattern; for an empty value only the length byte
    // changes, to 0.
    expected[size_t(c.field.offset)] = char(c.value.size());
    expected.replace(size_t(c.field.offset + 1), c.value.size(), c.value);
    EXPECT_EQ(after, expected);
  }
}

TEST(QuendrixSettings, TheFileIsMadeTheWritersOwnAsASaveMakesIt) {
  TempDirectory dir;
  WriteFile("real.QX", ArbitraryRecord());
  // Set with chmod, since the mode of a newly made file depends on the umask.
  chmod("real.QX", 0666);
  std::filesystem::create_symlink("real.QX", "Quendrix.QX");
  ASSERT_EQ(Settings({"--gif-viewer=chafa"}).code, 0);
  EXPECT_TRUE(std::filesystem::is_symlink("Quendrix.QX")) << "a link is written through";
  EXPECT_EQ(FieldOf(ReadFile("real.QX"), GifViewerAt), "chafa");
  struct stat st;
  ASSERT_EQ(stat("real.QX", &st), 0);
  // Only the write bit for others goes: 0666 becomes 0664, and the group keeps its own.
  EXPECT_EQ(st.st_mode & 0777, 0664u) << "no longer writable by others";
}

TEST(QuendrixSettings, WarnsWhereTheFileStaysAnotherUsersOwn) {
  if (getuid() != 0) GTEST_SKIP() << "only root can give a file to another user and write it";
  TempDirectory dir;
  WriteFile("Quendrix.QX", ArbitraryRecord());
  // The test runs as user 0 here, so an owner of 4321 is another user.
  ASSERT_EQ(chown("Quendrix.QX", 4321, 4321), 0);
  Outcome r = Settings({"--gif-viewer=chafa"});
  // The write itself succeeded, so the warning leaves the exit status at 0.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "quendrix-settings: warning: Quendrix.QX belongs to another user, so the viewer starts no picture or "
            "animation program by it\n");
}

TEST(QuendrixSettings, RefusesWhatItCannotWriteAndTouchesNothing) {
  struct Case {
    const char* what;
    std::string existing;  // the settings file there, "" for none
    std::vector<std::string> args;
    int code;
    std::string err;
  };
  // Cases that start from this record or a part of it also prove that a refused run leaves an
  // existing file as it was; those with no file prove that none is made.
  const std::string record = ArbitraryRecord();
  // The sizes sit right at the limits: "thirteen-char" has 13 characters for a field of 12, and
  // the short file has 624 bytes of 625. The option --gif=x shows that shortened names are not
  // accepted.
  const Case cases[] = {
      {"a value longer than its field", record, {"--gif-viewer=thirteen-char"}, 1,
       "quendrix-settings: --gif-viewer \"thirteen-char\" is longer than 12 characters, which the settings file holds\n"},
      {"an unknown option", "", {"--gif=x"}, 1, "quendrix-settings: unknown option '--gif=x'\nTry 'quendrix-settings --help'.\n"},
      {"a word that is no option", "", {"Quendrix.QX"}, 1,
       "quendrix-settings: unexpected word 'Quendrix.QX'\nTry 'quendrix-settings --help'.\n"},
      {"an option without its value", record, {"--anim-param"}, 1,
       "quendrix-settings: --anim-param needs a value\nTry 'quendrix-settings --help'.\n"},
      {"a file shorter than the record", record.substr(0, 624), {"--gif-viewer=chafa"}, 2,
       "quendrix-settings: cannot read Quendrix.QX: it is shorter than its 625-byte record (remove it to start "
       "from the defaults)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDirectory dir;
    if (!c.existing.empty()) WriteFile("Quendrix.QX", c.existing);
    Outcome r = Settings(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    if (c.existing.empty()) {
      EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(ReadFile("Quendrix.QX"), c.existing);
    }
  }
}

TEST(QuendrixSettings, WithNoFieldShowsTheFieldsAndWritesNothing) {
  TempDirectory dir;
  Outcome none = Settings({});
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.out,
            "No Quendrix.QX here; the viewer would make one with:\n"
            "  Program / Picture Directory: \\\n"
            "  Program Name Of GIF Viewer: VPIC.EXE\n"
            "  GIF Viewer Optional Param: /R\n"
            "  Program Name of Animator: GRASPRT.EXE\n"
            "  Animation Data Extension: .GL\n"
            "  Animation Optional Param: /\n");
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
  // The field comes before --help, so the run has already taken it in when it stops.
  Outcome help = Settings({"--gif-viewer=x", "--help"});
  EXPECT_EQ(help.code, 0);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the usage line.
  EXPECT_EQ(help.out.rfind("Usage: quendrix-settings [OPTION]...\n", 0), 0u);
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{}) << "--help writes nothing";
  // The values are shown as the shell gave them: a backslash stays one, UTF-8 stays UTF-8.
  Outcome wrote = Settings({"--picture-dir=\\Bilder\\Gr\u00fcn"});
  // This run comes last because it makes the file that the checks above expect to be absent.
  EXPECT_EQ(wrote.code, 0) << wrote.err;
  EXPECT_NE(wrote.out.find("  Program / Picture Directory: \\Bilder\\Gr\u00fcn\n"), std::string::npos) << wrote.out;
}

}  // namespace

/*
 * Checks loading and saving of the settings record against real files in a temporary directory,
 * byte by byte where the layout matters. LoadSettings and SaveSettings also set the global
 * SettingsFileTrust, which the later tests read right after a call. Calls that have to stop the
 * program run inside EXPECT_EXIT in a child process, so limits or a changed user stay there, and
 * the parent then looks at the files the child left. TrustOf is also checked on its own, with
 * made-up owners, groups and modes.
 */
#include "viewer/settings.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/file_testing.h"
#include "shared/replacefile.h"

namespace {

using SettingsTest = TempDirTest;

// Gives an empty string when getcwd fails, for instance on a path that does not fit the buffer.
std::string CurrentDir() {
  char buf[4096];
  return getcwd(buf, sizeof buf) ? buf : "";
}

// Lays a field out as the file has it: a length byte, then the characters. Bytes behind the text
// stay as they are. The text has to fit the field, as nothing here checks it against the next one.
void PutField(std::vector<uint8_t>& rec, int offset, const std::string& text) {
  rec[offset] = uint8_t(text.size());
  for (size_t i = 0; i < text.size(); i++) rec[offset + 1 + i] = uint8_t(text[i]);
}

// The default record as laid out by hand, except the notice, which is left zero.
std::vector<uint8_t> ExpectedDefaults(const std::string& returnDir) {
  std::vector<uint8_t> rec(SettingsBytes, 0);
  // The second part is built with its length of 6 because it holds a zero byte; taken as a plain C
  // string it would end there, after one character.
  PutField(rec, 0, std::string("QUENDRIX (C) FILE SWAPPING DATA") + std::string("\x1A\x00\x1B\x5B\x37\x6D", 6));
  PutField(rec, 151, "\\");
  PutField(rec, 232, "VPIC.EXE");
  PutField(rec, 245, "/R");
  PutField(rec, 256, "GRASPRT.EXE");
  PutField(rec, 269, ".GL");
  PutField(rec, 275, "/");
  // The field has room for 80 characters, and a temporary directory's path may be longer.
  PutField(rec, 286, returnDir.substr(0, 80));
  return rec;
}

// Checks the notice field holds a one-line text and blanks it out for comparison.
void CheckAndClearNotice(std::vector<uint8_t>& rec) {
  // The loops below index up to the end of the record, so a shorter file has to stop here.
  ASSERT_EQ(rec.size(), size_t(SettingsBytes));
  int len = rec[369];
  EXPECT_GT(len, 0);
  for (int i = 0; i < len; i++) {
    // Together with the next check this allows 20h to 7Eh, printable ASCII, which also keeps line
    // ends out of the notice.
    EXPECT_GE(rec[370 + i], 0x20) << "notice byte " << i;
    EXPECT_LT(rec[370 + i], 0x7F) << "notice byte " << i;
  }
  // Clears the length byte, the text and what lies behind it up to the end, to match the zeros in
  // ExpectedDefaults.
  std::fill(rec.begin() + 369, rec.end(), 0);
}

// 625 bytes of a varied pattern whose length bytes all lie within their fields.
std::vector<uint8_t> PatternRecord() {
  std::vector<uint8_t> rec(SettingsBytes);
  // The product wraps at 256, and as 7 is odd no value repeats within 256 bytes; a field read from
  // a wrong offset would therefore show.
  for (int i = 0; i < SettingsBytes; i++) rec[i] = uint8_t(i * 7 + 3);
  // Offset and capacity of each field. A field takes its capacity plus the length byte, so 151
  // with 80 ends where 232 begins. The bytes 81 to 150 and 367 to 368 belong to no field.
  const int lengthBytes[][2] = {{0, 80},  {151, 80}, {232, 12}, {245, 10}, {256, 12},
                                {269, 5}, {275, 10}, {286, 80}, {369, 255}};
  // Brings a length into its field's range: byte 245 is 182 in the pattern, and 182 % 11 gives 6,
  // within its 10. A length above the capacity would be cut on reading, and the record written
  // back would differ from the pattern.
  for (const auto& f : lengthBytes) rec[f[0]] = uint8_t(rec[f[0]] % (f[1] + 1));
  return rec;
}

TEST_F(SettingsTest, NewFileHoldsTheDefaultRecordByteForByte) {
  ViewerSettings s;
  LoadSettings(s);
  std::vector<uint8_t> file = ReadBytes(SettingsFileName);
  ASSERT_EQ(file.size(), size_t(SettingsBytes));
  uint8_t encoded[SettingsBytes];
  EncodeSettings(s, encoded);
  // With no file there, LoadSettings saves the defaults it has just set, so memory and file must
  // hold the same record.
  EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + SettingsBytes), file) << "the record in memory is the file's";
  // The notice is checked for its form alone, then blanked so the rest can be compared byte for
  // byte.
  CheckAndClearNotice(file);
  EXPECT_EQ(file, ExpectedDefaults(CurrentDir()));
  EXPECT_EQ(s.ReturnDir.Str(), CurrentDir());
  EXPECT_EQ(s.ReturnDir.Str()[0], '/');
}

TEST_F(SettingsTest, ReturnDirectoryOfANewFileIsCutTo80) {
  std::string deep = "a-directory-name-of-forty-characters-xx/another-directory-name-of-forty-chars-xx";
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  std::string full = CurrentDir();
  // Without a path of more than 80 characters nothing would be cut, and the checks below would
  // prove nothing.
  ASSERT_GT(full.size(), 80u);
  ViewerSettings s = DefaultSettings();
  EXPECT_EQ(s.ReturnDir.Length(), 80);
  EXPECT_EQ(s.ReturnDir.Str(), full.substr(0, 80));
}

TEST_F(SettingsTest, ExistingFileIsReadAndLeftAlone) {
  struct Case {
    const char* what;
    size_t extra;  // bytes after the record
  };
  // Bytes after the record are ignored on loading and stay in the file until a save, which writes
  // the record alone.
  const Case cases[] = {{"exactly 625 bytes", 0}, {"700 bytes", 75}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> file = PatternRecord();
    for (size_t i = 0; i < c.extra; i++) file.push_back(uint8_t(0xE0 + i));
    WriteFile(SettingsFileName, file);
    ViewerSettings s;
    LoadSettings(s);
    uint8_t encoded[SettingsBytes];
    EncodeSettings(s, encoded);
    EXPECT_EQ(std::vector<uint8_t>(encoded, encoded + SettingsBytes),
              std::vector<uint8_t>(file.begin(), file.begin() + SettingsBytes));
    EXPECT_EQ(ReadBytes(SettingsFileName), file) << "loading writes nothing";

    SaveSettings(s);
    EXPECT_EQ(ReadBytes(SettingsFileName), std::vector<uint8_t>(file.begin(), file.begin() + SettingsBytes))
        << "a save makes the file one record long";
  }
}

TEST_F(SettingsTest, ShortFileIsReadErrorAndStaysUnchanged) {
  const std::vector<uint8_t> file = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  WriteFile(SettingsFileName, file);
  // The program's exit code is the number of the run-time error, so code and message are checked
  // together.
  EXPECT_EXIT(
      {
        ViewerSettings s;
        LoadSettings(s);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100 at .*Quendrix\\.QX\\.");
  // The file could be opened, so loading takes the reading path and never gets to writing the
  // defaults over it.
  EXPECT_EQ(ReadBytes(SettingsFileName), file);
}

TEST_F(SettingsTest, SettingsNameThatCannotBeCreatedIsRunTimeError) {
  // A directory cannot be opened as a regular file, so LoadSettings goes on to save the defaults,
  // and it is this save that fails.
  std::filesystem::create_directory(SettingsFileName);
  EXPECT_EXIT(
      {
        ViewerSettings s;
        LoadSettings(s);
      },
      ::testing::ExitedWithCode(5), "Runtime error 5 at ");
  EXPECT_TRUE(std::filesystem::is_directory(SettingsFileName));
}

TEST_F(SettingsTest, ReservedBytesAreCarriedThroughASave) {
  std::vector<uint8_t> file = ExpectedDefaults("/somewhere/else");
  // Marks the bytes between the first two fields with values from D1h up, which wrap past FFh.
  // They must come back unchanged although two other fields are altered before the save.
  for (int i = 81; i < 151; i++) file[i] = uint8_t(0x80 + i);
  file[367] = 0xA5;
  file[368] = 0x5A;
  WriteFile(SettingsFileName, file);
  ViewerSettings s;
  LoadSettings(s);
  s.GifViewer.Set("SHOW.EXE");
  s.PictureDir.Set("pictures");
  SaveSettings(s);
  std::vector<uint8_t> saved = ReadBytes(SettingsFileName);
  ASSERT_EQ(saved.size(), size_t(SettingsBytes));
  EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 81, saved.begin() + 151),
            std::vector<uint8_t>(file.begin() + 81, file.begin() + 151));
  EXPECT_EQ(saved[367], 0xA5);
  EXPECT_EQ(saved[368], 0x5A);
  // "SHOW.EXE" has 8 characters: the length is at 232 and the text at 233 to 240.
  EXPECT_EQ(saved[232], 8);
  EXPECT_EQ(std::string(saved.begin() + 233, saved.begin() + 241), "SHOW.EXE");
  EXPECT_EQ(std::string(saved.begin() + 287, saved.begin() + 287 + saved[286]), "/somewhere/else")
      << "the return directory read from the file is saved back as it is";
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{SettingsFileName}) << "no temporary file is left";
}

TEST_F(SettingsTest, LengthByteAboveCapacityIsTakenAsTheCapacity) {
  struct Field {
    const char* name;
    int offset;
    int capacity;
    // The fields are strings of different capacities, hence different types; plain functions for
    // length and text let one table cover them all. The lambdas capture nothing, so they convert
    // to these pointers.
    int (*length)(const ViewerSettings&);
    std::string (*text)(const ViewerSettings&);
  };
  const Field fields[] = {
      {"signature", 0, 80, [](const ViewerSettings& s) { return s.Signature.Length(); },
       [](const ViewerSettings& s) { return s.Signature.Str(); }},
      {"picture directory", 151, 80, [](const ViewerSettings& s) { return s.PictureDir.Length(); },
       [](const ViewerSettings& s) { return s.PictureDir.Str(); }},
      {"GIF viewer", 232, 12, [](const ViewerSettings& s) { return s.GifViewer.Length(); },
       [](const ViewerSettings& s) { return s.GifViewer.Str(); }},
      {"GIF parameter", 245, 10, [](const ViewerSettings& s) { return s.GifParam.Length(); },
       [](const ViewerSettings& s) { return s.GifParam.Str(); }},
      {"animation program", 256, 12, [](const ViewerSettings& s) { return s.AnimProgram.Length(); },
       [](const ViewerSettings& s) { return s.AnimProgram.Str(); }},
      {"animation extension", 269, 5, [](const ViewerSettings& s) { return s.AnimExtension.Length(); },
       [](const ViewerSettings& s) { return s.AnimExtension.Str(); }},
      {"animation parameter", 275, 10, [](const ViewerSettings& s) { return s.AnimParam.Length(); },
       [](const ViewerSettings& s) { return s.AnimParam.Str(); }},
      {"return directory", 286, 80, [](const ViewerSettings& s) { return s.ReturnDir.Length(); },
       [](const ViewerSettings& s) { return s.ReturnDir.Str(); }},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    std::vector<uint8_t> rec(SettingsBytes, 'x');
    // Empties all the fields in the table, then the next line gives one of them a length of 255. A
    // field read from a wrong offset would show up as a length other than 0 in one of the others.
    for (const Field& g : fields) rec[g.offset] = 0;
    rec[f.offset] = 0xFF;
    ViewerSettings s = DecodeSettings(rec.data());
    EXPECT_EQ(f.length(s), f.capacity);
    EXPECT_EQ(f.text(s), std::string(f.capacity, 'x'));
    uint8_t encoded[SettingsBytes];
    EncodeSettings(s, encoded);
    // The cut is made on reading, so a record with a bad length is put right by the next save.
    EXPECT_EQ(encoded[f.offset], f.capacity) << "the record written back holds a valid length";
    for (const Field& g : fields) {
      if (&g != &f) {
        EXPECT_EQ(g.length(s), 0) << g.name << " is read from its own offset";
      }
    }
  }
}

TEST_F(SettingsTest, FailedWriteStopsAndLeavesTheOldFileWhole) {
  struct Case {
    const char* what;
    bool inPlace;  // in a directory the user may not write, the file (another user's when the tests run as root)
    rlim_t limit;
  } cases[] = {
      {"a new file beside it", false, 100},
      {"rewritten in place", true, 100},
      {"rewritten in place, no byte may be written (ulimit -f 0)", true, 0},
  };
  ViewerSettings s;
  LoadSettings(s);
  const std::vector<uint8_t> before = ReadBytes(SettingsFileName);
  ASSERT_EQ(before.size(), size_t(SettingsBytes));
  // Lets another user write the file itself, so that in the cases in place it is the size limit
  // that fails and not the permission.
  ASSERT_EQ(chmod(SettingsFileName, 0666), 0);
  s.GifViewer.Set("OTHER.EXE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without write permission on the directory no new file can be made beside the old one, so the
    // save has to rewrite the old one in place.
    ASSERT_EQ(chmod(".", c.inPlace ? 0555 : 0755), 0);
    // The file size limit and the change of user hold for the child process alone; the parent
    // keeps its rights for the checks and the next case.
    EXPECT_EXIT(
        {
          if (c.inPlace) BecomeUser();
          LimitFileSize(c.limit);
          SaveSettings(s);
        },
        // The death test's standard error goes to a file, which a limit of 0 keeps empty.
        ::testing::ExitedWithCode(101), c.limit ? "Runtime error 101 at .*Quendrix\\.QX\\." : "");
    // Holds for the rewrite in place as well, where the old record itself is what gets written
    // over.
    EXPECT_EQ(ReadBytes(SettingsFileName), before);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{SettingsFileName}) << "the temporary file is removed";
  }
  // Gives the directory its write permission back, without which its files could not be removed at
  // the end.
  ASSERT_EQ(chmod(".", 0755), 0);
}

TEST_F(SettingsTest, SaveKeepsTheFileMode) {
  ViewerSettings s;
  LoadSettings(s);
  // Takes the file to mode 0600. A save that puts a new file in the old one's place has to carry
  // this over, or others could read the settings after it.
  std::filesystem::permissions(SettingsFileName,
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  SaveSettings(s);
  EXPECT_EQ(std::filesystem::status(SettingsFileName).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SettingsTest, FailedCreationStopsAndLeavesNoShortFile) {
  // No settings file exists here, so loading goes straight to saving the defaults, and that write
  // fails. The next round needs the empty directory this one leaves.
  for (rlim_t limit : {rlim_t(100), rlim_t(0)}) {
    SCOPED_TRACE(limit);
    EXPECT_EXIT(
        {
          LimitFileSize(limit);
          ViewerSettings s;
          LoadSettings(s);
        },
        // The death test's standard error goes to a file, which a limit of 0 keeps empty.
        ::testing::ExitedWithCode(101), limit ? "Runtime error 101 at .*Quendrix\\.QX\\." : "");
    EXPECT_TRUE(DirectoryEntries().empty()) << "neither a short file nor a temporary one";
  }
}

TEST_F(SettingsTest, AFileSpelledInAnotherCaseIsReadAndSaved) {
  std::vector<uint8_t> file = PatternRecord();
  WriteFile("QUENDRIX.QX", file);
  ViewerSettings s;
  LoadSettings(s);
  EXPECT_EQ(s.PictureDir.Str(), DecodeSettings(file.data()).PictureDir.Str());
  s.GifViewer.Set("OTHER.EXE");
  SaveSettings(s);
  EXPECT_EQ(DecodeSettings(ReadBytes("QUENDRIX.QX").data()).GifViewer.Str(), "OTHER.EXE");
  // The save goes to the spelling that is there. A second file under the usual spelling would
  // leave two sets of settings.
  EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"QUENDRIX.QX"});
}

TEST_F(SettingsTest, ALinkIsReadAndWrittenThrough) {
  std::filesystem::create_directory("real");
  WriteFile("real/settings", PatternRecord());
  std::filesystem::create_symlink("real/settings", SettingsFileName);
  ViewerSettings s;
  LoadSettings(s);
  EXPECT_EQ(s.GifViewer.Str(), DecodeSettings(PatternRecord().data()).GifViewer.Str());
  s.GifViewer.Set("OTHER.EXE");
  SaveSettings(s);
  // A rename onto the name would put a regular file in place of the link, and the file it leads to
  // would keep the old settings.
  EXPECT_TRUE(std::filesystem::is_symlink(SettingsFileName)) << "the link stays a link";
  EXPECT_EQ(DecodeSettings(ReadBytes("real/settings").data()).GifViewer.Str(), "OTHER.EXE");
  // Looks in the directory of the link's target, where a temporary file could have been left.
  EXPECT_EQ(DirectoryEntries("real"), std::vector<std::string>{"settings"});
}

TEST_F(SettingsTest, WhatIsNoRegularFileStopsTheStartAndIsLeftAlone) {
  // The alarm ends a start that waits on a FIFO or reads a device without end.
  struct Case {
    const char* what;
    std::string target;  // the link's target; empty for a FIFO of that name
  };
  const Case cases[] = {
      {"a FIFO", ""},
      {"a link to a FIFO", "pipe"},
      {"a link to /dev/zero", "/dev/zero"},
      {"a link to /dev/full", "/dev/full"},
      {"a dangling link", "real/none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directory("real");
    // From the second case on, the directory and this FIFO are already there; the failing call is
    // harmless and its result is not looked at.
    mkfifo("pipe", 0600);
    // An empty target makes the settings name itself the FIFO; otherwise the name is a link, with
    // or without something at its other end.
    if (c.target.empty()) {
      ASSERT_EQ(mkfifo(SettingsFileName, 0600), 0);
    } else {
      std::filesystem::create_symlink(c.target, SettingsFileName);
    }
    // Opening fails for each of these, so LoadSettings tries to save the defaults. The save has to
    // refuse as well, or it would write into a device or a pipe.
    EXPECT_EXIT(
        {
          alarm(20);
          ViewerSettings s;
          LoadSettings(s);
        },
        ::testing::ExitedWithCode(5), "Runtime error 5 at open Quendrix\\.QX\\.");
    // Matters for the dangling link: creating a file through it would make "real/none".
    EXPECT_TRUE(DirectoryEntries("real").empty()) << "nothing is created where a link leads";
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{SettingsFileName, "pipe", "real"}));
    // Frees the name for the next case's FIFO or link.
    std::filesystem::remove(SettingsFileName);
  }
}

// For ALinkSwappedInAfterTheRenameIsNeverFollowed: in the moment after the new file takes its
// name, someone who may write the directory puts a link to another file in its place.
void SwapInALinkToTheVictim(const std::string& target) {
  // Aborts when the swap fails, because the test would otherwise pass without a link ever having
  // been there.
  if (unlink(target.c_str()) != 0 || symlink("victim", target.c_str()) != 0) std::abort();
}

TEST_F(SettingsTest, ALinkSwappedInAfterTheRenameIsNeverFollowed) {
  ViewerSettings s;
  LoadSettings(s);
  WriteFile("victim", "another file");
  // A mode a save does not leave on its own file, so a chmod that went through the link would
  // show.
  ASSERT_EQ(chmod("victim", 0666), 0);
  const bool root = geteuid() == 0;
  // Giving a file to another user takes root. Without it, the owner check can only expect the
  // present user.
  if (root) {
    ASSERT_EQ(chown("victim", 4321, 4321), 0);
  }
  // Set for this one save and cleared after it, so that later saves in the same process do not
  // swap their files.
  ReplaceFileRenamedHook = SwapInALinkToTheVictim;
  SaveSettings(s);
  ReplaceFileRenamedHook = nullptr;
  struct stat victim {};
  ASSERT_EQ(stat("victim", &victim), 0);
  EXPECT_EQ(victim.st_mode & 07777, 0666u) << "the file the link leads to keeps its mode";
  EXPECT_EQ(victim.st_uid, root ? uid_t(4321) : getuid()) << "and its owner";
  EXPECT_EQ(ReadFile("victim"), "another file");
  // By now the name leads to the victim, which everyone may write. Own can only come from the
  // status of the file the save wrote, not from looking the name up again.
  EXPECT_EQ(SettingsFileTrust, SettingsTrust::Own) << "the trust of the file that was written";
}

TEST_F(SettingsTest, ASaveTakesAwayTheWriteOfAGroupOthersMayBeIn) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give the file a group it is not in";
  ViewerSettings s;
  LoadSettings(s);
  // No user starts in group 4321, nor does the group file list it: others may be in it.
  ASSERT_EQ(chown(SettingsFileName, getuid(), 4321), 0);
  // The group may write and others may only read, so the result depends on the group alone.
  ASSERT_EQ(chmod(SettingsFileName, 0664), 0);
  LoadSettings(s);
  EXPECT_EQ(SettingsFileTrust, SettingsTrust::GroupMayWrite);
  SaveSettings(s);
  EXPECT_EQ(SettingsFileTrust, SettingsTrust::Own);
  struct stat st {};
  ASSERT_EQ(stat(SettingsFileName, &st), 0);
  EXPECT_EQ(st.st_gid, 4321u) << "the group stays";
  // Only the group's write bit goes: 0664 becomes 0644, and that is what turns the trust back to
  // Own.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Stands in for the group database: group 1000 is user 1000's alone, group 0 root's, and every
// other group may hold other users.
bool FakeGroupIsOwnersAlone(gid_t gid, uid_t owner) { return gid == owner && (gid == 1000 || gid == 0); }

// The cases fix the order of the answers. A foreign owner comes first, even with mode 0666; then
// writing by everyone, even when a shared group may write too; then writing by a group that is not
// the owner's alone. Root's files count as the reader's own for any reader, but root reading
// another user's file gets OtherOwner.
TEST(SettingsTrust, OnlyTheReadersOwnFileMayNameProgramsToStart) {
  struct Case {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    uid_t reader;
    SettingsTrust trust;
  } cases[] = {
      {"own file", 1000, 1000, 0644, 1000, SettingsTrust::Own},
      {"own file, its private group may write", 1000, 1000, 0664, 1000, SettingsTrust::Own},
      {"own file, a shared group may write", 1000, 100, 0664, 1000, SettingsTrust::GroupMayWrite},
      {"own file, a shared group may read only", 1000, 100, 0644, 1000, SettingsTrust::Own},
      {"own file, another's private group may write", 1000, 1001, 0660, 1000, SettingsTrust::GroupMayWrite},
      {"own file, a shared group and everyone may write", 1000, 100, 0666, 1000, SettingsTrust::OthersMayWrite},
      {"root's file", 0, 0, 0644, 1000, SettingsTrust::Own},
      {"root's file, root's group may write", 0, 0, 0664, 1000, SettingsTrust::Own},
      {"root's file, a shared group may write", 0, 100, 0620, 0, SettingsTrust::GroupMayWrite},
      {"another user's file", 1001, 1001, 0644, 1000, SettingsTrust::OtherOwner},
      {"another user's file read by root", 1001, 1001, 0600, 0, SettingsTrust::OtherOwner},
      {"own file everyone may write", 1000, 1000, 0666, 1000, SettingsTrust::OthersMayWrite},
      {"root's file everyone may write", 0, 0, 0602, 1000, SettingsTrust::OthersMayWrite},
      {"another's file everyone may write", 1001, 100, 0666, 1000, SettingsTrust::OtherOwner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct stat st {};
    st.st_uid = c.owner;
    st.st_gid = c.group;
    st.st_mode = S_IFREG | c.mode;
    // The group lookup is passed in, so the results do not hang on the groups of the machine the
    // tests run on.
    EXPECT_EQ(TrustOf(st, c.reader, FakeGroupIsOwnersAlone), c.trust);
  }
}

TEST_F(SettingsTest, AFileNotTheReadersOwnIsReadAndASaveTakesAwayOthersWrite) {
  ViewerSettings written;
  LoadSettings(written);
  EXPECT_EQ(SettingsFileTrust, SettingsTrust::Own) << "a file the viewer creates";
  // A value unlike the default, so that finding it again shows the file was really read and not
  // replaced by the defaults.
  written.GifViewer.Set("/bin/sh");
  SaveSettings(written);
  struct Case {
    const char* what;
    bool otherOwner;
    mode_t mode;
    SettingsTrust trust;
  } cases[] = {
      {"others may write it", false, 0646, SettingsTrust::OthersMayWrite},
      {"another user owns it", true, 0644, SettingsTrust::OtherOwner},
      {"another user owns it, and others may write it", true, 0646, SettingsTrust::OtherOwner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only root may give a file away.
    if (c.otherOwner && geteuid() != 0) continue;
    // Sets the mode anew for each case, because the save in the case before has taken bits away.
    ASSERT_EQ(chmod(SettingsFileName, c.mode), 0);
    if (c.otherOwner) {
      ASSERT_EQ(chown(SettingsFileName, 4321, 4321), 0);
    }
    ViewerSettings s;
    LoadSettings(s);
    // The trust is only noted: whatever it is, the record is read and loading goes on.
    EXPECT_EQ(SettingsFileTrust, c.trust);
    EXPECT_EQ(s.GifViewer.Str(), "/bin/sh") << "read for everything else";
    SaveSettings(s);
    // A save by root keeps the file's owner: it stays another user's.
    const SettingsTrust saved = c.otherOwner ? SettingsTrust::OtherOwner : SettingsTrust::Own;
    EXPECT_EQ(SettingsFileTrust, saved);
    struct stat st;
    ASSERT_EQ(stat(SettingsFileName, &st), 0);
    EXPECT_EQ(st.st_uid, c.otherOwner ? uid_t(4321) : getuid());
    // Clears the write bit of others and nothing else: 0646 becomes 0644, and 0644 stays as it is.
    EXPECT_EQ(st.st_mode & 07777, c.mode & ~mode_t(S_IWOTH));
    LoadSettings(s);
    // The trust set by the save and the one found by a fresh load must agree, or a restart would
    // treat the same file differently.
    EXPECT_EQ(SettingsFileTrust, saved) << "the saved file, read again";
    if (c.otherOwner) {
      // Takes the file back for the next case, which may expect the present user as its owner.
      ASSERT_EQ(chown(SettingsFileName, getuid(), getgid()), 0);
    }
  }
}

}  // namespace

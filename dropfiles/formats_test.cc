/*
 * Checks how a path picks a drop-file format and that the format table is consistent. The first
 * test drives FormatForPath with paths that match a row and paths that must give nullptr. The
 * second walks DropFileFormats() and looks its rows up again with FormatOfType.
 */
#include "dropfiles/formats.h"

#include <gtest/gtest.h>

#include <set>

namespace klinkum {

namespace {

TEST(DropFileFormats, TheEndOfThePathChoosesTheFormat) {
  struct Row {
    const char* path;
    DropFileKind kind;
  } rows[] = {
      {"/BBS/NODE1/PCBOARD.SYS", DropFileKind::kPcboardSys},
      {"/BBS/USERS.SYS", DropFileKind::kUsersSys},
      {"C:\\BBS\\DOOR.SYS", DropFileKind::kDoorSys},
      {"CALLINFO.BBS", DropFileKind::kCallInfo},
      {"/BBS/DORINFO1.DEF", DropFileKind::kDorInfo},
      {"/BBS/DORINFO.DEF", DropFileKind::kDorInfo},
      {"/BBS/DORINFOA.DEF", DropFileKind::kDorInfo},
      {"SFDOORS.DAT", DropFileKind::kSfDoors},
      {"/BBS/USERINFO.DAT", DropFileKind::kUserInfo},
      {"GTUSER.BBS", DropFileKind::kGtUser},
      {"/BBS/TRIBBS.SYS", DropFileKind::kTriBbs},
      // The first rule that matches wins: the DORINFO rule looks at the
      // last 12 characters only, after the rules for names that end a path.
      {"/DORINFO1/DOOR.SYS", DropFileKind::kDoorSys},
      {"/BBS/DORINFO.TXT", DropFileKind::kDorInfo},
      {"/BBS/DORINFOS/DOOR.SYS", DropFileKind::kDoorSys},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    const DropFileFormat* format = FormatForPath(row.path);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->type, row.kind);
  }
  // Matching is case-sensitive and tied to the end of the path, so "door.sys" and "DOOR.SYS.OLD"
  // find no row.
  for (const char* path : {"", "/BBS/EXITINFO.BBS", "/BBS/DOOR.SYS.OLD", "door.sys"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FormatForPath(path), nullptr);
  }
}

TEST(DropFileFormats, EachKindHasOneRowAndEveryRowAReader) {
  std::set<DropFileKind> kinds;
  for (const DropFileFormat& format : DropFileFormats()) {
    SCOPED_TRACE(format.name);
    // insert reports false for a kind already in the set, so a second row of the same kind fails
    // here.
    EXPECT_TRUE(kinds.insert(format.type).second);
    EXPECT_NE(format.read, nullptr);
    // Compares addresses: the lookup must hand back the table's own row, not an equal copy.
    EXPECT_EQ(FormatOfType(format.type), &format);
  }
  EXPECT_EQ(FormatOfType(DropFileKind::kNone), nullptr);
  EXPECT_EQ(FormatOfType(DropFileKind::kUnused), nullptr);
}

}  // namespace

}  // namespace klinkum

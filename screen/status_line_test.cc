/*
 * Draws the status line and the help bar on the in-memory console and reads rows 24 and 25 back as
 * text and attributes. The tests share one fixed caller, clock and cursor position; where a test
 * needs other values it changes them after that common start and before drawing, because the
 * drawing reads the caller record at that moment. Besides the text, they check that the cursor
 * returns to the caller's part of the screen and that the line gets nothing.
 */
#include "dropfiles/caller_global.h"
#include "screen/status_line.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/local_screen.h"
#include "screen/screen_test_support.h"

namespace klinkum {

namespace {

// A PCBoard caller, node 3, on since 11:50, door started at 11:55, now 12:00.
void StartStatusTest() {
  StartScreenTest();
  TheCaller().NodeNumber = 3;
  TheCaller().BaudRate = "2400";
  TheCaller().ErrorCorrected = true;
  TheCaller().UserName = "John Smith";
  TheCaller().DoorName = "Klinkum";
  TheCaller().DoorVersion = " V 2.0";
  TheCaller().LogonTime = "11:50";
  // Minutes after midnight: 11 * 60 + 50 = 710, the same moment as LogonTime. At 12:00, minute
  // 720, that makes 10 minutes used.
  TheCaller().LogonMinute = 710;
  TheCaller().DoorStartMinute = 715;
  TheCaller().MinutesLeft = 60;
  TheCaller().DropFileType = DropFileKind::kPcboardSys;
  TheCaller().SysopNextFlag = "N";
  TheCaller().LastCallDate = "01-01-95";
  TheCaller().SecurityLevel = 20;
  TheCaller().TimesOn = 5;
  TheCaller().Uploads = 3;
  TheCaller().Downloads = 4;
  // The recorded position, to which the drawing returns the console cursor when it ends.
  SetCursorRecord(7, 9);
  SetFakeDateTime(1995, 1, 2, 12, 0, 0);
}

// An 80-column row with `text` put in at 1-based `column`.
struct RowText {
  std::string text = std::string(80, ' ');
  // Returns the row itself so that calls chain. Text running past column 80 would make the row
  // longer than 80, and the comparison would fail.
  RowText& At(int column, const std::string& s) {
    text.replace(column - 1, s.size(), s);
    return *this;
  }
};

// A cell keeps its attribute in the high byte: 0x4E33, a "3" in the node's colours, gives 0x4E.
uint8_t AttributeAt(int16_t row, int16_t col) { return ConsoleCell(row, col) >> 8; }

TEST(UpdateStatusLine, DrawsBothRows) {
  StartStatusTest();
  UpdateStatusLine();
  // The title has 13 characters, so it starts at (79 - 13) / 2 = 33; the name ends at column 20
  // and does not push it.
  EXPECT_EQ(LocalScreenRowText(24), RowText()
                                        .At(1, "3 (2400E) John Smith")
                                        .At(33, "Klinkum V 2.0")
                                        .At(71, " 10")
                                        .At(74, "N11:50")
                                        .text);
  // Five of the 60 minutes have gone since the door started at 11:55, which leaves 55. A one-digit
  // count of calls gets a blank on either side.
  EXPECT_EQ(LocalScreenRowText(25), RowText()
                                        .At(1, "G (01-01-95)")
                                        .At(15, "Sec(0)=20")
                                        .At(27, "Times On= 5   Up:Dn=3:4")
                                        .At(60, "HOME=Help")
                                        .At(71, " 55")
                                        .At(75, "12:00")
                                        .text);
  EXPECT_EQ(AttributeAt(24, 1), 0x4E);  // node: yellow on red
  EXPECT_EQ(AttributeAt(24, 2), 0x4E);
  // The node field is two columns wide even for one digit, so the bar's own colour starts at
  // column 3.
  EXPECT_EQ(AttributeAt(24, 3), 0x70);
  EXPECT_EQ(AttributeAt(24, 74), 0xF0);  // blinking black on grey
  EXPECT_EQ(AttributeAt(24, 80), 0x70);
  EXPECT_EQ(AttributeAt(25, 1), 0x70);
  EXPECT_EQ(AttributeAt(25, 80), 0x70);
  EXPECT_FALSE(HelpBarShown());
  // Back to the caller's part of the screen.
  EXPECT_EQ(ConsoleCursorRow(), 7);
  EXPECT_EQ(ConsoleCursorCol(), 9);
  EXPECT_TRUE(TheLocalScreen().CursorVisible);
  // Drawing opens the window to all 25 rows and has to narrow it again, or later output could
  // scroll into the two bottom rows.
  EXPECT_EQ(TheLocalScreen().WindowTop, 1);
  EXPECT_EQ(TheLocalScreen().WindowBottom, 23);
  EXPECT_EQ(TheLocalScreen().Attribute, 0x0F);
  EXPECT_TRUE(Line.Sent.empty());
}

TEST(UpdateStatusLine, FieldsByCall) {
  // The setups capture nothing, so they convert to plain function pointers. In the table, a logon
  // at minute 1000 seen at minute 720 counts across midnight: 720 + 1440 - 1000 = 1160 minutes
  // used. The 40-character name ends at column 50, so the title moves to column 53.
  struct Row {
    const char* name;
    void (*setup)();
    int16_t row, column;
    std::string expected;
  } rows[] = {
      {"local mode shows no E",
       [] {
         // ErrorCorrected is still true here, so local mode alone takes the E away.
         TheCaller().LocalMode = true;
         TheCaller().BaudRate = "LOCAL";
       },
       24, 1, "3 (LOCAL) John Smith "},
      {"no E without error correction", [] { TheCaller().ErrorCorrected = false; }, 24, 1, "3 (2400) John"},
      {"two-digit node has no blank", [] { TheCaller().NodeNumber = 12; }, 24, 1, "12(2400E) John"},
      {"a long name pushes the title",
       [] { TheCaller().UserName = "Bartholomew Maximilian Fitzgerald-Smythe"; }, 24, 11,
       "Bartholomew Maximilian Fitzgerald-Smythe  Klinkum V 2.0"},
      {"no next flag outside PCBoard",
       [] {
         // The flag is set, so the blank at column 74 comes from the kind of drop file alone.
         TheCaller().DropFileType = DropFileKind::kDoorSys;
         TheCaller().SysopNextFlag = "X";
       },
       24, 71, " 10 11:50"},
      {"times on 1234", [] { TheCaller().TimesOn = 1234; }, 25, 27, "Times On=1,234  Up:Dn=3:4 "},
      {"times on 12345", [] { TheCaller().TimesOn = 12345; }, 25, 27, "Times On=12,345  Up:Dn"},
      {"times on 150", [] { TheCaller().TimesOn = 150; }, 25, 27, "Times On=150  Up:Dn"},
      {"times on 42", [] { TheCaller().TimesOn = 42; }, 25, 27, "Times On=42  Up:Dn"},
      {"times on -3", [] { TheCaller().TimesOn = -3; }, 25, 27, "Times On=-3   Up:Dn"},
      {"plain terminal", [] { TheCaller().AnsiOn = false; }, 25, 1, "A "},
      {"minutes left above 999 start at column 70", [] { TheCaller().MinutesLeft = 1205; }, 25, 69,
       " 1200 12:00"},
      {"minutes used above 999 start at column 70", [] { TheCaller().LogonMinute = 1000; }, 24, 69,
       " 1160N11:50"},
      {"security level", [] { TheCaller().SecurityLevel = 32000; }, 25, 15, "Sec(0)=32000Times"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh start for each row, so that no row sees what an earlier setup changed.
    StartStatusTest();
    row.setup();
    UpdateStatusLine();
    EXPECT_EQ(LocalScreenRowText(row.row).substr(row.column - 1, row.expected.size()), row.expected);
  }
}

TEST(UpdateStatusLine, DrawsNothingWhenOff) {
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "display off" : "status line off");
    StartStatusTest();
    if (pass == 0) TheCaller().DisplayOn = false;
    if (pass == 1) SetStatusLineOff(true);
    // Differs from the recorded 7, 9, where any drawing would have put the cursor; finding it
    // still at 5, 6 shows that none took place.
    ConsoleSetCursor(5, 6);
    UpdateStatusLine();
    // The minutes are counted before the check whether to draw, so the record is brought up to
    // date in both passes.
    EXPECT_EQ(TheCaller().MinutesLeftNow, 55);
    EXPECT_EQ(LocalScreenRowText(24), std::string(80, ' '));
    EXPECT_EQ(LocalScreenRowText(25), std::string(80, ' '));
    EXPECT_EQ(ConsoleCursorRow(), 5);
    EXPECT_EQ(ConsoleCursorCol(), 6);
  }
}

// The row with its brackets empty; the tests fill in columns 12, 24 and 47. It has 79 characters,
// so column 80 stays blank.
const std::string kKeysRow =
    "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";

TEST(ToggleHelpBar, HomeTwiceShowsHelpThenStatus) {
  StartStatusTest();
  UpdateStatusLine();
  const std::string status24 = LocalScreenRowText(24);
  const std::string status25 = LocalScreenRowText(25);

  ToggleHelpBar();
  EXPECT_TRUE(HelpBarShown());
  EXPECT_EQ(LocalScreenRowText(25), RowText().At(1, kKeysRow).At(12, "N").At(24, "N").At(47, "N").text);
  EXPECT_EQ(ConsoleCursorRow(), 7);
  EXPECT_EQ(TheLocalScreen().WindowBottom, 23);

  // The second toggle redraws both rows in full, blanks first, so nothing of the help bar is left
  // between the fields.
  ToggleHelpBar();
  EXPECT_FALSE(HelpBarShown());
  EXPECT_EQ(LocalScreenRowText(24), status24);
  EXPECT_EQ(LocalScreenRowText(25), status25);
  EXPECT_TRUE(Line.Sent.empty());
}

TEST(ToggleHelpBar, LegendsByDropFile) {
  struct Row {
    const char* name;
    // Kinds 1 and 2 get the legend with ALT-N and ALT-X, the others the longer wording. The legend
    // follows the node field directly, at column 3 for one digit and for two.
    int16_t dropFileType, node;
    std::string row24;
  } rows[] = {
      {"PCBoard", 1, 3,
       "3 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level- "},
      {"USERS.SYS", 2, 12,
       "12ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level- "},
      {"DOOR.SYS", 3, 3,
       "3  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level  "},
      {"local", 0, 12,
       "12 \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level  "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StartStatusTest();
    TheCaller().DropFileType = static_cast<DropFileKind>(row.dropFileType);
    TheCaller().NodeNumber = row.node;
    // This shows the help bar only if it is down, so the common start has to clear what the pass
    // before left up.
    ToggleHelpBar();
    EXPECT_EQ(LocalScreenRowText(24), row.row24);
    EXPECT_EQ(AttributeAt(24, 1), 0x4E);
    EXPECT_EQ(AttributeAt(24, 2), 0x4E);
    EXPECT_EQ(AttributeAt(24, 3), 0x70);
  }
}

TEST(ToggleHelpBar, MarksTheToggles) {
  StartStatusTest();
  TheCaller().PrinterOn = true;
  TheCaller().PageBell = false;
  TheCaller().CallerAlarm = true;
  ToggleHelpBar();
  const std::string row25 = LocalScreenRowText(25);
  // The string counts from 0: column 12 is index 11, and columns 24 and 47 are 23 and 46.
  EXPECT_EQ(row25[11], 'Y');
  EXPECT_EQ(row25[23], 'N');
  EXPECT_EQ(row25[46], 'Y');
  EXPECT_EQ(AttributeAt(25, 12), 0x70);
}

TEST(ToggleHelpBar, TogglesWithoutDrawingWhenTheDisplayIsOff) {
  StartStatusTest();
  TheCaller().DisplayOn = false;
  ToggleHelpBar();
  // The state flips before the display is looked at, so the next toggle goes back to the status
  // line even though no bar was drawn.
  EXPECT_TRUE(HelpBarShown());
  ToggleHelpBar();
  EXPECT_FALSE(HelpBarShown());
  EXPECT_EQ(LocalScreenRowText(24), std::string(80, ' '));
}

}  // namespace

}  // namespace klinkum

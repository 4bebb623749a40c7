/*
 * Checks the web output at three levels: the escaping of single strings, the filling of templates,
 * and whole updates that leave files on disk. The string tests run tables of input and expected
 * bytes. The others share a fixture that sets the board name, the ten places and the clock; they
 * then call WriteBulletins or WholePage and compare the result with literals or stored test data.
 * File names are relative, so templates a test writes must be in the working directory before the
 * call that reads them.
 */
#include "game/top_ten_web.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dropfiles/caller_record.h"
#include "game/game_state.h"
#include "game/game_test_fixture.h"
#include "game/top_ten.h"
#include "platform/failure.h"
#include "platform/fake/fake_platform.h"

namespace klinkum::game {

// Existing entities are escaped again, so "&amp;" becomes "&amp;amp;" and shows as typed. A NUL
// does not end the text: the three bytes a, NUL, b give "a b".
TEST(HtmlEscaped, LeavesNoMarkupAndSpeaksUtf8) {
  struct Row {
    std::string text, html;
  } rows[] = {
      {"Tom & Jerry", "Tom &amp; Jerry"},
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"double\" 'single'", "&quot;double&quot; &#39;single&#39;"},
      {"&amp;", "&amp;amp;"},
      {"\x8E\x94\x81 \xDB\xCD", "\xC3\x84\xC3\xB6\xC3\xBC \xE2\x96\x88\xE2\x95\x90"},
      {std::string("a\0b", 3), "a b"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.html);
    EXPECT_EQ(HtmlEscaped(row.text), row.html);
  }
}

TEST(JsonQuoted, EscapesWhatAStringAndAPageMustNotHold) {
  struct Row {
    std::string text, json;
  } rows[] = {
      {"plain", "\"plain\""},
      {"say \"hi\" \\ there", "\"say \\u0022hi\\u0022 \\u005c there\""},
      {"</script><b>&", "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\""},
      {"O'Neil", "\"O'Neil\""},
      {"\x8E", "\"\xC3\x84\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.json);
    EXPECT_EQ(JsonQuoted(row.text), row.json);
  }
}

class WebBulletinsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    TheCaller().BbsName = "Test Board";
    // Places count from 1; index 0 is no place.
    for (int place = 1; place <= 10; place++) {
      CurrentGame().TopScores[place] = 0;
      CurrentGame().TopNames[place] = "NO NAME";
    }
    CurrentGame().TopScores[1] = 87;
    // Both names carry characters that HTML and JSON must treat differently from plain text.
    CurrentGame().TopNames[1] = "Ada <Lovelace>";
    CurrentGame().TopScores[2] = 40;
    CurrentGame().TopNames[2] = "Bob O'Brien & \x8Erger";
    // The moment is part of the output, so a byte comparison needs a fixed clock.
    SetFakeDateTime(1995, 3, 14, 9, 26, 53);
  }
};

// The page, its block and the JSON file of the bulletins' small top ten.
TEST_F(WebBulletinsTest, WritesTheBlockAndTheJsonFileByteForByte) {
  WriteBulletins(call, "Klinkum.BUL", "Klinkum.BLT", CurrentGame().TopScores, CurrentGame().TopNames);
  EXPECT_EQ(Slurp("Klinkum.inc.html"), Slurp(TestData("web.inc.html")));
  EXPECT_EQ(Slurp("Klinkum.json"), Slurp(TestData("web.json")));
  // The default templates filled in around the block.
  EXPECT_EQ(Slurp("Klinkum.html"), Slurp(TestData("web-top.html")) + Slurp(TestData("web.inc.html")) +
                                       Slurp(TestData("web-bottom.html")));
}

TEST_F(WebBulletinsTest, GoesBesideBulletinsInAnotherDirectory) {
  std::filesystem::create_directory("web");
  // The second name decides the directory, but the web files keep their own stem instead of taking
  // TOP.
  WriteBulletins(call, "Klinkum.BUL", "web\\TOP.TXT", CurrentGame().TopScores, CurrentGame().TopNames);
  for (const char* name : {"Klinkum.html", "Klinkum.inc.html", "Klinkum.json", "header.html",
                           "footer.html", "klinkum.css"}) {
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path("web") / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  }
}

TEST_F(WebBulletinsTest, FillsTheSysopsTemplatesInOnePass) {
  // A value that looks like a field must come out literally, which a second pass over the filled
  // text would break.
  TheCaller().BbsName = "{{month}} <Board>";
  Spit("header.html", "<HEAD lang=\"en\"><title>{{title}}|{{bbs}}|{{month}}|{{updated}}|{{other}}|{{");
  Spit("footer.html", "|{{bbs}}");
  std::string page = WholePage(call, "", "[block]", {.title = "T & T", .when = {"03-14-1995", "09:26:53"}});
  EXPECT_EQ(page, "<HEAD lang=\"en\"><title>T &amp; T|{{month}} &lt;Board&gt;|March 1995|"
                  "03-14-1995 09:26|{{other}}|{{[block]|{{month}} &lt;Board&gt;");
  // A page one level down finds the style sheet and the links above.
  page = WholePage(call, "", "", {.title = "T", .when = {"03-14-1995", "09:26:53"}, .inHistory = true});
  // 35 characters are the 16 of the head tag, a newline, the 17 of the base tag and the next "<".
  // The upper-case tag with an attribute must still be found.
  EXPECT_EQ(page.substr(0, 35), "<HEAD lang=\"en\">\n<base href=\"../\"><");
  // "<header>" begins like "<head" but must not be taken for it.
  Spit("header.html", "<header>no head</header>");
  page = WholePage(call, "", "", {.title = "T", .when = {"03-14-1995", "09:26:53"}, .inHistory = true});
  EXPECT_EQ(page.find("<base"), std::string::npos);
}

// A template the door cannot read fails the web files alone: the update
// stands and the template is left as the sysop has it.
TEST_F(WebBulletinsTest, AnUnreadableTemplateFailsTheWebFilesOnly) {
  Spit("Klinkum.BUL", Slurp(TestData("small.BUL")));
  // A directory of that name exists, yet cannot be read as a template.
  std::filesystem::create_directory("header.html");
  WriteBulletins(call, "Klinkum.BUL", "Klinkum.BLT", CurrentGame().TopScores,
                 CurrentGame().TopNames);
  EXPECT_NE(Slurp("Klinkum.BUL"), Slurp(TestData("small.BUL")));
  EXPECT_TRUE(std::filesystem::exists("Klinkum.BLT"));
  EXPECT_FALSE(std::filesystem::exists("Klinkum.html"));
  EXPECT_TRUE(std::filesystem::exists("Klinkum.json"));
  EXPECT_TRUE(std::filesystem::is_directory("header.html"));
}

}  // namespace klinkum::game

// The top ten on the web through the real program: callers whose names look
// like markup, the page, its block and the JSON file against the plain
// bulletin, the sysop's templates, a browser's rendering of the page, and
// the end of a month kept in the history and the hall of fame.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cp437_glyphs.h"
#include "tests/support/door_files.h"
#include "tests/support/door_process.h"
#include "tests/support/game_play.h"
#include "tests/support/html_check.h"
#include "tests/support/json_check.h"
#include "tests/support/png_image.h"

namespace {

using std::chrono::milliseconds;

// Both names hold <, &, both kinds of quotes; the second is a script.
const std::string kFirstCaller = "TOM & \"JERRY\" <B>BOLD</B>";
const std::string kSecondCaller = "<SCRIPT>ALERT('HI')</SCRIPT> O'NEIL";
const std::string kBoardName = "Tom's <Board> & \"Friends\"";

// A line of the score file that the top ten does not read but the score
// lookup does: the caller's points of earlier games this month.
std::string EarlierScore(int score, const std::string& name) {
  return " " + std::to_string(score) + " ," + name + "\r\n";
}

// Ten places of other callers, and the first caller's 700 points.
std::string SeedScoreFile() {
  std::string text = "Klinkum.BLT\r\n";
  for (int place = 1; place <= 10; place++)
    text += " " + std::to_string(110 - place * 10) + " ,Player " + std::to_string(place) + "\r\n";
  return text + "\r\n" + EarlierScore(700, kFirstCaller);
}

// A short game (Q at the first throw) by `caller` on the board kBoardName.
void PlayAs(DoorProcess& door, const std::string& caller,
            std::vector<std::pair<std::string, std::string>> environment = {}) {
  std::vector<std::string> doorSys = DoorSysLines();
  doorSys[9] = caller;
  std::vector<std::string> config = ConfigLines(door.Path("DOOR.SYS"));
  config[1] = kBoardName;
  door.WriteFile("DOOR.CFG", CrLfText(config));
  door.WriteFile("DOOR.SYS", CrLfText(doorSys));
  door.Start({.program = KlinkumBinary(), .arguments = {"DOOR.CFG"}, .environment = environment});
  ASSERT_TRUE(PlayShortGame(door)) << door.Screen() << door.ErrorOutput();
}

// The first caller's game, then the second caller's in the same files; the
// second's directory is the one to look at. `between` may change the files.
void PlayTwoGames(DoorProcess& first, DoorProcess& second,
                  const std::function<void(DoorProcess&)>& between = nullptr) {
  first.WriteFile("Klinkum.BUL", SeedScoreFile());
  PlayAs(first, kFirstCaller);
  CarryOver(first, second);
  second.WriteFile("Klinkum.BUL", second.ReadFile("Klinkum.BUL") + EarlierScore(300, kSecondCaller));
  if (between) between(second);
  PlayAs(second, kSecondCaller);
}

std::string Utf8Text(const std::string& cp437) {
  std::string text;
  for (char c : cp437) text += Utf8Of(Cp437Glyph(static_cast<uint8_t>(c)));
  return text;
}

// Blanks at the ends cut and every run of blanks made one.
std::string Collapsed(const std::string& text) {
  return std::regex_replace(std::regex_replace(text, std::regex(" +"), " "),
                            std::regex("^ | $"), "");
}

struct Place {
  int place = 0;
  std::string name;  // code page 437
  long score = 0;
};

// Places 1..10 of a plain bulletin of 14 lines.
std::vector<Place> PlacesOf(const std::vector<std::string>& plain) {
  static const std::regex line("^ +([0-9]+)\\. (.*[^ ]) +([0-9]+)$");
  std::vector<Place> places;
  for (size_t i = 3; i < 13 && i < plain.size(); i++) {
    std::smatch match;
    if (!std::regex_match(plain[i], match, line)) continue;
    places.push_back({std::stoi(match[1]), match[2], std::stol(match[3])});
  }
  return places;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The rows of the <pre> block as the page shows them.
std::vector<std::string> PreRows(const HtmlDocument& doc) {
  std::vector<const HtmlElement*> pre = doc.All("pre");
  if (pre.size() != 1) return {};
  std::string text = pre[0]->text;
  // A line end right after <pre> is not shown.
  if (!text.empty() && text[0] == '\n') text.erase(0, 1);
  return LinesOf(text);
}

// The block's rows against the plain bulletin: the same texts in the same
// order, the rules drawn as the ANSI bulletin draws them.
void ExpectRowsOfThePlainBulletin(const std::vector<std::string>& rows,
                                  const std::vector<std::string>& plain) {
  ASSERT_EQ(plain.size(), 14u);
  ASSERT_EQ(rows.size(), 14u);
  std::string doubleRule;
  for (int i = 0; i < 79; i++) doubleRule += "\xE2\x95\x90";
  for (size_t i = 0; i < 14; i++) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    if (i == 2 || i == 13) {
      EXPECT_EQ(plain[i], std::string(79, '='));
      EXPECT_EQ(rows[i], doubleRule);
    } else {
      EXPECT_EQ(Collapsed(rows[i]), Collapsed(Utf8Text(plain[i])));
    }
  }
}

// The colour of each row of the ANSI bulletin (all its SGR codes are
// "1;3N;40"): class ansi-fg-(N + 8) on ansi-bg-0.
std::vector<std::string> RowClasses(const std::string& ansi) {
  std::vector<std::string> classes;
  static const std::regex colour("\x1B\\[1;3([0-7]);40m");
  for (const std::string& line : LinesOf(ansi)) {
    std::smatch match;
    classes.push_back(std::regex_search(line, match, colour)
                          ? "ansi-fg-" + std::to_string(std::stoi(match[1]) + 8) + " ansi-bg-0"
                          : "");
  }
  return classes;
}

TEST(WebPages, CallersNamedLikeMarkupGiveAPageOfTheirNamesAsText) {
  DoorProcess first, second;
  PlayTwoGames(first, second);
  std::vector<std::string> plain = SplitLines(second.ReadFile("Klinkum.BLT"));
  std::vector<Place> places = PlacesOf(plain);
  ASSERT_EQ(places.size(), 10u) << second.ReadFile("Klinkum.BLT");
  ASSERT_EQ(places[0].score, 700);
  ASSERT_EQ(places[1].score, 300);
  // Markup in the names, as the bulletin shows them.
  EXPECT_NE(places[0].name.find("& \"Jerry\" <B>"), std::string::npos) << places[0].name;
  EXPECT_NE(places[1].name.find("<Script>"), std::string::npos) << places[1].name;

  std::string page = second.ReadFile("Klinkum.html");
  std::string block = second.ReadFile("Klinkum.inc.html");
  HtmlDocument doc = ReadHtmlStrictly(page);
  ASSERT_EQ(doc.error, "") << page;
  ASSERT_EQ(ReadHtmlStrictly(block).error, "") << block;
  EXPECT_NE(page.find(block), std::string::npos) << "the page holds the block as it is";

  // Every element is the templates' or the block's own.
  const std::set<std::string> markup = {"html", "head", "meta", "title", "link", "body",
                                        "h1",   "p",    "pre",  "span"};
  static const std::regex colourClass("ansi-fg-([0-9]|1[0-5]) ansi-bg-[0-7]");
  for (const HtmlElement& element : doc.elements) {
    SCOPED_TRACE("<" + element.name + ">");
    EXPECT_EQ(markup.count(element.name), 1u);
    if (element.name != "span") continue;
    ASSERT_GE(element.parent, 0);
    EXPECT_EQ(doc.elements[element.parent].name, "pre");
    ASSERT_EQ(element.attributes.size(), 1u);
    EXPECT_EQ(element.attributes[0].first, "class");
    EXPECT_TRUE(std::regex_match(element.attributes[0].second, colourClass))
        << element.attributes[0].second;
  }
  ExpectRowsOfThePlainBulletin(PreRows(doc), plain);
  EXPECT_EQ(doc.All("title").at(0)->text, "Klinkum Top Ten Scores - " + kBoardName);
  EXPECT_EQ(doc.All("h1").at(0)->text, kBoardName);

  // The colours of the ANSI bulletin, row by row.
  std::vector<std::string> expected = RowClasses(second.ReadFile("KlinkumG.BLT"));
  std::vector<std::string> blockLines = LinesOf(block);
  ASSERT_EQ(blockLines.size(), 16u);
  ASSERT_EQ(expected.size(), 14u);
  EXPECT_EQ(expected[3], "ansi-fg-9 ansi-bg-0");   // place 1 in bright red
  EXPECT_EQ(expected[4], "ansi-fg-14 ansi-bg-0");  // the others in bright cyan
  static const std::regex classAttribute("class=\"([^\"]*)\"");
  for (size_t row = 0; row < 14; row++) {
    SCOPED_TRACE("row " + std::to_string(row + 1));
    const std::string& line = blockLines[row + 1];
    int spans = 0;
    for (std::sregex_iterator it(line.begin(), line.end(), classAttribute), end; it != end; ++it) {
      EXPECT_EQ((*it)[1], expected[row]);
      spans++;
    }
    EXPECT_GE(spans, 1);
  }

  // The JSON file: the same places, names in UTF-8.
  std::string error;
  JsonValue json = ReadJsonStrictly(second.ReadFile("Klinkum.json"), error);
  ASSERT_EQ(error, "") << second.ReadFile("Klinkum.json");
  std::smatch date;
  ASSERT_TRUE(std::regex_search(plain[1], date,
                                std::regex("on ([0-9]{2})-([0-9]{2})-([0-9]{4}) at ([0-9:]{5})")));
  std::string month = date[3].str() + "-" + date[1].str();
  EXPECT_EQ(json["month"].string, month);
  EXPECT_EQ(json["updated"].string.substr(0, 16), month + "-" + date[2].str() + "T" + date[4].str());
  EXPECT_EQ(json["bbs"].string, kBoardName);
  const std::vector<JsonValue>& rows = json["top_ten"].items;
  ASSERT_EQ(rows.size(), 10u);
  for (size_t i = 0; i < 10; i++) {
    SCOPED_TRACE("place " + std::to_string(i + 1));
    EXPECT_EQ(rows[i]["place"].number, places[i].place);
    EXPECT_EQ(rows[i]["name"].string, Utf8Text(places[i].name));
    EXPECT_EQ(rows[i]["score"].number, places[i].score);
  }
}

TEST(WebPages, TheSysopsTemplatesAreWrittenOnceAndKept) {
  const std::string header =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
      "<title>Top ten at {{bbs}}</title></head>\n<body>\n"
      "<p>\xC3\x84rger? {{title}} in {{month}}, {{updated}}, {{unknown}}</p>\n";
  DoorProcess first, second;
  std::string footer, styleSheet;
  PlayTwoGames(first, second, [&](DoorProcess& door) {
    ASSERT_TRUE(door.FileExists("header.html") && door.FileExists("footer.html") &&
                door.FileExists("klinkum.css"));
    footer = door.ReadFile("footer.html");
    styleSheet = door.ReadFile("klinkum.css");
    door.WriteFile("header.html", header);
    std::filesystem::remove(door.Path("footer.html"));
  });
  EXPECT_EQ(second.ReadFile("header.html"), header);
  EXPECT_EQ(second.ReadFile("footer.html"), footer) << "a deleted template comes back fresh";
  EXPECT_EQ(second.ReadFile("klinkum.css"), styleSheet);
  for (int colour = 0; colour < 16; colour++)
    EXPECT_NE(styleSheet.find(".ansi-fg-" + std::to_string(colour) + " {"), std::string::npos);

  std::string page = second.ReadFile("Klinkum.html");
  HtmlDocument doc = ReadHtmlStrictly(page);
  ASSERT_EQ(doc.error, "") << page;
  EXPECT_EQ(doc.All("title").at(0)->text, "Top ten at " + kBoardName);
  std::string json = second.ReadFile("Klinkum.json");
  std::smatch updated;
  ASSERT_TRUE(std::regex_search(json, updated,
                                std::regex("\"updated\": \"([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9:]{5})")));
  std::tm when = {};
  when.tm_year = std::stoi(updated[1]) - 1900;
  when.tm_mon = std::stoi(updated[2]) - 1;
  char month[32];
  std::strftime(month, sizeof month, "%B %Y", &when);
  EXPECT_EQ(doc.All("p").at(0)->text,
            "\xC3\x84rger? Klinkum Top Ten Scores in " + std::string(month) + ", " +
                updated[2].str() + "-" + updated[3].str() + "-" + updated[1].str() + " " +
                updated[4].str() + ", {{unknown}}");
}

// Runs `arguments` with a time limit; its exit code, 127 when it cannot be
// started, -1 when it had to be killed.
int RunWithLimit(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
  pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(milliseconds(20));
  }
}

enum class Shade { kNone, kWhite, kGreen, kYellow, kRed, kCyan };

// The bright colours of the bulletin, anti-aliased edges left out.
Shade ShadeOf(const Rgb& p) {
  bool r = p.r > 200, g = p.g > 200, b = p.b > 200;
  bool r0 = p.r < 130, g0 = p.g < 130, b0 = p.b < 130;
  if (r && g && b) return Shade::kWhite;
  if (r0 && g && b0) return Shade::kGreen;
  if (r && g && b0) return Shade::kYellow;
  if (r && g0 && b0) return Shade::kRed;
  if (r0 && g && b) return Shade::kCyan;
  return Shade::kNone;
}

// A run of pixel rows showing one colour, and the columns it covers.
struct Band {
  Shade shade;
  int top, bottom, left, right;
};

// Rows of text of each colour, top to bottom: pixel rows of one colour,
// glued across gaps smaller than a text row's own gaps.
std::vector<Band> TextBands(const PngImage& image) {
  std::vector<Band> bands;
  for (int y = 0; y < image.height; y++) {
    int counts[6] = {};
    int left = image.width, right = -1;
    for (int x = 0; x < image.width; x++) {
      Shade shade = ShadeOf(image.At(x, y));
      if (shade == Shade::kNone) continue;
      counts[static_cast<int>(shade)]++;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    int best = 0;
    for (int s = 1; s < 6; s++)
      if (counts[s] > counts[best]) best = s;
    if (best == 0) continue;
    Shade shade = static_cast<Shade>(best);
    if (!bands.empty() && bands.back().shade == shade && y - bands.back().bottom <= 3) {
      Band& band = bands.back();
      band.bottom = y;
      band.left = std::min(band.left, left);
      band.right = std::max(band.right, right);
    } else {
      bands.push_back({shade, y, y, left, right});
    }
  }
  return bands;
}

TEST(WebPages, ABrowserShowsTheTenPlacesInTheirRowsAndColours) {
  DoorProcess first, second;
  PlayTwoGames(first, second);
  std::string screenshot = second.Path("page.png");
  std::vector<std::string> command = {
      "chromium", "--headless", "--disable-gpu", "--hide-scrollbars", "--no-first-run",
      "--user-data-dir=" + second.Path("browser"), "--window-size=1000,700",
      "--screenshot=" + screenshot, "file://" + second.Path("Klinkum.html")};
  // The browser's sandbox refuses to run as root.
  if (geteuid() == 0) command.insert(command.begin() + 1, "--no-sandbox");
  auto started = std::chrono::steady_clock::now();
  int code = RunWithLimit(command, std::chrono::seconds(60));
  if (code == 127) GTEST_SKIP() << "chromium cannot be started (bash scripts/deps.sh test installs it)";
  ASSERT_EQ(code, 0) << "chromium failed";
  std::printf("[ figure ] chromium took %lld ms for the screenshot\n",
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(
                                         std::chrono::steady_clock::now() - started).count()));
  if (const char* keep = std::getenv("KLINKUM_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(screenshot, keep, std::filesystem::copy_options::overwrite_existing);

  std::string error;
  PngImage image = ReadPng(second.ReadFile("page.png"), error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(image.width, 1000);
  ASSERT_EQ(image.height, 700);
  long lit = 0, notBlack = 0;
  for (const Rgb& p : image.pixels) {
    if (p.r > 40 || p.g > 40 || p.b > 40) notBlack++;
    if (ShadeOf(p) != Shade::kNone) lit++;
  }
  EXPECT_GT(lit, 2000) << "the page shows next to nothing";
  // Black behind the text: most of the page is dark.
  EXPECT_LT(notBlack, static_cast<long>(image.pixels.size()) / 5);

  // From the top: the board's name and the title in white, the date in
  // green, a rule in yellow, place 1 in red, places 2 to 10 in cyan, the
  // closing rule in yellow.
  std::vector<Band> bands = TextBands(image);
  std::string seen;
  for (const Band& band : bands) seen += "-WGYRC"[static_cast<int>(band.shade)];
  size_t at = seen.find("WGYRCCCCCCCCCY");
  ASSERT_NE(at, std::string::npos) << seen;
  std::vector<Band> places(bands.begin() + at + 4, bands.begin() + at + 13);
  places.insert(places.begin(), bands[at + 3]);
  int pitch = places[1].top - places[0].top;
  EXPECT_GT(pitch, 8);
  for (size_t i = 1; i < places.size(); i++) {
    SCOPED_TRACE("place " + std::to_string(i + 1));
    // One row below the other at the same pitch, the scores right-aligned
    // on one column.
    EXPECT_NEAR(places[i].top - places[i - 1].top, pitch, 2);
    EXPECT_NEAR(places[i].right, places[0].right, 2);
    // The place numbers start in one column; "10" starts one earlier.
    if (i < 9) {
      EXPECT_NEAR(places[i].left, places[0].left, 2);
    }
  }
  EXPECT_LT(places[9].left, places[0].left - 3);
}

// The finished month's top ten, with its moments taken out.
std::string WithoutMoments(const std::string& text) {
  static const std::regex moments(
      "[0-9]{2}-[0-9]{2}-[0-9]{4}( at)? [0-9]{2}:[0-9]{2}|[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}");
  return std::regex_replace(text, moments, "(moment)");
}

// The clock `days` on; the files' times stay the real ones, as a file
// written last month shows them.
std::vector<std::pair<std::string, std::string>> DaysLater(int days) {
  std::vector<std::pair<std::string, std::string>> environment =
      FakeTimeEnvironment("+" + std::to_string(days) + "d");
  environment.emplace_back("NO_FAKE_STAT", "1");
  return environment;
}

std::string MonthOfLastWrite(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return "";
  char month[16];
  std::strftime(month, sizeof month, "%Y-%m", std::localtime(&info.st_mtime));
  return month;
}

TEST(WebPages, ANewMonthKeepsTheLastOneInTheHistoryAndTheHallOfFame) {
  if (FakeTimeLibrary().empty()) GTEST_SKIP() << "libfaketime is not installed";
  DoorProcess finished, next, empty;
  finished.WriteFile("Klinkum.BUL", SeedScoreFile());
  PlayAs(finished, kFirstCaller);
  std::string month = MonthOfLastWrite(finished.Path("Klinkum.BUL"));
  ASSERT_FALSE(month.empty());

  // 40 days on, the first game of a new month.
  CarryOver(finished, next);
  PlayAs(next, kSecondCaller, DaysLater(40));
  std::string base = "history/" + month;
  EXPECT_EQ(WithoutMoments(next.ReadFile(base + ".txt")), WithoutMoments(finished.ReadFile("Klinkum.BLT")));
  EXPECT_EQ(WithoutMoments(next.ReadFile(base + ".ans")), WithoutMoments(finished.ReadFile("KlinkumG.BLT")));
  EXPECT_EQ(WithoutMoments(next.ReadFile(base + ".json")), WithoutMoments(finished.ReadFile("Klinkum.json")));
  std::string page = next.ReadFile(base + ".html");
  HtmlDocument doc = ReadHtmlStrictly(page);
  ASSERT_EQ(doc.error, "") << page;
  EXPECT_NE(WithoutMoments(page).find(WithoutMoments(finished.ReadFile("Klinkum.inc.html"))),
            std::string::npos);
  // Its links, the style sheet's first, lead to the directory above.
  ASSERT_EQ(doc.All("base").size(), 1u);
  EXPECT_EQ(HtmlDocument::Attribute(*doc.All("base")[0], "href"), "../");

  std::string winner = PlacesOf(SplitLines(finished.ReadFile("Klinkum.BLT"))).at(0).name;
  std::vector<std::string> hall = SplitLines(next.ReadFile("KlinkumH.BLT"));
  ASSERT_EQ(hall.size(), 5u) << next.ReadFile("KlinkumH.BLT");
  EXPECT_EQ(hall[3], "  " + month + "         700  " + winner);
  HtmlDocument hallPage = ReadHtmlStrictly(next.ReadFile("KlinkumH.html"));
  ASSERT_EQ(hallPage.error, "") << next.ReadFile("KlinkumH.html");
  EXPECT_TRUE(hallPage.All("script").empty());
  std::vector<const HtmlElement*> cells = hallPage.All("td");
  ASSERT_EQ(cells.size(), 3u);
  EXPECT_EQ(cells[0]->text, month);
  EXPECT_EQ(cells[1]->text, Utf8Text(winner));
  EXPECT_EQ(cells[2]->text, "700");
  EXPECT_EQ(HtmlDocument::Attribute(*hallPage.All("a").at(0), "href"), base + ".html");

  // The new month starts afresh, and nobody scored in it: the month after
  // leaves the hall of fame as it was and adds nothing to the history.
  EXPECT_EQ(next.ReadFile("Klinkum.json").find("\"score\": 700"), std::string::npos);
  CarryOver(next, empty);
  PlayAs(empty, kSecondCaller, DaysLater(80));
  EXPECT_EQ(empty.ReadFile("KlinkumH.BLT"), next.ReadFile("KlinkumH.BLT"));
  EXPECT_EQ(empty.ReadFile("KlinkumH.html"), next.ReadFile("KlinkumH.html"));
  size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(empty.Path("history"))) {
    (void)entry;
    kept++;
  }
  EXPECT_EQ(kept, 4u);
}

}  // namespace

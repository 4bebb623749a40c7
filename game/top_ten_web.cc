/*
 * Renders the top ten for the web as a full HTML page, as the bare bulletin block for inclusion in
 * another page, and as JSON. WriteWebBulletins drives it: BulletinBlock plays the ANSI bulletin
 * onto a grid of cells and turns runs of one colour into spans, and WholePage sets that block
 * between the sysop's header and footer templates. Each web file goes through ReplaceWebFile,
 * which logs a failure and lets the next file go ahead. Directory arguments are plain prefixes, so
 * they must be empty or end in a separator.
 */
#include "game/top_ten_web.h"

#include <cstdio>
#include <vector>

#include "door/call.h"
#include "game/score_file.h"
#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "screen/door_log.h"

namespace klinkum::game {

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// The style sheet link is relative, so it works only for a page in the same directory;
// WithBaseAbove makes up for that in history/.
const char kDefaultHeader[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>{{title}} - {{bbs}}</title>\n"
    "<link rel=\"stylesheet\" href=\"klinkum.css\">\n"
    "</head>\n"
    "<body>\n"
    "<h1>{{bbs}}</h1>\n"
    "<p class=\"klinkum-month\">{{title}}, {{month}}</p>\n";

const char kDefaultFooter[] =
    "<p class=\"klinkum-updated\">Updated {{updated}}</p>\n"
    "</body>\n"
    "</html>\n";

// The PC's sixteen colours in the order of the SGR codes (black, red,
// green, brown, blue, magenta, cyan, grey), then their bright forms.
const char* const kPalette[16] = {"#000000", "#aa0000", "#00aa00", "#aa5500",
                                  "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
                                  "#555555", "#ff5555", "#55ff55", "#ffff55",
                                  "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// The class names must match those from ColourClasses. There are sixteen foregrounds but eight
// backgrounds, because brightness is added to the foreground alone: bright red is 1 + 8 = 9, hence
// .ansi-fg-9 with #ff5555.
std::string DefaultStyleSheet() {
  std::string css =
      "/* The door writes this file only when it is missing: change it as you like. */\n"
      "body { background: #000000; color: #aaaaaa;"
      " font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", monospace; }\n"
      "h1 { font-size: 1.4em; color: #ffffff; }\n"
      "a { color: #55ffff; }\n"
      "pre.klinkum-bulletin { background: #000000; color: #aaaaaa; font-family: inherit;"
      " line-height: 1.25; }\n"
      "table.klinkum-hall-of-fame { border-collapse: collapse; }\n"
      "table.klinkum-hall-of-fame th, table.klinkum-hall-of-fame td"
      " { padding: 0.1em 1em; text-align: left; }\n"
      "table.klinkum-hall-of-fame td.score { text-align: right; }\n";
  for (int colour = 0; colour < 16; colour++)
    css += ".ansi-fg-" + std::to_string(colour) + " { color: " + kPalette[colour] + "; }\n";
  for (int colour = 0; colour < 8; colour++)
    css += ".ansi-bg-" + std::to_string(colour) + " { background-color: " + kPalette[colour] +
           "; }\n";
  return css;
}

// The contents come from a function, so that they are built only when the file turns out to be
// missing.
struct Template {
  const char* name;
  std::string (*contents)();
};

// RemoveWebLeftovers walks this table too, so a template added here is also covered by the
// cleanup.
const Template kTemplates[] = {
    {"header.html", [] { return std::string(kDefaultHeader); }},
    {"footer.html", [] { return std::string(kDefaultFooter); }},
    {"klinkum.css", DefaultStyleSheet},
};

// The sysop's templates: each written once, when nothing has its name.
void WriteMissingTemplates(const std::string& directory) {
  for (const Template& file : kTemplates)
    if (!NameTaken(directory + file.name))
      ReplaceFile(directory + file.name, file.contents());
}

// Expects the date as MM-DD-YYYY: "03-14-1995" gives "March 1995". A month outside 1 to 12 leaves
// the name empty, and a date shorter than six characters makes substr throw.
std::string MonthText(const UpdateMoment& when) {
  int month = std::atoi(when.date.substr(0, 2).c_str());
  std::string name = month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
  return name + " " + when.date.substr(6, 4);
}

// Each {{name}} the template knows, replaced in one pass: a value that
// itself holds braces stays as it is.
std::string Filled(const Board& board, const std::string& text, const PageFields& fields) {
  // Values are escaped here, while the template's own text is copied as it is, since it is HTML
  // already. The time loses its seconds: "09:26:53" is shown as "09:26".
  const std::pair<const char*, std::string> values[] = {
      {"{{title}}", HtmlEscaped(fields.title)},
      {"{{bbs}}", HtmlEscaped(fields.bbs.empty() ? board.bbsName : fields.bbs)},
      {"{{month}}", HtmlEscaped(MonthText(fields.when))},
      {"{{updated}}", HtmlEscaped(fields.when.date + " " + fields.when.time.substr(0, 5))},
  };
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t open = text.find("{{", at);
    if (open == std::string::npos) break;
    out += text.substr(at, open - at);
    at = open;
    bool known = false;
    for (const auto& [name, value] : values) {
      if (text.compare(open, std::char_traits<char>::length(name), name) != 0) continue;
      out += value;
      at += std::char_traits<char>::length(name);
      known = true;
      break;
    }
    // Only the two braces are consumed, so the search resumes right behind them: in "{{{{month}}"
    // the second pair is still found and filled.
    if (!known) {
      out += "{{";
      at += 2;
    }
  }
  return out + text.substr(at);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A page in history/ resolves the header's links (the style sheet first)
// from the directory above, where the templates are.
std::string WithBaseAbove(const std::string& header) {
  // Lowering changes no lengths, so a position found in the copy is valid in the header itself.
  std::string lower;
  for (char c : header) lower += LowerAscii(c);
  for (size_t at = lower.find("<head"); at != std::string::npos; at = lower.find("<head", at + 1)) {
    // The character after "<head" tells the head tag from <header>, which has an 'e' there and is
    // passed over. A header without a head tag comes back unchanged.
    char next = at + 5 < lower.size() ? lower[at + 5] : '\0';
    if (next != '>' && next != ' ' && next != '\t' && next != '\n' && next != '\r') continue;
    size_t close = lower.find('>', at);
    if (close == std::string::npos) break;
    return header.substr(0, close + 1) + "\n<base href=\"../\">" + header.substr(close + 1);
  }
  return header;
}

// One cell of the caller's screen as the ANSI bulletin leaves it.
struct Cell {
  char byte = ' ';
  int fg = 7;
  int bg = 0;
  bool painted = false;  // written; a cell the cursor skipped shows the black screen
};

// The bulletin's own sequences: SGR colours and cursor forward; CR and LF.
std::vector<std::vector<Cell>> ScreenRows(const std::string& ansi) {
  std::vector<std::vector<Cell>> rows(1);
  // Only CR resets the column, so a bare LF goes on in the same column one row down. Colours carry
  // over from row to row as well.
  size_t column = 0;
  int fg = 7, bg = 0;
  bool bright = false;
  for (size_t i = 0; i < ansi.size(); i++) {
    char c = ansi[i];
    if (c == '\x1B' && i + 1 < ansi.size() && ansi[i + 1] == '[') {
      size_t end = i + 2;
      while (end < ansi.size() && ((ansi[end] >= '0' && ansi[end] <= '9') || ansi[end] == ';'))
        end++;
      // A sequence cut off by the end of the text is dropped.
      if (end == ansi.size()) break;
      std::string parameters = ansi.substr(i + 2, end - i - 2);
      if (ansi[end] == 'm') {
        size_t start = 0;
        // The <= gives an empty parameter list one pass, in which atoi yields 0, so ESC[m resets
        // like ESC[0m. For "1;33" the passes set bright and then fg 3, and the next cell is stored
        // with 3 + 8 = 11.
        while (start <= parameters.size()) {
          size_t semicolon = parameters.find(';', start);
          if (semicolon == std::string::npos) semicolon = parameters.size();
          int code = std::atoi(parameters.substr(start, semicolon - start).c_str());
          if (code == 0) {
            fg = 7;
            bg = 0;
            bright = false;
          } else if (code == 1) {
            bright = true;
          } else if (code >= 30 && code <= 37) {
            fg = code - 30;
          } else if (code >= 40 && code <= 47) {
            bg = code - 40;
          }
          start = semicolon + 1;
        }
      } else if (ansi[end] == 'C') {
        // A missing or zero count still moves one column. Nothing is written here; the skipped
        // cells come into being when a later character resizes the row.
        column += std::max(1, std::atoi(parameters.c_str()));
      }
      // The loop's own increment then steps past the final letter. A sequence ending in anything
      // but m or C has no effect.
      i = end;
      continue;
    }
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      rows.emplace_back();
    } else {
      std::vector<Cell>& row = rows.back();
      // The gap fills with default cells, which are unpainted: after "A", ESC[3C and "B", cells 1
      // to 3 are unpainted and B is in cell 4.
      if (row.size() <= column) row.resize(column + 1);
      row[column] = {.byte = c, .fg = fg + (bright ? 8 : 0), .bg = bg, .painted = true};
      column++;
    }
  }
  // A closing LF has opened a row that holds nothing, and keeping it would add a blank line to the
  // block. Empty input ends up with no rows.
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::string ColourClasses(const Cell& cell) {
  return "ansi-fg-" + std::to_string(cell.fg) + " ansi-bg-" + std::to_string(cell.bg);
}

}  // namespace

// The conversion to UTF-8 comes first. Going byte by byte afterwards is sound because the bytes of
// a multi-byte character are 0x80 or above and match none of the cases. Escape a text once only: a
// second call turns "&amp;" into "&amp;amp;".
std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (char c : Utf8FromCp437(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Returns the string with its surrounding quotes, so callers add none.
std::string JsonQuoted(const std::string& text) {
  std::string out = "\"";
  for (char c : Utf8FromCp437(text)) {
    // Where char is signed, UTF-8 bytes are negative and would pass for control characters below
    // 0x20 without this cast.
    unsigned char byte = static_cast<unsigned char>(c);
    // <, > and & too, so that the text may stand inside a page's script.
    if (c == '"' || c == '\\' || byte < 0x20 || c == '<' || c == '>' || c == '&') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// "03-14-1995" gives "1995-03", which sorts by time as plain text.
std::string MonthKey(const UpdateMoment& when) {
  return when.date.substr(6, 4) + "-" + when.date.substr(0, 2);
}

std::string BulletinBlock(const std::string& ansiBulletin) {
  std::string block = "<pre class=\"klinkum-bulletin\">\n";
  for (const std::vector<Cell>& row : ScreenRows(ansiBulletin)) {
    size_t at = 0;
    while (at < row.size()) {
      const Cell& first = row[at];
      size_t end = at;
      std::string run;
      // Unpainted cells run together whatever their colours, since they get no span; painted ones
      // must agree in both colours.
      while (end < row.size() && row[end].painted == first.painted &&
             (!first.painted || (row[end].fg == first.fg && row[end].bg == first.bg))) {
        run += row[end].byte;
        end++;
      }
      if (first.painted) {
        block += "<span class=\"" + ColourClasses(first) + "\">" + HtmlEscaped(run) + "</span>";
      } else {
        // An unpainted cell still holds its default blank, so there is nothing to escape.
        block += run;
      }
      at = end;
    }
    block += "\n";
  }
  return block + "</pre>\n";
}

// All ten places are written, unused ones included, and index 0 of the arrays is skipped. The
// "updated" value is the month key, the day and the time, as in 1995-03-14T09:26:53. Place 10 gets
// no comma, because JSON forbids one before the closing bracket.
std::string TopTenJson(const Board& board, const int32_t (&scores)[11],
                       const std::string (&names)[11],
                       const UpdateMoment& when) {
  std::string json = "{\n  \"bbs\": " + JsonQuoted(board.bbsName) +
                     ",\n  \"title\": " + JsonQuoted(board.doorName + " Top Ten Scores") +
                     ",\n  \"month\": \"" + MonthKey(when) + "\",\n  \"updated\": \"" +
                     MonthKey(when) + "-" + when.date.substr(3, 2) + "T" + when.time +
                     "\",\n  \"top_ten\": [\n";
  for (int place = 1; place <= 10; place++) {
    json += "    {\"place\": " + std::to_string(place) + ", \"name\": " +
            JsonQuoted(names[place]) + ", \"score\": " + std::to_string(scores[place]) + "}" +
            (place < 10 ? ",\n" : "\n");
  }
  return json + "  ]\n}\n";
}

std::string WholePage(const Board& board, const std::string& directory, const std::string& block,
                      const PageFields& fields) {
  // Has to come before the reads below, which need both templates to exist.
  WriteMissingTemplates(directory);
  std::string header = Filled(board, ReadWholeFile(directory + "header.html"), fields);
  if (fields.inHistory) header = WithBaseAbove(header);
  // The block is not passed through Filled, so a caller's name with braces in it stays as it is.
  return header + block + Filled(board, ReadWholeFile(directory + "footer.html"), fields);
}

// For the stem Klinkum the three names are Klinkum.html, Klinkum.inc.html and Klinkum.json.
// Writing and cleanup both take them from here.
std::string WebPageName(const Board& board) { return TrimmedStem(board) + ".html"; }
std::string WebBlockName(const Board& board) { return TrimmedStem(board) + ".inc.html"; }
std::string WebJsonName(const Board& board) { return TrimmedStem(board) + ".json"; }

// The contents arrive as a function so that building them happens inside the try: a template that
// cannot be read is logged just like a failed write.
void ReplaceWebFile(const std::string& name, const std::function<std::string()>& contents) {
  try {
    ReplaceFile(name, contents());
  } catch (...) {
    LogCallNote(name + " not written: error " + std::to_string(CurrentFailure().error));
  }
}

void WriteWebBulletins(const Board& board, const std::string& directory,
                       const std::string& ansiBulletin,
                       const int32_t (&scores)[11], const std::string (&names)[11],
                       const UpdateMoment& when) {
  // Built once for both the page and the include file. This runs outside ReplaceWebFile, so an
  // exception here goes to the caller.
  std::string block = BulletinBlock(ansiBulletin);
  // No bbs is set, so Filled falls back on board.bbsName.
  PageFields fields{.title = board.doorName + " Top Ten Scores", .when = when};
  ReplaceWebFile(directory + WebPageName(board),
                 [&] { return WholePage(board, directory, block, fields); });
  ReplaceWebFile(directory + WebBlockName(board), [&] { return block; });
  ReplaceWebFile(directory + WebJsonName(board),
                 [&] { return TopTenJson(board, scores, names, when); });
}

// Templates are covered too, as WriteMissingTemplates writes them with the same ReplaceFile as the
// web files.
void RemoveWebLeftovers(const Board& board, const std::string& directory) {
  for (const Template& file : kTemplates) RemoveTemporaryCopies(directory + file.name);
  for (const std::string& name : {WebPageName(board), WebBlockName(board), WebJsonName(board)})
    RemoveTemporaryCopies(directory + name);
}

}  // namespace klinkum::game

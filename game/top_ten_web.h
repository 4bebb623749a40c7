// The month's top ten for web sites and scripts.
//
// With the bulletins every update writes, beside the plain bulletin, a whole
// HTML page (stem + ".html"), the block alone for a page the sysop already
// has (stem + ".inc.html") and a JSON file (stem + ".json"). The block shows
// the ANSI bulletin cell for cell: its colours become classes, ansi-fg-N (N
// the colour of the SGR code 30 + N, plus 8 when bright) and ansi-bg-N (SGR
// 40 + N), that a style sheet may paint anew. A page is the sysop's
// header.html, the block and footer.html; those two and the style sheet are
// written only when missing, so the sysop owns them. Everything is UTF-8,
// and every text that comes from a caller or the configuration is escaped,
// so that no name can add markup to a page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "door/call.h"
#include "game/score_file.h"
#include "game/top_ten.h"

namespace klinkum::game {

/// The fields a template fills in: {{title}}, {{bbs}} (the call's BbsName),
/// {{month}} and {{updated}}.
struct PageFields {
  std::string title;         // code page 437, as the door shows it
  UpdateMoment when;         // {{month}} ("December 2026") and {{updated}}
  std::string bbs;           // {{bbs}} where no call names the board (a league run)
  bool inHistory = false;    // the page lives in history/, one level down
};

/// Code page 437 text as UTF-8 with & < > " ' escaped for HTML.
std::string HtmlEscaped(const std::string& text);

/// Code page 437 text as a UTF-8 JSON string, quotes included.
std::string JsonQuoted(const std::string& text);

/// "YYYY-MM" of an update.
std::string MonthKey(const UpdateMoment& when);

/// The ANSI bulletin as an HTML block: a <pre> of its rows, the colours as
/// classes.
std::string BulletinBlock(const std::string& ansiBulletin);

/// The JSON file: the month, the moment of the update and the ten places.
std::string TopTenJson(const Board& board, const int32_t (&scores)[11],
                       const std::string (&names)[11],
                       const UpdateMoment& when);

/// A whole page: the header and footer templates of `directory` (a
/// directory part, "" or ending in a separator) filled in around `block`.
/// Missing templates are written first; one that exists is never replaced.
std::string WholePage(const Board& board, const std::string& directory, const std::string& block,
                      const PageFields& fields);

/// Replaces the web file `name` with what `contents` makes. A failure (a
/// template the door may not read, a refused name) is logged and fails
/// the web file alone: the bulletins, the score file and the game stand.
void ReplaceWebFile(const std::string& name, const std::function<std::string()>& contents);

/// Writes the page, the block and the JSON file into `directory`, from the
/// ANSI bulletin's text and places 1..10.
void WriteWebBulletins(const Board& board, const std::string& directory,
                       const std::string& ansiBulletin,
                       const int32_t (&scores)[11], const std::string (&names)[11],
                       const UpdateMoment& when);

/// Removes what a crashed update left of the web files in `directory`.
/// The caller holds the score files' lock.
void RemoveWebLeftovers(const Board& board, const std::string& directory);

/// The names of the web files of an update, each beside the plain bulletin.
std::string WebPageName(const Board& board);      // "Klinkum.html"
std::string WebBlockName(const Board& board);     // "Klinkum.inc.html"
std::string WebJsonName(const Board& board);      // "Klinkum.json"

}  // namespace klinkum::game

// The sysop's commands beside the game: the check of a door entry and the
// top ten kept by hand. Each runs without a call, in the door directory,
// and ends with an exit code; the top ten's commands work under the score
// files' lock while nodes play.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "door/call.h"
#include "door/entry_check.h"
#include "game/score_file.h"

namespace klinkum::game {

/// "--check", "--top-ten", "--top-ten-remove", "--top-ten-reset" with their
/// arguments: the exit code. Anything else: -1 (none of these).
int RunSysopCommand(const std::vector<std::string>& arguments);

/// The commands as --help lists them.
std::vector<std::pair<std::string, std::string>> SysopOptions();

/// The check of the entry the command line of the door holds, with the
/// game's own files and the league.
CheckReport CheckGameEntry(const Board& board);

/// /CHECK: the check with what the open line tells, shown to whoever called
/// and kept in the log; then the call ends, the drop file as the BBS wrote it.
[[noreturn]] void ShowEntryCheck(Call& call);

}  // namespace klinkum::game

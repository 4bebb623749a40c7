// The month's top ten: the score file and both bulletins.
//
// At the end of every game the caller's monthly score is entered into the
// top ten read from the score file, and the score file, a plain bulletin
// and an ANSI-colour bulletin are written from the result, all under the
// score files' lock. Each file is replaced in one step, the score file
// after both bulletins, so that after a crash the score file holds the last
// whole update; the next update removes the crashed one's temporary files
// and writes the bulletins again from the score file.
#pragma once

#include <cstdint>
#include <string>

/// Enters the caller's monthly score into the top ten and rewrites the
/// score file and both bulletins.
void UpdateTopTen(int32_t score);

/// Enters `score` for Caller.UserName into Game.TopScores/TopNames: a
/// listed caller moves up only with a higher score, a new one enters only
/// above some place; the list stays sorted and lists each caller once.
void EnterTopTenScore(int32_t score);

/// The ANSI bulletin's file name for the plain bulletin's file name
/// ("Klinkum.BLT" gives "KlinkumG.BLT", "TOPTEN" gives "TOPTENG").
std::string AnsiBulletinName(const std::string& plainName);

/// Writes the plain bulletin at `bulletinPath`, the score file and the ANSI
/// bulletin beside the plain one, from places 1..10 of the arrays.
void WriteBulletins(const std::string& scoreFile, const std::string& bulletinPath,
                    const int32_t (&scores)[11], const std::string (&names)[11]);

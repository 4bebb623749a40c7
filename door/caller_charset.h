// The caller's character set for the call.
//
// The command line names it (/CHARSET:CP437, UTF8, ASCII) or asks for it to
// be found out (AUTO). Without one, a call from a BBS is code page 437,
// what BBS terminals expect, and a local game, drawn on the sysop's
// terminal, follows the sysop's locale.
// AUTO asks the caller's terminal where its cursor is before and after a
// character whose UTF-8 form is three bytes: one column moved is UTF-8,
// more is code page 437, no answer within half a second the default. What
// the question showed is erased, keys typed meanwhile are kept, and the
// log says what was chosen and how. Everything else the door keeps (files,
// bulletins, drop files) stays code page 437.
#pragma once

#include <string>

#include "platform/charset.h"

namespace klinkum {

/// Chooses the set by `given`, the /CHARSET: value (empty: none given),
/// asks the terminal for AUTO, and sets it on the line, or in a local game
/// on the local terminal. Logs the choice when `given` is not empty.
void ChooseCallerCharset(const std::string& given);

/// What the caller's terminal told a sysop's check: the set its cursor
/// showed (the line takes it) and its window, asked as the cursor's place
/// after a move to the far corner.
struct TerminalAnswers {
  bool answered = false;  // it reported its cursor
  std::string set;        // the set the line now speaks
  std::string how;        // as the log says it for AUTO
  int rows = 0, cols = 0; // 0: no answer
};
TerminalAnswers AskCallerTerminal();

/// How long AUTO waits for the terminal's answers.
constexpr int kCharsetAnswerMs = 500;

}  // namespace klinkum

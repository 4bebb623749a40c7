#include "door/caller_charset.h"

#include <algorithm>
#include <vector>

#include "dropfiles/caller_global.h"
#include "dropfiles/caller_record.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "screen/output_sink.h"
#include "platform/system.h"
#include "platform/text.h"
#include "screen/door_log.h"

namespace klinkum {

namespace {

// U+2588, the full block: one column where the terminal speaks UTF-8, and
// three glyphs where every byte is a character of its own.
const std::string kTestCharacter = "\xE2\x96\x88";
constexpr int kTestBytes = 3;
const std::string kCursorQuestion = "\x1B[6n";

struct Position {
  int Row = 0;
  int Col = 0;
};

struct Answers {
  std::vector<Position> Reports;
  bool Unbelievable = false;  // a report outside the screen's bounds
  std::string Keys;  // what the caller typed meanwhile, in order
};

constexpr int kLargestPosition = 999;

// A row or a column of the screen: 1 to kLargestPosition.
bool ReadPlace(const std::string& digits, int& place) {
  if (digits.empty() || digits.size() > 3) return false;
  place = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    place = place * 10 + (c - '0');
  }
  return place >= 1;
}

// ESC [ row ; col R, `text` being all of it but the R.
bool ReadReport(const std::string& text, Position& at) {
  if (text.compare(0, 2, "\x1B[") != 0) return false;
  const size_t semicolon = text.find(';', 2);
  if (semicolon == std::string::npos) return false;
  return ReadPlace(text.substr(2, semicolon - 2), at.Row) &&
         ReadPlace(text.substr(semicolon + 1), at.Col);
}

// A report by its form, ended by R: one ReadReport refuses is out of bounds.
bool LooksLikeReport(const std::string& text) {
  return text.size() >= 3 && text.compare(0, 2, "\x1B[") == 0 &&
         text.find(';') != std::string::npos;
}

// Whether `text` may still grow into a report.
bool MayBeReport(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 0 ? c != '\x1B' : i == 1 ? c != '[' : !((c >= '0' && c <= '9') || c == ';'))
      return false;
  }
  return text.size() < 16;
}

Answers CollectAnswers(size_t wanted) {
  Answers got;
  std::string pending;  // the start of what may be a report
  const int64_t deadline = MonotonicMilliseconds() + kCharsetAnswerMs;
  while (got.Reports.size() < wanted && !CarrierLost()) {
    const int16_t byte = ReadChar();
    if (byte == 0) {
      const int64_t left = deadline - MonotonicMilliseconds();
      if (left <= 0) break;
      WaitForLineInput(static_cast<int>(left));
      continue;
    }
    const char c = static_cast<char>(byte);
    Position at;
    if (c == 'R' && ReadReport(pending, at)) {
      got.Reports.push_back(at);
      pending.clear();
      continue;
    }
    if (c == 'R' && LooksLikeReport(pending)) {
      got.Unbelievable = true;
      pending.clear();
      break;
    }
    if (c == '\x1B') {
      got.Keys += pending;
      pending = c;
      continue;
    }
    pending += c;
    if (!MayBeReport(pending)) {
      got.Keys += pending;
      pending.clear();
    }
  }
  got.Keys += pending;
  // Keys that came with the last answer, or after it in the same moment.
  for (int16_t byte = ReadChar(); byte != 0; byte = ReadChar()) got.Keys += static_cast<char>(byte);
  return got;
}

std::string Columns(int n) { return std::to_string(n) + (n == 1 ? " column" : " columns"); }

struct Choice {
  CharacterSet Set;
  std::string How;
};

Choice AskTerminal(CharacterSet fallback) {
  ToLine(kCursorQuestion + kTestCharacter + kCursorQuestion);
  const Answers answers = CollectAnswers(2);
  Choice choice{fallback, ""};
  if (!answers.Unbelievable && answers.Reports.size() == 2 &&
      answers.Reports[0].Row == answers.Reports[1].Row) {
    const Position& before = answers.Reports[0];
    const int moved = answers.Reports[1].Col - before.Col;
    const std::string back =
        "\x1B[" + std::to_string(before.Row) + ";" + std::to_string(before.Col) + "H";
    // Blanks over what the test character drew: at most one glyph a byte.
    ToLine(back + std::string(std::clamp(moved, 0, kTestBytes), ' ') + back);
    const std::string what = "detected: a " + std::to_string(kTestBytes) +
                             "-byte character moved the cursor " + Columns(moved);
    if (moved == 1) {
      choice = {CharacterSet::kUtf8, what};
    } else if (moved > 1) {
      choice = {CharacterSet::kCp437, what};
    } else {
      choice.How = "the default: a " + std::to_string(kTestBytes) +
                   "-byte character moved the cursor " + Columns(moved);
    }
  } else {
    // A terminal that keeps quiet shows the character as the default set would.
    const int shown = fallback == CharacterSet::kUtf8 ? 1 : kTestBytes;
    std::string erase;
    for (int i = 0; i < shown; ++i) erase += "\b \b";
    ToLine(erase);
    choice.How = answers.Unbelievable
                     ? "the default: the terminal reported a cursor outside rows and columns 1 to " +
                           std::to_string(kLargestPosition)
                     : "the default: the terminal did not report its cursor within " +
                           std::to_string(kCharsetAnswerMs) + " ms";
  }
  SetCallerCharset(choice.Set);
  KeepReceived(answers.Keys);
  return choice;
}

CharacterSet DefaultCharset() {
  if (!TheCaller().LocalMode) return CharacterSet::kCp437;
  return LocaleCharacterSet(GetEnv("LC_ALL"), GetEnv("LC_CTYPE"), GetEnv("LANG"));
}

}  // namespace

TerminalAnswers AskCallerTerminal() {
  TerminalAnswers told;
  const Choice choice = AskTerminal(CallerCharset());
  told.answered = choice.How.find("did not report") == std::string::npos;
  told.set = CharacterSetName(choice.Set);
  told.how = choice.How;
  // Saved, moved as far as the terminal lets it, asked, put back.
  ToLine("\x1B" "7" "\x1B[999;999H" + kCursorQuestion + "\x1B" "8");
  const Answers size = CollectAnswers(1);
  if (!size.Reports.empty()) {
    told.rows = size.Reports[0].Row;
    told.cols = size.Reports[0].Col;
  }
  KeepReceived(size.Keys);
  return told;
}

void ChooseCallerCharset(const std::string& given) {
  const CharacterSet fallback = DefaultCharset();
  Choice choice{fallback, ""};
  if (given.empty()) {
  } else if (const auto named = CharacterSetNamed(given)) {
    choice = {*named, "from /CHARSET:" + given};
  } else if (UpperAscii(given) != "AUTO") {
    choice.How = "the default: /CHARSET:" + given + " names none of CP437, UTF8, ASCII, AUTO";
  } else if (TheCaller().LocalMode) {
    choice.How = "the default of a local game: the sysop's locale";
  } else {
    choice = AskTerminal(fallback);
  }
  SetCallerCharset(choice.Set);
  // A local game's caller is the sysop at the local terminal.
  if (TheCaller().LocalMode) SetLocalCharacterSet(choice.Set);
  if (!given.empty())
    LogCallNote(std::string("character set ") + CharacterSetName(choice.Set) + ", " + choice.How);
}

}  // namespace klinkum

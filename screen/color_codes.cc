#include "screen/color_codes.h"

namespace klinkum {

namespace {

constexpr char kEsc = '\x1b';
constexpr char kVisible = 'v';
constexpr char kSequence = 's';

// The bright colour of each marker; a "*" prefix takes 8 off.
int16_t MarkerColor(char c) {
  switch (c) {
    case '@': return 11;
    case '^': return 12;
    case '|': return 13;
    case '{': return 14;
    case '}': return 15;
    case '~': return 9;
    case '`': return 10;
    default: return -1;
  }
}

bool IsMarker(char c) { return MarkerColor(c) >= 0; }

// The coloured form under construction, with a parallel mask that tells the
// text's own characters from the sequences put in, so that the plain form is
// never out of step with what the coloured form shows.
struct Marked {
  std::string Text;
  std::string Mask;

  void AddSequence(const std::string& s) {
    Text += s;
    Mask.append(s.size(), kSequence);
  }
  void AddVisible(const std::string& s) {
    Text += s;
    Mask.append(s.size(), kVisible);
  }
  void Add(const Marked& m, size_t from, size_t count = std::string::npos) {
    Text += m.Text.substr(from, count);
    Mask += m.Mask.substr(from, count);
  }
};

std::string Reset() { return std::string(1, kEsc) + "[0m"; }

}  // namespace

AnsiParts AnsiColorParts(int16_t fg, int16_t bg) {
  // PC colour order (blue first) against ANSI order (red first).
  static const char* const kFg[16] = {"0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;",
                                      "0;33;", "0;37;", "1;30;", "1;34;", "1;32;", "1;36;",
                                      "1;31;", "1;35;", "1;33;", "1;37;"};
  static const char* const kBg[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  return {.fg = std::string(1, kEsc) + "[" + kFg[(fg >= 0 && fg <= 15) ? fg : 15],
          .bg = kBg[(bg >= 0 && bg <= 7) ? bg : 0]};
}

std::string AnsiColorSequence(int16_t fg, int16_t bg, bool blink) {
  const AnsiParts parts = AnsiColorParts(fg, bg);
  std::string sequence = parts.fg + parts.bg;
  if (!blink) return sequence;
  // The digit after the bracket selects reset or bold; 5 there blinks.
  std::string blinking = sequence;
  blinking[2] = '5';
  return fg > 7 ? sequence + blinking : blinking;
}

TextForms ExpandColorCodes(const std::string& text, const ColorCodeOptions& options) {
  const std::string base = AnsiColorSequence(options.fg, options.bg, options.blink);
  Marked form;
  form.AddSequence(base);
  form.AddVisible(text);

  if (options.codes) {
    size_t scan = 0;
    for (;;) {
      size_t open = std::string::npos, close = std::string::npos;
      for (size_t i = scan; i < form.Text.size(); ++i) {
        if (!IsMarker(form.Text[i])) continue;
        close = form.Text.find(form.Text[i], i + 1);
        if (close != std::string::npos) {
          open = i;
          break;
        }
      }
      if (open == std::string::npos) break;

      int16_t colour = MarkerColor(form.Text[open]);
      bool blinking = false;
      size_t prefix = 0;
      auto before = [&](size_t back) { return form.Text.substr(open - back, back); };
      if (open >= 2 && (before(2) == "%*" || before(2) == "*%")) {
        prefix = 2;
        colour -= 8;
        blinking = true;
      } else if (open >= 1 && before(1) == "*") {
        prefix = 1;
        colour -= 8;
      } else if (open >= 1 && before(1) == "%") {
        prefix = 1;
        blinking = true;
      }

      Marked next;
      next.Add(form, 0, open - prefix);
      next.AddSequence(Reset() + AnsiColorSequence(colour, options.bg, blinking));
      next.Add(form, open + 1, close - open - 1);
      next.AddSequence(Reset() + base);
      next.Add(form, close + 1);
      // What was put in holds no markers: go on right after the head.
      scan = open - prefix;
      form = std::move(next);
    }
  }

  TextForms forms;
  forms.Coloured = form.Text;
  for (size_t i = 0; i < form.Text.size(); ++i) {
    if (form.Mask[i] == kVisible) forms.Plain += form.Text[i];
  }
  return forms;
}

std::string WithoutAnsiSequences(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= '@' && text[i] <= '~')) ++i;
      continue;
    }
    plain += text[i];
  }
  return plain;
}

}  // namespace klinkum

/*
 * Encodes and decodes form field values: FormEncode folds each line break to one blank, then hands
 * the bytes to the shared percent encoder. FormDecode reverses that and also reads "+" as a blank.
 */
#include "FormEncoding.h"

#include "PercentEncoding.h"

std::string FormEncode(std::string_view value) {
  // A line break ("\r\n", "\n" or "\r") becomes one blank first.
  std::string folded;
  folded.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == '\r' || c == '\n') {
      // "\r\n" is consumed as a pair, so "a\r\nb" gives "a b" with one blank, not two.
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
      c = ' ';
    }
    folded.push_back(c);
  }
  return platform::PercentEncode(folded);
}

std::string FormDecode(std::string_view value) {
  std::string plain;
  plain.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '+') {
      plain.push_back(' ');
      continue;
    }
    if (c == '%' && i + 2 < value.size() && platform::HexDigitValue(value[i + 1]) >= 0 &&
        platform::HexDigitValue(value[i + 2]) >= 0) {
      plain.push_back(static_cast<char>(platform::HexDigitValue(value[i + 1]) * 16 +
                                        platform::HexDigitValue(value[i + 2])));
      i += 2;
      continue;
    }
    plain.push_back(c);
  }
  return plain;
}

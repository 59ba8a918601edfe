/*
 * Table checks of WebText's helpers: the charset read from a Content-Type, server bytes decoded to
 * UTF-8, HTML reduced to body text the way a browser renders it, ReplyPageText choosing between
 * plain and HTML handling, and AddTimeParameter appending tm to a query.
 */
#include <gtest/gtest.h>

#include "TimeParameter.h"
#include "WebText.h"

namespace {

// The charset is lower-cased and unquoted, later parameters are ignored, and a missing charset
// gives an empty string.
TEST(WebTextTest, DeclaredCharsetIsReadFromTheContentType) {
  const std::pair<const char*, const char*> cases[] = {
      {"text/plain; charset=EUC-KR", "euc-kr"},
      {"text/html;charset=\"cp949\"", "cp949"},
      {"text/html; charset=utf-8; format=flowed", "utf-8"},
      {"text/plain", ""},
      {"", ""},
  };
  for (const auto& [type, charset] : cases) {
    SCOPED_TRACE(type);
    EXPECT_EQ(DeclaredCharset(type), charset);
  }
}

TEST(WebTextTest, KoreanBytesThatDoNotConvertBecomeReplacementCharacters) {
  // "가" in EUC-KR, a lone lead byte, then "A"; and a lead byte cut off at the end.
  EXPECT_EQ(DecodeServerText("\xB0\xA1\xFF"
                             "A\xB0",
                             "euc-kr"),
            "가\xEF\xBF\xBD"
            "A\xEF\xBF\xBD");
  // For iso-8859-1 the same two bytes come back unchanged.
  EXPECT_EQ(DecodeServerText("\xB0\xA1", "iso-8859-1"), "\xB0\xA1");
}

// Whitespace outside pre is collapsed, p and br become line breaks, script and style are dropped,
// and &nbsp; becomes U+00A0 as the UTF-8 bytes C2 A0.
TEST(WebTextTest, HtmlBodyTextRendersLikeABrowser) {
  const std::pair<const char*, const char*> cases[] = {
      {"<html><body>OK</body></html>", "OK"},
      {"<p>a</p><p>b</p>", "a\nb"},
      {"<body>  x \n\t y  </body>", "x y"},
      {"<b>bold</b> and <i>italic</i>", "bold and italic"},
      {"<pre>a  b\nc</pre>", "a  b\nc"},
      {"line<br/>next<br>", "line\nnext"},
      {"<script>alert(1)</script>shown<style>p{}</style>", "shown"},
      {"&lt;&gt;&amp;&quot;&#65;&#x42;&nbsp;", "<>&\"AB\xC2\xA0"},
      {"unclosed <b>tag", "unclosed tag"},
      {"", ""},
  };
  for (const auto& [html, text] : cases) {
    SCOPED_TRACE(html);
    EXPECT_EQ(HtmlBodyText(html), text);
  }
}

TEST(WebTextTest, PlainRepliesPassAsTheyAre) {
  EXPECT_EQ(ReplyPageText("OK <b>not html</b>", "text/plain"), "OK <b>not html</b>");
  // An empty content type is handled as HTML.
  EXPECT_EQ(ReplyPageText("<html><body><p>OK</p></body></html>", ""), "OK");
}

TEST(WebTextTest, TheTimeParameterJoinsTheQuery) {
  EXPECT_EQ(AddTimeParameter("http://h/a.asp", 1234), "http://h/a.asp?tm=1234");
  EXPECT_EQ(AddTimeParameter("http://h/a.asp?x=1", 1234), "http://h/a.asp?x=1&tm=1234");
  // Without a given time it is the up-time in milliseconds.
  const std::string live = AddTimeParameter("http://h/a.asp");
  ASSERT_EQ(live.rfind("http://h/a.asp?tm=", 0), 0u);
  EXPECT_GT(std::stoll(live.substr(18)), 0);
}

}  // namespace

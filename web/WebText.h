#pragma once

#include <string>
#include <string_view>

// Turning a server's answer into the text the program works with.

// The charset a Content-Type value declares ("text/html; charset=EUC-KR" gives "euc-kr"),
// lower-cased, without quotes; "" when none is declared.
std::string DeclaredCharset(std::string_view contentType);

// True for the Korean charsets the broadcaster's servers declare: EUC-KR and CP949 (with
// their usual aliases).
bool IsKoreanCharset(std::string_view charset);

// Text in memory is UTF-8: an answer declared EUC-KR or CP949 is converted (CP949 covers
// EUC-KR); bytes that do not convert become U+FFFD. Anything else passes as it is.
std::string DecodeServerText(std::string_view bytes, std::string_view charset);

// An HTML page's body as the browser renders it to text (what innerText gives): tags
// removed, entities decoded, script and style dropped, white space collapsed, line breaks
// for <br> and block elements, tabs between table cells. Expects UTF-8.
std::string HtmlBodyText(std::string_view html);

// The text of a reply page: decoded per its declared charset (or the charset an HTML page
// names in its head), then rendered when it is HTML, else returned as it is.
std::string ReplyPageText(std::string_view body, std::string_view contentType);

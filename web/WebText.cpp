/*
 * Turns a server's reply bytes into UTF-8 text. The charset comes from the Content-Type or, for
 * HTML without one there, from a charset= in the page's first 2048 bytes. Korean charsets are
 * converted through iconv as CP949, and every other charset passes untouched. HTML is then parsed
 * leniently with libxml2, and TextRenderer walks the body's nodes, collapsing white space and
 * adding line breaks and tabs much as innerText does. ReplyPageText joins these steps in that
 * order.
 */
#include "WebText.h"

#include <iconv.h>
#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace {

char ToLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ToLower);
  return out;
}

struct IconvDeleter {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// The charset named by a page's own <meta> in its first bytes, for HTML served without one.
std::string MetaCharset(std::string_view html) {
  // Example: <meta charset="EUC-KR"> lower-cases to charset="euc-kr">. DeclaredCharset skips the
  // opening quote and stops at the closing one, giving "euc-kr". Only the first charset= counts.
  const std::string head = Lower(html.substr(0, 2048));
  const size_t pos = head.find("charset=");
  if (pos == std::string::npos) return {};
  return DeclaredCharset(std::string_view(head).substr(pos));
}

// Sniffed only when no Content-Type came. It looks for the three markers in the first 512 bytes,
// lower-cased.
bool LooksLikeHtml(std::string_view body) {
  const std::string head = Lower(body.substr(0, 512));
  return head.find("<html") != std::string::npos || head.find("<body") != std::string::npos ||
         head.find("<!doctype html") != std::string::npos;
}

// Builds innerText-like text from a parsed page.
class TextRenderer {
 public:
  void Render(const xmlNode* node) {
    for (; node != nullptr; node = node->next) {
      if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
        AddText(reinterpret_cast<const char*>(node->content));
      } else if (node->type == XML_ELEMENT_NODE) {
        RenderElement(node);
      }
    }
  }

  std::string Take() {
    // Trailing blanks and breaks are not part of the rendered text.
    while (!m_out.empty() && (m_out.back() == '\n' || m_out.back() == ' ')) m_out.pop_back();
    return std::move(m_out);
  }

 private:
  static bool Is(const xmlNode* node, std::initializer_list<const char*> names) {
    const auto* name = reinterpret_cast<const char*>(node->name);
    for (const char* candidate : names)
      if (std::string_view(name) == candidate) return true;
    return false;
  }

  void RenderElement(const xmlNode* node) {
    // A skipped element drops its whole subtree, text included.
    if (Is(node, {"script", "style", "head", "title", "noscript", "template"})) return;
    // A <br> always adds a newline, even right after another break, so two <br> give a blank line.
    // Blocks never stack breaks.
    if (Is(node, {"br"})) {
      TrimBlank();
      m_out += '\n';
      return;
    }
    const bool block =
        Is(node, {"p",          "div",     "table",   "tr",     "li",     "ul",  "ol",
                  "h1",         "h2",      "h3",      "h4",     "h5",     "h6",  "pre",
                  "blockquote", "hr",      "form",    "center", "dl",     "dt",  "dd",
                  "address",    "section", "article", "header", "footer", "nav", "body"});
    // Blocks break before and after their content, but BreakLine adds a newline only when the text
    // does not already end in one.
    if (block) BreakLine();
    // Example: <tr><td>a</td><td>b</td></tr> gives "a", a tab, "b", a newline. The first cell
    // starts the output and gets no tab; the second follows "a" and gets one.
    if (Is(node, {"td", "th"}) && !m_out.empty() && m_out.back() != '\n') {
      TrimBlank();
      m_out += '\t';
    }
    const bool pre = Is(node, {"pre", "textarea"});
    // A counter rather than a flag, so nested pre or textarea elements keep text verbatim until
    // the outermost one closes.
    m_pre += pre ? 1 : 0;
    Render(node->children);
    m_pre -= pre ? 1 : 0;
    if (block) BreakLine();
  }

  void AddText(const char* text) {
    if (text == nullptr) return;
    // Works byte by byte. Bytes of multi-byte UTF-8 characters are never white space here, so they
    // pass through whole.
    for (const char* p = text; *p; ++p) {
      const char c = *p;
      if (m_pre > 0) {
        m_out += c;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
        // Collapse runs; no blank at a line start or after a cell break.
        if (!m_out.empty() && m_out.back() != ' ' && m_out.back() != '\n' && m_out.back() != '\t')
          m_out += ' ';
      } else {
        m_out += c;
      }
    }
  }

  void TrimBlank() {
    while (!m_out.empty() && m_out.back() == ' ') m_out.pop_back();
  }

  void BreakLine() {
    TrimBlank();
    if (!m_out.empty() && m_out.back() != '\n') m_out += '\n';
  }

  std::string m_out;
  int m_pre = 0;
};

// Depth-first in document order: returns the first element with exactly this name, searching a
// node's children before its later siblings.
const xmlNode* FindElement(const xmlNode* node, std::string_view name) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name))
      return node;
    if (const xmlNode* found = FindElement(node->children, name)) return found;
  }
  return nullptr;
}

}  // namespace

std::string DeclaredCharset(std::string_view contentType) {
  const std::string lower = Lower(contentType);
  size_t pos = lower.find("charset=");
  if (pos == std::string::npos) return {};
  // Skips the 8 characters of "charset=". Example: text/html; charset="UTF-8" gives utf-8, the
  // value ending at the closing quote. '>' and '/' also end it, for values read from a meta tag.
  pos += 8;
  while (pos < lower.size() && (lower[pos] == '"' || lower[pos] == '\'' || lower[pos] == ' '))
    ++pos;
  size_t end = pos;
  while (end < lower.size() && lower[end] != ';' && lower[end] != '"' && lower[end] != '\'' &&
         lower[end] != ' ' && lower[end] != '>' && lower[end] != '/')
    ++end;
  return lower.substr(pos, end - pos);
}

bool IsKoreanCharset(std::string_view charset) {
  static constexpr std::array kNames = {"euc-kr", "euckr",          "cp949",       "ms949",
                                        "uhc",    "ks_c_5601-1987", "windows-949", "x-windows-949"};
  const std::string lower = Lower(charset);
  // Exact match after lower-casing, so "euc_kr" or " euc-kr" is not Korean.
  return std::find(kNames.begin(), kNames.end(), lower) != kNames.end();
}

std::string DecodeServerText(std::string_view bytes, std::string_view charset) {
  if (!IsKoreanCharset(charset) || bytes.empty()) return std::string(bytes);
  std::unique_ptr<void, IconvDeleter> cd(iconv_open("UTF-8", "CP949"));
  // iconv_open reports failure as (iconv_t)-1. The pointer is released so the deleter never closes
  // it, and the bytes pass unconverted.
  if (cd.get() == reinterpret_cast<void*>(-1)) {
    cd.release();
    return std::string(bytes);
  }
  std::string out;
  std::array<char, 4096> buffer;
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  while (inLeft > 0) {
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t rc = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &dst, &dstLeft);
    // Output is kept after every call, whatever the result, since iconv may have converted part of
    // the input before stopping.
    out.append(buffer.data(), buffer.size() - dstLeft);
    if (rc != static_cast<size_t>(-1)) continue;
    // E2BIG only means the 4096-byte buffer filled; the loop starts a fresh buffer where iconv
    // stopped.
    if (errno == E2BIG) continue;
    // An invalid or cut-off sequence: mark it and go on with the next byte.
    out += "\xEF\xBF\xBD";
    // One mark per skipped byte; after a bad lead byte, the byte that follows is tried again on
    // its own.
    ++in;
    --inLeft;
  }
  return out;
}

std::string HtmlBodyText(std::string_view html) {
  if (html.empty()) return {};
  // Parsed as UTF-8 because Korean pages were already converted. Recovery keeps broken markup
  // usable, and HTML_PARSE_NONET forbids network fetches.
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      htmlReadMemory(
          html.data(), static_cast<int>(html.size()), nullptr, "UTF-8",
          HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
      &xmlFreeDoc);
  if (!doc) return {};
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  const xmlNode* body = FindElement(root, "body");
  TextRenderer renderer;
  // Without a body element the whole tree is rendered; head and title are still dropped by
  // RenderElement.
  if (body != nullptr)
    renderer.Render(body->children);
  else
    renderer.Render(root);
  return renderer.Take();
}

std::string ReplyPageText(std::string_view body, std::string_view contentType) {
  const std::string type = Lower(contentType);
  // Example: an empty Content-Type with a body starting <!DOCTYPE html> counts as HTML, so a
  // charset in its meta tag decides the decoding.
  const bool html = type.starts_with("text/html") || type.starts_with("application/xhtml") ||
                    (type.empty() && LooksLikeHtml(body));
  std::string charset = DeclaredCharset(contentType);
  if (charset.empty() && html) charset = MetaCharset(body);
  std::string text = DecodeServerText(body, charset);
  return html ? HtmlBodyText(text) : text;
}

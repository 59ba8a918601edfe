/*
 * Turns a credential string into Base64 text and back. ScrambleText masks the bytes with the MD5
 * hex digest of the fixed program key, then with the digest of the computer key, and encodes the
 * result. UnscrambleText checks the Base64 strictly, decodes it and removes the two masks in
 * reverse order.
 */
#include "LoginScramble.h"

#include <glib.h>

#include <memory>

namespace {

constexpr char kProgramKey[] = "RZK_wQnT";

std::string Md5Hex(std::string_view text) {
  // The GLib digest is heap text released with g_free. Without one, 32 zeros keep the key length
  // at 32, so the modulo in MaskPass never divides by zero.
  std::unique_ptr<gchar, decltype(&g_free)> digest(
      g_compute_checksum_for_data(G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(text.data()),
                                  text.size()),
      g_free);
  return digest ? std::string(digest.get()) : std::string(32, '0');
}

// GLib's decoder skips what is not Base64, so strict checking is ours: whole groups of four
// from the standard alphabet, "=" only as the last one or two characters.
bool IsBase64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  for (size_t i = 0; i + padding < text.size(); ++i) {
    const char c = text[i];
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    if (!ok) return false;
  }
  return true;
}

void MaskPass(std::string& bytes, const std::string& key) {
  for (size_t j = 0; j < bytes.size(); ++j) {
    const char k = key[j % key.size()];
    if (bytes[j] != k) bytes[j] = static_cast<char>(bytes[j] ^ k);
  }
}

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view computerKey) {
  std::string bytes(text);
  MaskPass(bytes, Md5Hex(kProgramKey));
  MaskPass(bytes, Md5Hex(computerKey));
  std::unique_ptr<gchar, decltype(&g_free)> encoded(
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), g_free);
  return encoded ? std::string(encoded.get()) : std::string();
}

std::string UnscrambleText(std::string_view scrambled, std::string_view computerKey) {
  if (!IsBase64(scrambled)) return {};
  // Copied because g_base64_decode reads a NUL-terminated string, which a string_view does not
  // promise.
  std::string text(scrambled);
  gsize length = 0;
  std::unique_ptr<guchar, decltype(&g_free)> decoded(g_base64_decode(text.c_str(), &length),
                                                     g_free);
  if (!decoded) return {};
  std::string bytes(reinterpret_cast<const char*>(decoded.get()), length);
  MaskPass(bytes, Md5Hex(computerKey));
  MaskPass(bytes, Md5Hex(kProgramKey));
  return bytes;
}

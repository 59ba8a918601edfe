/*
 * Turns a file path or a built-in resource number into a shared, immutable picture plus an error
 * text. The lower-cased last four characters of a path pick a decoder, or fall back to detection
 * by content. The file is read whole into memory, after a size check, and handed to the decoder.
 * The result is wrapped in a shared pointer only on success, while the decoder's error text is
 * kept either way.
 */
#include "PictureLoader.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "PictureDecoders.h"

namespace skin {
namespace {

using Decoder = bool (*)(ByteSpan, Picture&, std::string&);

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::streamoff size = in.tellg();
  // tellg gives the size because the stream was opened at its end (ios::ate), and a negative value
  // means it failed; the size limit is checked before anything is allocated.
  if (size < 0 || uint64_t(size) > kMaxPictureFileBytes) {
    error = "file too large: " + path;
    return false;
  }
  bytes.resize(size_t(size));
  // Back to the start, since opening at the end left the read position there.
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    error = "cannot read " + path;
    return false;
  }
  return true;
}

LoadedPicture Decode(ByteSpan bytes, Decoder decoder) {
  LoadedPicture result;
  Picture picture;
  // The decoder writes its reason straight into result.error; on failure the picture stays null.
  if (decoder(bytes, picture, result.error))
    result.picture = std::make_shared<const Picture>(std::move(picture));
  return result;
}

LoadedPicture DecodeFile(const std::string& path, Decoder decoder) {
  std::vector<uint8_t> bytes;
  LoadedPicture result;
  if (!ReadFileBytes(path, bytes, result.error)) return result;
  return Decode(bytes, decoder);
}

std::string LastFourLower(const std::string& path) {
  // Paths shorter than four characters are compared whole, so "gif" never equals ".gif".
  std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return tail;
}

}  // namespace

PictureFormat DetectPictureFormat(ByteSpan d) {
  // True only when the data is at least as long as the signature and begins with it, so short
  // input matches nothing rather than being read past its end.
  auto starts = [&](std::initializer_list<uint8_t> magic) {
    return d.size() >= magic.size() && std::equal(magic.begin(), magic.end(), d.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return PictureFormat::Png;
  if (starts({0xFF, 0xD8, 0xFF})) return PictureFormat::Jpeg;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return PictureFormat::Tiff;
  if (starts({'G', 'I', 'F', '8'})) return PictureFormat::Gif;
  if (starts({'B', 'M'})) return PictureFormat::Bmp;
  // Icon directories: a reserved zero word, then type 1 or 2 as a little-endian word.
  if (starts({0, 0, 1, 0}) || starts({0, 0, 2, 0})) return PictureFormat::Ico;
  return PictureFormat::Unknown;
}

bool DecodeDetected(ByteSpan data, Picture& out, std::string& error) {
  switch (DetectPictureFormat(data)) {
    case PictureFormat::Png:
      return DecodePng(data, out, error);
    case PictureFormat::Jpeg:
      return DecodeJpeg(data, out, error);
    case PictureFormat::Tiff:
      return DecodeTiff(data, out, error);
    case PictureFormat::Gif:
      return DecodeGif(data, out, error);
    case PictureFormat::Bmp:
      return DecodeBmp(data, out, error);
    case PictureFormat::Ico:
      return DecodeIco(data, out, error);
    case PictureFormat::Unknown:
      break;
  }
  // Clears out, so an unrecognised file leaves it empty, as a failing decoder does.
  out = Picture();
  error = "unknown picture format";
  return false;
}

LoadedPicture LoadPictureFile(const std::string& path) {
  if (path.empty()) return {nullptr, "no file name"};
  const std::string tail = LastFourLower(path);
  // "jpeg" has no dot because it already fills four characters, so a name such as photo.jpeg
  // matches.
  if (tail == ".jpg" || tail == "jpeg") return DecodeFile(path, DecodeJpeg);
  if (tail == ".gif") return DecodeFile(path, DecodeGif);
  if (tail == ".bmp") return DecodeFile(path, DecodeBmp);
  if (tail == ".ico") return DecodeFile(path, DecodeIco);
  // PNG and TIFF have no extension branch, so they, and every other name, go through content
  // detection.
  return DecodeFile(path, DecodeDetected);
}

LoadedPicture LoadIconFile(const std::string& path) {
  if (path.empty()) return {nullptr, "no file name"};
  return DecodeFile(path, DecodeIco);
}

std::string BuiltinPicturePath(uint16_t number, ResourceKind kind) {
  return std::string(kind == ResourceKind::Icon ? ":/builtin/icon/" : ":/builtin/") +
         std::to_string(number) + ".png";
}

LoadedPicture LoadBuiltinPicture(uint16_t number, ResourceKind kind) {
  const std::string path = BuiltinPicturePath(number, kind);
  QFile file(QString::fromStdString(path));
  // Built-ins come from Qt resources and are always decoded as PNG, whatever their bytes.
  if (!file.open(QIODevice::ReadOnly)) return {nullptr, "no built-in picture " + path};
  const QByteArray bytes = file.readAll();
  return Decode(ByteSpan(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
                DecodePng);
}

}  // namespace skin

/*
 * Encodes a picture as PNG entirely in memory and only then touches the disk. WritePng hands the
 * vector filled by EncodePng to WriteFileAtomically. During encoding, libpng calls back into
 * AppendBytes for output and KeepMessage for errors, both reaching the caller's objects through
 * the pointers registered with the png struct. EncodePng allocates every buffer before it enters
 * Encode and destroys the libpng structs afterwards, whether Encode finished or was cut short by a
 * jump.
 */
#include "platform/pixels/png_file.h"

#include <unistd.h>

#include <cerrno>
#include <csetjmp>

#include <png.h>

#include "platform/files/command_files.h"

namespace glacitype {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng does not allow an error handler to return: the jump lands at the setjmp in Encode, which
// then returns false.
void KeepMessage(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: nothing with a destructor lives in this
// frame, the caller owns every buffer. Rows are 3 bytes a pixel, R G B.
bool Encode(png_structp png, png_infop info, const PixelSurface& picture, unsigned char* row,
            png_text* texts, int textCount) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int w = picture.Width(), h = picture.Height();
  png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  if (textCount > 0) png_set_text(png, info, texts, textCount);
  png_write_info(png, info);
  const std::uint32_t* pixels = picture.Data();
  for (int y = 0; y < h; ++y) {
    // The picture's colours are 0x00BBGGRR.
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * w + x];
      // Red sits in the low byte and each cast keeps eight bits, so 0x00112233 becomes 33 22 11 in
      // the row.
      row[3 * x] = static_cast<unsigned char>(c);
      row[3 * x + 1] = static_cast<unsigned char>(c >> 8);
      row[3 * x + 2] = static_cast<unsigned char>(c >> 16);
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<unsigned char> EncodePng(const PixelSurface& picture, const std::vector<PngText>& texts,
                                     std::string& error) {
  std::vector<unsigned char> out;
  std::vector<unsigned char> row(3 * static_cast<std::size_t>(picture.Width()));
  std::vector<png_text> chunks(texts.size());
  // The chunks only borrow the strings' memory, so texts must stay unchanged until Encode has
  // returned.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<char*>(texts[i].key.c_str());
    chunks[i].text = const_cast<char*>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  // Set beforehand for the case where a struct cannot be created; a later libpng error overwrites
  // it, and success clears it.
  error = "cannot start libpng";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepMessage, IgnoreWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    ok = Encode(png, info, picture, row.data(), chunks.data(), static_cast<int>(chunks.size()));
  }
  png_destroy_write_struct(&png, &info);
  if (!ok) return {};
  error.clear();
  return out;
}

std::string WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
  files::OutputFile out;
  std::string error;
  if (!out.Open(path, std::string(), error)) return error;
  const int fd = out.Descriptor();
  const int writeError = fd < 0 ? errno : files::WriteAll(fd, bytes.data(), bytes.size());
  if (fd >= 0) ::close(fd);
  // Returning here skips Commit, so an incomplete file is not put in place.
  if (writeError != 0) return files::SystemError(path, writeError);
  if (!out.Commit(error)) return error;
  return {};
}

std::string WritePng(const PixelSurface& picture, const std::string& path,
                     const std::vector<PngText>& texts) {
  std::string error;
  const std::vector<unsigned char> bytes = EncodePng(picture, texts, error);
  // A successful encode is never empty, since even the smallest PNG has a signature and header.
  if (bytes.empty()) return path + ": " + error;
  return WriteFileAtomically(path, bytes);
}

}  // namespace glacitype

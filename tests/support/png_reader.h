// Reads a PNG file back with libpng, every chunk's CRC checked (a bad one
// fails the read), for tests that look at the pixels and text chunks we
// wrote.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <png.h>

namespace glacitype::testing {

// When ok is false the other members may be partly filled, as a read that fails midway keeps the
// rows it had. A keyword that occurs twice in the file keeps its last text.
struct PngPicture {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00BBGGRR
  std::map<std::string, std::string> texts;
  // Pixels lie row by row from the top. The position is not checked, so x and y must be inside the
  // picture.
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

namespace detail {

// libpng requires that an error handler does not return; this one jumps back to the setjmp in
// ReadInto.
inline void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void Quiet(png_structp, png_const_charp) {}

// Nothing with a destructor lives in this frame: libpng leaves by longjmp.
inline bool ReadInto(png_structp png, png_infop info, png_infop end, std::FILE* f, PngPicture* out,
                     std::vector<unsigned char>* row) {
  // This must come before the first call that can fail. The picture and the row buffer belong to
  // ReadPng, so they outlive the jump and are destroyed normally.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, f);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_read_info(png, info);
  // Other formats are refused, since the loop below counts on three bytes a pixel and a single
  // pass over the rows.
  if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
    return false;
  out->width = static_cast<int>(png_get_image_width(png, info));
  out->height = static_cast<int>(png_get_image_height(png, info));
  row->resize(3 * static_cast<std::size_t>(out->width));
  for (int y = 0; y < out->height; ++y) {
    png_read_row(png, row->data(), nullptr);
    for (int x = 0; x < out->width; ++x) {
      const unsigned char* p = row->data() + 3 * x;
      // The bytes 0x10, 0x20, 0x30 for red, green, blue become 0x00302010.
      out->pixels.push_back(p[0] | (p[1] << 8) | (static_cast<std::uint32_t>(p[2]) << 16));
    }
  }
  // Chunks after the image data go to the second info struct, so texts are collected from both.
  png_read_end(png, end);
  for (png_infop i : {info, end}) {
    png_textp text = nullptr;
    const int n = png_get_text(png, i, &text, nullptr);
    for (int k = 0; k < n; ++k) out->texts[text[k].key] = std::string(text[k].text, text[k].text_length);
  }
  return true;
}

}  // namespace detail

inline PngPicture ReadPng(const std::string& path) {
  PngPicture out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  std::vector<unsigned char> row;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::Fail, detail::Quiet);
  png_infop info = png_create_info_struct(png);
  png_infop end = png_create_info_struct(png);
  // ReadInto returns here after a libpng error as well, so the structs and the file are released
  // either way.
  out.ok = detail::ReadInto(png, info, end, f, &out, &row);
  png_destroy_read_struct(&png, &info, &end);
  std::fclose(f);
  return out;
}

}  // namespace glacitype::testing

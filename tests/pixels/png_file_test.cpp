/*
 * Writes small pictures with WritePng and reads them back with the test reader, comparing size,
 * pixels and text chunks. It also covers a damaged chunk, an existing target file and a directory
 * that does not exist. WritePng returns an empty string on success and the error text otherwise.
 */
#include "platform/pixels/png_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/png_reader.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

// Every channel of every pixel differs, so a swapped byte order or a
// shifted row shows.
PixelSurface Pattern(int w, int h) {
  PixelSurface p(w, h);
  // At 37 by 11 no channel wraps: pixel (36, 10) gets 252, 130 and 46 from the lowest byte up.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.SetPixel(x, y, static_cast<std::uint32_t>((x * 7) & 0xFF) | ((y * 13) & 0xFF) << 8 |
                           ((x + y) & 0xFF) << 16);
  return p;
}

TEST(PngFile, PixelsAndTextChunksReadBack) {
  ScratchDir dir;
  const PixelSurface picture = Pattern(37, 11);
  const std::string path = dir.Path("p.png");
  const std::vector<PngText> texts = {{"Title", "Glacitype grab"}, {"Author", "Q0ABC"},
                                      {"Comment", "985-1009 Hz, 2 Chars/min"}};
  ASSERT_EQ(WritePng(picture, path, texts), "");
  const testing::PngPicture png = testing::ReadPng(path);
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 37);
  ASSERT_EQ(png.height, 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) ASSERT_EQ(png.At(x, y), picture.Pixel(x, y)) << x << "," << y;
  // Equal counts rule out extra chunks; at() below throws if a key is missing.
  ASSERT_EQ(png.texts.size(), texts.size());
  for (const PngText& t : texts) EXPECT_EQ(png.texts.at(t.key), t.text);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST(PngFile, ADamagedTextChunkFailsItsCrc) {
  ScratchDir dir;
  const std::string path = dir.Path("p.png");
  ASSERT_EQ(WritePng(Pattern(4, 4), path, {{"Author", "Q0ABC"}}), "");
  std::vector<char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  // The literal's closing zero is left out of the search. Overwriting one letter keeps the chunk's
  // length, so the structure still parses and only the checksum gives the change away.
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin("Q0ABC"), std::end("Q0ABC") - 1);
  ASSERT_NE(at, bytes.end());
  *at = 'X';
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // ReadPng opens it.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  EXPECT_FALSE(testing::ReadPng(path).ok);
}

TEST(PngFile, ReplacesAnOldFileAndLeavesNothingWhenItCannotWrite) {
  ScratchDir dir;
  const std::string path = dir.Path("p.png");
  std::ofstream(path) << "old";
  ASSERT_EQ(WritePng(Pattern(3, 2), path), "");
  EXPECT_TRUE(testing::ReadPng(path).ok);

  // The directory is never created, so the write must fail, and the error has to name the path.
  const std::string bad = dir.Path("missing/p.png");
  const std::string error = WritePng(Pattern(3, 2), bad);
  EXPECT_NE(error.find(bad), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(bad + ".part"));
}

}  // namespace
}  // namespace glacitype

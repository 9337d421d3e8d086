/*
 * Checks the JSON file that accompanies a recording: its facts survive a write and a read, its
 * path follows from the recording's path, and unusable content gives an empty optional.
 * WriteStoreInfo reports success as an empty string.
 */
#include "recording/store_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock/date_time.h"
#include "support/scratch_dir.h"

namespace glacitype {
namespace {

TEST(StoreInfo, WrittenFactsReadBack) {
  ScratchDir dir;
  const std::string path = dir.Path("store.json");
  StoreInfo info;
  // The last field counts 100 ns units, so 2'340'000 is 234 ms. Whole milliseconds let the start
  // compare equal after the text form.
  info.start = ToTimeStamp({2026, 12, 22, 7, 0, 1, 2'340'000});
  info.callsign = "Q0ABC/P";
  info.dialHz = 14'070'900;
  ASSERT_EQ(WriteStoreInfo(path, info), "");
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("\"start_utc\": \"2026-12-22T07:00:01.234Z\""), std::string::npos) << text;
  const auto back = ReadStoreInfo(path);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->start, info.start);
  EXPECT_EQ(back->callsign, "Q0ABC/P");
  // Multiplying before dividing matters: a period cut to 3'715'192 units would be about 0.54 ms
  // short after 7293 records.
  EXPECT_EQ(back->dialHz, 14'070'900);
  // The last record of a full recording, 7293 periods of 371.5 ms later.
  EXPECT_EQ(RecordTime(*back, 7293) - info.start, 7293LL * 4096 * 10'000'000 / 11025);   // 2709.49 s

  info.dialHz.reset();
  ASSERT_EQ(WriteStoreInfo(path, info), "");
  EXPECT_FALSE(ReadStoreInfo(path)->dialHz.has_value());
}

TEST(StoreInfo, BesideTheRecordingUnderItsOwnName) {
  EXPECT_EQ(StoreInfoPath("store.dat"), "store.json");
  // The dot in the folder name must not be taken for the start of the extension.
  EXPECT_EQ(StoreInfoPath("/srv/rec.d/night.dat"), "/srv/rec.d/night.json");
  EXPECT_EQ(StoreInfoPath("/srv/rec.d/night"), "/srv/rec.d/night.json");
}

TEST(StoreInfo, AFileThatIsNotOursGivesNoTimes) {
  ScratchDir dir;
  const std::string path = dir.Path("store.json");
  EXPECT_FALSE(ReadStoreInfo(path).has_value());   // missing
  for (const char* text : {"", "not json", "[1, 2]", R"({"callsign": "Q0ABC"})",
                           R"({"start_utc": 12})", R"({"start_utc": "2026-13-01T00:00:00Z"})",
                           R"({"start_utc": "2026-12-22 07:00:00"})",
                           R"({"start_utc": "2026-12-22T07:00:00Z", "block_period_ms": -1})",
                           R"({"start_utc": "2026-12-22T07:00:00Z", "block_period_ms": "fast"})"}) {
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // read.
    std::ofstream(path) << text;
    EXPECT_FALSE(ReadStoreInfo(path).has_value()) << text;
  }
}

}  // namespace
}  // namespace glacitype

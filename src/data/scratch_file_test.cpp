#include "data/scratch_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/data_test_support.h"

namespace varnock {
namespace {

using testing::read_file;
using testing::ReadDataTest;
using testing::write_file;

TEST_F(ReadDataTest, NineTimesMakeNineRecordsInBothFilesIdentical) {
  // Console: 20 x 29 binary64 = 4640 bytes; compact: 20 x 29 x 6 = 3480 bytes.
  EXPECT_EQ(RECORD_SIZE, REAL::FILE_BYTES == 8 ? 4640 : 3480);
  std::string data;
  for (int t = 1; t <= 9; ++t)
    data += std::to_string(t) + "\n" + std::to_string(-t) + "\n";  // one value per row
  set_quiet_run(2, 1, 9);
  write_data(data);
  read_data();
  const std::string temp1 = scratch1();
  EXPECT_EQ(temp1.size(), 9u * (REAL::FILE_BYTES == 8 ? 4640 : 3480));
  EXPECT_EQ(scratch2(), temp1);
  for (int t = 1; t <= 9; ++t) {
    EXPECT_EQ(testing::element(temp1, t - 1, 1, 1), t);
    EXPECT_EQ(testing::element(temp1, t - 1, 2, 1), -t);
  }
}

TEST_F(ReadDataTest, RecordImageKeepsTheMarginAndUnusedCellsAtZero) {
  set_quiet_run(2, 3, 1);
  write_data("1 2 3\n4 5 6\n");
  read_data();
  const std::string temp1 = scratch1();
  ASSERT_EQ(temp1.size(), static_cast<std::size_t>(RECORD_SIZE));
  for (int i = 1; i <= RMAX; ++i) {
    for (int j = COL_FIRST; j <= COL_LAST; ++j) {
      const bool data = i <= 2 && j >= 1 && j <= 3;
      EXPECT_EQ(testing::element(temp1, 0, i, j), data ? 3 * (i - 1) + j : 0) << i << "," << j;
    }
  }
}

TEST_F(ReadDataTest, ScratchFileFailuresStopWithTheirError) {
  // A directory where "Temp1" should be created: the system's "is a directory".
  set_quiet_run(1, 1, 1);
  write_data("1\n");
  std::filesystem::create_directory(dir.file("Temp1"));
  EXPECT_EXIT(read_data(), ::testing::ExitedWithCode(EISDIR), "");
  std::filesystem::remove(dir.file("Temp1"));

  // A record that is not in the file reads as error 100.
  read_data();
  p.TEMP_FILE1.seek(1);
  EXPECT_EXIT(p.TEMP_FILE1.read(p.LATTICE1.LAT1), ::testing::ExitedWithCode(100), "");
}

}  // namespace
}  // namespace varnock

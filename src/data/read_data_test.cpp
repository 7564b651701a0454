#include "data/read_data.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_test_support.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

using testing::element;
using testing::read_file;
using testing::ReadDataTest;
using testing::split_lines;
using testing::write_file;

// Two 2 x 2 times: 1 2 / 3 4 and 5 6 / 7 8.
constexpr const char* TWO_TIMES = "1 2\n3 4\n5 6\n7 8\n";

// The first table for TWO_TIMES without transformation.
//   time 1: mean 10/4 = 2.5, S2 = 1+4+9+16 = 30, variance 30/4 - 6.25 = 1.25,
//           ratio 1.25/2.5 = 0.50
//   time 2: mean 26/4 = 6.5, S2 = 25+36+49+64 = 174, variance 43.5 - 42.25 =
//           1.25, ratio 1.25/6.5 = 0.1923
//   grand: mean 36/8 = 4.5, variance 204/8 - 20.25 = 5.25
constexpr const char* FIRST_TABLE =
    "ASPATIAL STATISTICS WITHOUT DIFFERENCING\n"
    "\n"
    "Transformation used: None\n"
    "\n"
    "----------------- sample --------------------\n"
    " Time    Mean    Variance    Ratio      SS\n"
    "---------------------------------------------\n"
    "  1    2.5000      1.25      0.50       30.00\n"
    "  2    6.5000      1.25      0.19      174.00\n"
    "\n"
    "\n"
    "          Grand Mean =     4.5000\n"
    "          Grand var  =     5.2500\n"
    "\n\n\n\n";

TEST_F(ReadDataTest, FirstRunWritesTheTableWithoutDifferencingAndPauses) {
  set_run(2, 2, 2, 0);
  write_data(TWO_TIMES);
  console.add_input("\n");
  read_data();
  EXPECT_EQ(results(), FIRST_TABLE);
  EXPECT_EQ(console.output(), std::string(FIRST_TABLE) + " Press <Enter> to continue.\n<CLEAR>");
  EXPECT_EQ(p.TIME, 2);
}

TEST_F(ReadDataTest, TheTableLineOfTheFourValuesOneToFourIs45Characters) {
  set_run(2, 2, 1, 0);
  write_data("1 2\n3 4\n");
  console.add_input("\n");
  read_data();
  const auto lines = split_lines(results());
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[7], "  1    2.5000      1.25      0.50       30.00");
  EXPECT_EQ(lines[7].size(), 45u);
}

TEST_F(ReadDataTest, LaterRunWithoutTransformationWritesNothingButComputesTheMeans) {
  set_quiet_run(2, 2, 2);
  write_data(TWO_TIMES);
  read_data();
  EXPECT_EQ(results(), "");
  EXPECT_EQ(console.output(), "");  // no table, no pause
  EXPECT_EQ(static_cast<long double>(p.MEAN[1]), 2.5L);
  EXPECT_EQ(static_cast<long double>(p.MEAN[2]), 6.5L);
  EXPECT_EQ(static_cast<long double>(p.VARIANCE[2]), 1.25L);
  EXPECT_EQ(static_cast<long double>(p.GRAND_MEAN), 4.5L);  // 36 / 8, divided all the same
  // The lattices are stored all the same: the last time stays in both buffers.
  EXPECT_EQ(static_cast<long double>(p.LATTICE1.LAT1(2, 2)), 8.0L);
  EXPECT_EQ(static_cast<long double>(p.LATTICE2.LAT2(1, 1)), 5.0L);
}

TEST_F(ReadDataTest, LaterRunWithTransformationWritesTheTableAgain) {
  // Squares: time 1 gives 1 4 9 16: mean 7.5, S2 = 1+16+81+256 = 354,
  // variance 88.5 - 56.25 = 32.25, ratio 4.3, grand over one time the same.
  set_run(2, 2, 1, 5);
  p.FIRST_TIME = false;
  write_data("1 2\n3 4\n");
  console.add_input("\n");
  read_data();
  const auto lines = split_lines(results());
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(lines[2], "Transformation used: square");
  EXPECT_EQ(lines[7], "  1    7.5000     32.25      4.30      354.00");
  EXPECT_EQ(lines[11], "          Grand var  =    32.2500");
  const std::string temp1 = scratch1();
  EXPECT_EQ(element(temp1, 0, 2, 2), 16.0L);  // stored transformed
}

TEST_F(ReadDataTest, AsymptoteFollowsTheNameForTheThreeRelativeForms) {
  // fixed 4.0 writes 80.6 rounded to a whole number without a point.
  const struct {
    int code;
    const char* line;
  } cases[] = {
      {1, "Transformation used: logistic        (Asymptote =   81)"},
      {2, "Transformation used: monomolecular        (Asymptote =   81)"},
      {3, "Transformation used: arcsine of square root        (Asymptote =   81)"},
      {4, "Transformation used: natural log"},
      {6, "Transformation used: square root"},
  };
  for (const auto& c : cases) {
    const std::size_t before = split_lines(results()).size();
    set_run(1, 1, 1, c.code);
    p.ASYMPTOTE = 80.6L;
    write_data("40\n");
    console.add_input("\n");
    read_data();
    const auto lines = split_lines(results());
    ASSERT_GE(lines.size(), before + 3) << c.code;
    EXPECT_EQ(lines[before + 2], c.line);
  }
}

TEST_F(ReadDataTest, ZeroMeanPrintsARatioOfZero) {
  // -1 and 1: mean 0, variance 2/2 - 0 = 1, SS 2.
  set_run(1, 2, 1, 0);
  write_data("-1 1\n");
  console.add_input("\n");
  read_data();
  EXPECT_EQ(split_lines(results())[7], "  1    0.0000      1.00      0.00        2.00");
}

TEST_F(ReadDataTest, HeadingsAndClosingBlocksGoWhollyToTheResultsFileThenToTheScreen) {
  // With the results file on the console too, the order of the pieces shows.
  // Temporal differencing of 1 2 / 3 4 -> 5 6 / 7 8 gives 4 4 / 4 4: mean 4,
  // variance 64/4 - 16 = 0, SS 64.
  p.FILOUT.bind_console(&console);
  p.FILOUT.rewrite();
  set_run(2, 2, 2, 0, true, false);
  write_data(TWO_TIMES);
  console.add_input("\n\n");
  read_data();
  const std::string heading1 =
      "ASPATIAL STATISTICS WITHOUT DIFFERENCING\n\nTransformation used: None\n\n"
      "----------------- sample --------------------\n"
      " Time    Mean    Variance    Ratio      SS\n"
      "---------------------------------------------\n";
  const std::string line1 = "  1    2.5000      1.25      0.50       30.00\n";
  const std::string line2 = "  2    6.5000      1.25      0.19      174.00\n";
  const std::string closing1 =
      "          Grand Mean =     4.5000\n          Grand var  =     5.2500\n\n\n\n\n";
  const std::string heading2 =
      "ASPATIAL STATISTICS WITH DIFFERENCING\n\nTransformation used: None\n"
      "First temp diff operator used: TRUE\n"
      "First space diff operator used: FALSE\n\n"
      "------------------ sample ------------------\n"
      " time   Mean    Variance    Ratio      SS\n"
      "--------------------------------------------\n";
  const std::string diff_line = "  2    4.0000      0.00      0.00       64.00\n";
  const std::string closing2 =
      "\n\n          Grand mean =     4.0000\n          Grand var  =     0.0000\n\n\n\n\n";
  const std::string pause = " Press <Enter> to continue.\n<CLEAR>";
  EXPECT_EQ(console.output(), heading1 + heading1 + line1 + line1 + line2 + line2 + "\n\n\n\n" +
                                  closing1 + closing1 + pause + heading2 + heading2 + diff_line +
                                  diff_line + closing2 + closing2 + pause);
}

TEST_F(ReadDataTest, InvalidTransformationCodeStopsBeforeAnyFileIsTouched) {
  // No data.txt exists: opening it would be error 2, so the stop comes first.
  for (int code : {7, -1}) {
    set_run(2, 2, 1, code);
    p.OUT.bind_file("screen.txt");
    p.OUT.rewrite();
    EXPECT_EXIT(read_data(), ::testing::ExitedWithCode(0), "") << code;
    EXPECT_EQ(read_file("screen.txt"),
              "Value for transformation code is not a valid option.\n\n\n");
    EXPECT_EQ(results(), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("Temp1")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Temp2")));
  }
}

TEST_F(ReadDataTest, ValueOutsideTheDomainStopsTheRunAfterTheHeading) {
  // Square root of -4 on the second value: invalid operation, 207.
  set_run(1, 2, 1, 6);
  write_data("4 -4\n");
  EXPECT_EXIT(
      {
        install_fault_traps();
        read_data();
      },
      ::testing::ExitedWithCode(207), "");
  EXPECT_EQ(split_lines(results()).size(), 7u);  // the heading written before stays
}

TEST_F(ReadDataTest, SecondRunRereadsTheFileAndRecreatesTheScratchFiles) {
  set_quiet_run(2, 2, 2);
  write_data(TWO_TIMES);
  read_data();
  ASSERT_EQ(scratch1().size(), 2u * RECORD_SIZE);
  // One time in the next run: the files shrink to one record of the first block.
  set_quiet_run(2, 2, 1);
  read_data();
  const std::string temp1 = scratch1();
  ASSERT_EQ(temp1.size(), 1u * RECORD_SIZE);
  EXPECT_EQ(element(temp1, 0, 1, 1), 1.0L);
  EXPECT_EQ(scratch2(), temp1);
}

}  // namespace
}  // namespace varnock

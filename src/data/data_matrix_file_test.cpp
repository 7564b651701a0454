/*
 * Runs the reading pass on small lattices, then either compares the scratch file with the expected
 * values or expects the process to end with a given error code. A case sets the run's dimensions,
 * supplies the input, calls read_data and takes the records back from scratch1(), record 0 for the
 * first time and record 1 for the second. The cases of one loop share a fixture, so each sets up
 * its dimensions and data anew.
 */
#include "data/data_matrix_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/data_test_support.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

using testing::read_file;
using testing::ReadDataTest;
using testing::record_values;
using testing::write_file;

using Values = std::vector<long double>;

// Two times of 2 rows and 3 columns holding 1..12 in reading order.
const Values TIME1 = {1, 2, 3, 4, 5, 6};
const Values TIME2 = {7, 8, 9, 10, 11, 12};

struct Layout {
  const char* what;
  std::string text;
};

TEST_F(ReadDataTest, EveryLayoutOfTheSameValuesReadsAlike) {
  // Two rules make these layouts equal: a row may run over several lines, and once its last value
  // is read the rest of that line is dropped. In "1\n2 3 99\n4 5\n6" the first row ends at 3, so
  // 99 goes and the second row starts at 4. The x after 12 is dropped the same way and never has
  // to be a number.
  const Layout layouts[] = {
      {"one line per row", "1 2 3\n4 5 6\n7 8 9\n10 11 12\n"},
      {"one value per line", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n"},
      {"extra values after each row", "1 2 3 99\n4 5 6 98 97\n7 8 9 -1\n10 11 12 x\n"},
      {"row spread over lines", "1\n2 3 99\n4 5\n6\n7 8\n9\n10\n11\n12 13\n"},
      {"blank lines and trailing text", "\n\n1 2 3\n\n4 5 6\n\n\n7 8 9\n10 11 12\n\n\nnot data\n"},
      {"tabs and other control characters", "\t1\t2 \x01 3\n4\f5 6\n7 8 9\n10 11 12\n"},
      {"CR line ends", "1 2 3 99\r4 5 6\r\r7 8 9 98\r10 11 12\r"},
      {"CRLF line ends", "1 2 3 99\r\n4 5 6\r\n\r\n7 8 9\r\n10 11 12"},
      {"number forms", "1.0 +2 3e0\n0.4E1 50e-1 6.000\n7 8 9\n1.0E+1 11. 12\n"},
      {"Ctrl-Z after the last value", "1 2 3\n4 5 6\n7 8 9\n10 11 12\n\x1a 13 14\n"},
      {"last value at the very end", "1 2 3\n4 5 6\n7 8 9\n10 11 12"},
  };
  for (const Layout& l : layouts) {
    set_quiet_run(2, 3, 2);
    write_data(l.text);
    read_data();
    const std::string temp1 = scratch1();
    EXPECT_EQ(record_values(temp1, 0, 2, 3), TIME1) << l.what;
    EXPECT_EQ(record_values(temp1, 1, 2, 3), TIME2) << l.what;
  }
}

TEST_F(ReadDataTest, FileWrittenFor20ColumnsReadWith5UsesTheFirstFiveOfEachLine) {
  // Two rows of 20 values: row r column c holds 100 r + c.
  std::string text;
  // The first row takes 101 to 105 and skips 106 to 120. Without the skip the second row would
  // start at 106 instead of 201.
  for (int r = 1; r <= 2; ++r) {
    for (int c = 1; c <= 20; ++c)
      text += std::to_string(100 * r + c) + (c < 20 ? " " : "\n");
  }
  set_quiet_run(2, 5, 1);
  write_data(text);
  read_data();
  EXPECT_EQ(record_values(scratch1(), 0, 2, 5),
            (Values{101, 102, 103, 104, 105, 201, 202, 203, 204, 205}));
}

TEST_F(ReadDataTest, EmptyFileNameReadsTheValuesFromTheKeyboard) {
  set_quiet_run(2, 3, 2);
  p.IN_FILE.bind("", &p.keyboard);
  // The surplus 99 and the blank line are treated as in a file, because keyboard characters pass
  // through the same reading and skipping code.
  console.add_input("1 2 3 99\n4\n5 6\n\n7 8 9\n10 11 12\n");
  read_data();
  const std::string temp1 = scratch1();
  EXPECT_EQ(record_values(temp1, 0, 2, 3), TIME1);
  EXPECT_EQ(record_values(temp1, 1, 2, 3), TIME2);
  // The next run reads on from the keyboard, not from where this one began.
  console.add_input("21 22 23\n24 25 26\n27 28 29\n30 31 32\n");
  read_data();
  EXPECT_EQ(record_values(scratch1(), 0, 2, 3), (Values{21, 22, 23, 24, 25, 26}));
}

struct BadFile {
  const char* what;
  const char* text;  // nullptr: no file
  int error;
};

TEST_F(ReadDataTest, BadDataMatrixFilesStopWithTheirRuntimeError) {
  // Twelve values are needed, so a file that stops at 11, or at 6 before a Ctrl-Z, fails on the
  // next value asked for. "4,5" fails as one piece: the comma is above character 32 and does not
  // end the number.
  const BadFile cases[] = {
      {"no file", nullptr, 2},
      {"last value missing", "1 2 3\n4 5 6\n7 8 9\n10 11\n", 106},
      {"only blanks and line ends after the last value", "1 2 3\n4 5 6\n7 8 9\n10 11 \n\n \t\n",
       106},
      {"only CR line ends after the last value", "1 2 3\r4 5 6\r7 8 9\r10 11\r\r", 106},
      {"Ctrl-Z before a needed value",
       "1 2 3\n4 5 6\n\x1a"
       "7 8 9\n10 11 12\n",
       106},
      {"empty file", "", 106},
      {"decimal comma", "1 2 3\n4,5 6 7\n7 8 9\n10 11 12\n", 106},
      {"a word", "1 2 3\n4 five 6\n7 8 9\n10 11 12\n", 106},
      {"a lone sign", "1 2 3\n4 - 6\n7 8 9\n10 11 12\n", 106},
  };
  for (const BadFile& c : cases) {
    set_quiet_run(2, 3, 2);
    // Removing the file first ensures that a null text means no file at all, not one left by
    // another case.
    std::filesystem::remove(dir.file("data.txt"));
    if (c.text != nullptr) write_data(c.text);
    // The statement runs in a child process, so the error ends only that child and the loop goes
    // on. The exit code is the run-time error number, and the empty pattern accepts any message.
    EXPECT_EXIT(read_data(), ::testing::ExitedWithCode(c.error), "") << c.what;
  }
}

}  // namespace
}  // namespace varnock

namespace varnock {
namespace {

TEST_F(ReadDataTest, NumberTooLargeForRealStopsWithAnOverflow) {
  // 1e40 is beyond the compact REAL (1.7e38), 1e400 beyond binary64 (1.8e308),
  // 1e5000 beyond even the extended format of the arithmetic.
  const char* too_large = REAL::FILE_BYTES == 8 ? "1e400" : "1e40";
  // The negative text checks that an overflow is caught whatever the sign.
  for (const char* text : {too_large, "1e5000", "-1e5000"}) {
    set_quiet_run(1, 1, 1);
    write_data(std::string(text) + "\n");
    EXPECT_EXIT(
        {
          install_fault_traps();
          read_data();
        },
        ::testing::ExitedWithCode(205), "")
        << text;
  }
}

}  // namespace
}  // namespace varnock

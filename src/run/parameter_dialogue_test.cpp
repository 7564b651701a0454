#include "run/parameter_dialogue.h"

#include <gtest/gtest.h>

#include "helpers/scripted_console.h"
#include "run/program.h"

namespace varnock {
namespace {

using testing::ProgramTest;
using testing::split_lines;

using DialogueTest = ProgramTest;

TEST_F(DialogueTest, ListingOfTheDefaults) {
  DISPLAYPARAM(p);
  std::vector<std::string> lines = split_lines(console.output());
  ASSERT_EQ(lines.size(), 24u);
  EXPECT_EQ(lines[0], "<CLEAR>          <<<< SPATIO-TEMPORAL AUTOCORRELATION ANALYSIS >>>>");
  EXPECT_EQ(lines[1], "                      by the varnock developers");
  EXPECT_EQ(lines[2], "                        The varnock project");
  EXPECT_EQ(lines[3], "                              2026");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "1) Number of Rows - maximum is 20 - (15);");
  EXPECT_EQ(lines[7], "2) Number of Columns - maximum is 20 - (5);");
  EXPECT_EQ(lines[8], "3) Number of Times - maximum is 20 - (9);");
  EXPECT_EQ(lines[9], "4) Description of Problem: ");
  EXPECT_EQ(lines[10], " ");
  EXPECT_EQ(lines[12], "6=down rows (1);");
  EXPECT_EQ(lines[14],
            "7) Temporal lag order - maximum is 5, specify 0 for purely spatial analysis");
  EXPECT_EQ(lines[21], "11) Flag for barrier effects, 1=T, 0=F (0);");
  EXPECT_EQ(lines[22], "12) Flag for temporal differencing, 1=T, 0=F (0);");
  EXPECT_EQ(lines[23], "13) Flag for spatial differencing, 1=T, 0=F (0);");
  if constexpr (edition::SPACE_LAG_LIMIT == 10) {
    EXPECT_EQ(lines[4], "Parameters Description (current values between parenthesis):");
    EXPECT_EQ(lines[13], "6) Spatial lag order - maximum is 10 - (3);");
    EXPECT_EQ(lines[15], " at each time - (0):");
    EXPECT_EQ(lines[16], "8) Asymptotic limit of data for use with transformations (80.00);");
    EXPECT_EQ(lines[20], "3=arcsine square root; 4=natural log; 5=square; 6=square root (1):");
  } else {
    EXPECT_EQ(lines[4], "Parameters Description (between parenthesis):");
    EXPECT_EQ(lines[13], "6) Spatial lag order - maximum is 7 - (3);");
    EXPECT_EQ(lines[15], " at each time - (3):");
    EXPECT_EQ(lines[16], "8) Asymptotic limit of data for use with transformations (0.00);");
    EXPECT_EQ(lines[20], "3=arcsine square root; 4=natural log; 5=square; 6=square root (0):");
  }
}

TEST_F(DialogueTest, YesNoTakesOneKeyAndEchoesIt) {
  struct Case {
    const char* input;
    bool yes;
    const char* echo;
  };
  const Case cases[] = {{"y\n", true, "y\n"},
                        {"Y\n", true, "Y\n"},
                        {"n\n", false, "n\n"},
                        {"\n", false, "\n"},
                        {"x\n", false, "x\n"}};
  for (const Case& c : cases) {
    console.clear_output();
    console.add_input(c.input);
    EXPECT_EQ(YES_NO(p), c.yes) << c.input;
    EXPECT_EQ(console.output(), c.echo) << c.input;
  }
}

TEST_F(DialogueTest, ChoicesOutsideTheMenuAreIgnoredSilently) {
  console.add_input("0\n14\n-3\n1\n12\nn\n");
  CHANGEPARAM(p);
  EXPECT_EQ(p.ROWS, 12);
  const std::string& out = console.output();
  // The question is asked once; the wrong choices produce no output.
  std::size_t at = out.find("What do you want to change (1-13)?\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(out.substr(at),
            "What do you want to change (1-13)?\n\n"
            "Number of Rows (maximum is 20): \nOthers (Y/N)? \nn\n");
}

TEST_F(DialogueTest, EveryItemIsStoredAsTyped) {
  console.add_input(
      "1\n30\ny\n2\n7 extra\ny\n3\n4\ny\n5\n9\ny\n6\n12\ny\n7\n-2\ny\n8\n1E2\ny\n"
      "9\n4\ny\n10\n6\ny\n11\n2\ny\n12\n1\ny\n13\n0\nn\n");
  CHANGEPARAM(p);
  EXPECT_EQ(p.ROWS, 30);
  EXPECT_EQ(p.COLUMNS, 7);
  EXPECT_EQ(p.MAX_TIME, 4);
  EXPECT_EQ(p.CHPROX, 9);
  EXPECT_EQ(p.MAX_SPACE_LAG, 12);
  EXPECT_EQ(p.MAX_TEMP_LAG, -2);
  EXPECT_EQ(static_cast<long double>(p.ASYMPTOTE), 100.0L);
  EXPECT_EQ(p.WT_CHOICE, 4);
  EXPECT_EQ(p.TRANSFORM_CODE, 6);
  EXPECT_EQ(p.B_FLAG, 2);
  EXPECT_EQ(p.T_FLAG, 1);
  EXPECT_EQ(p.S_FLAG, 0);
  if constexpr (!edition::MENU_DRAWN_ONCE) {
    // The last menu drawn shows the values typed before it.
    const std::string& out = console.output();
    std::size_t last = out.rfind("You can change :");
    std::string menu = out.substr(last);
    EXPECT_NE(menu.find("  1) Rows nb (30)\n"), std::string::npos);
    EXPECT_NE(menu.find("  6) Spatial lag order (12)\n"), std::string::npos);
    EXPECT_NE(menu.find("  8) Asymptotic limit (100.00)\n"), std::string::npos);
    EXPECT_NE(menu.find(" 11) Flag for barrier effect (2)\n"), std::string::npos);
  }
}

TEST_F(DialogueTest, DescriptionIsCutAt80Characters) {
  console.add_input("4\n" + std::string(100, 'd') + "\nn\n");
  CHANGEPARAM(p);
  EXPECT_EQ(p.PROBLEM.str(), std::string(80, 'd'));
  console.add_input("4\n\nn\n");
  CHANGEPARAM(p);
  EXPECT_EQ(p.PROBLEM.str(), "");
}

TEST_F(DialogueTest, MenuFormOfTheEdition) {
  console.add_input("6\n2\ny\n6\n1\nn\n");
  CHANGEPARAM(p);
  const std::string& out = console.output();
  auto count = [&out](const std::string& what) {
    int n = 0;
    for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("What do you want to change (1-13)?\n"), 2);
  if constexpr (edition::MENU_DRAWN_ONCE) {
    EXPECT_EQ(count("You can change :"), 1);
    EXPECT_EQ(count("<CLEAR>"), 1);
    EXPECT_NE(out.find("  1) Rows nb                  2) Columns nb                3) Times nb\n"),
              std::string::npos);
    EXPECT_NE(out.find(" 10) Transformation selector 11) Flag for barrier effect  12) Flag for "
                       "temporal differencing;\n"),
              std::string::npos);
    EXPECT_EQ(count("Spatial lag order (maximum is 7): "), 2);
  } else {
    EXPECT_EQ(count("You can change :"), 2);
    EXPECT_EQ(count("<CLEAR>"), 2);
    EXPECT_NE(out.find("  6) Spatial lag order (2)\n"), std::string::npos);
    EXPECT_EQ(count("Spatial lag order (maximum is 10): "), 2);
  }
  EXPECT_EQ(p.MAX_SPACE_LAG, 1);
}

TEST_F(DialogueTest, NegativeFlagByEdition) {
  console.add_input("11\n-1\nn\n");
  if constexpr (edition::SIGNED_FLAGS) {
    CHANGEPARAM(p);
    DISPLAYPARAM(p);
    EXPECT_NE(console.output().find("11) Flag for barrier effects, 1=T, 0=F (255);\n"),
              std::string::npos);
  } else {
    EXPECT_EXIT(CHANGEPARAM(p), ::testing::ExitedWithCode(106), "");
  }
}

TEST_F(DialogueTest, NotANumberIsInvalidNumericFormat) {
  console.add_input("8\n1,5\n");
  EXPECT_EXIT(CHANGEPARAM(p), ::testing::ExitedWithCode(106), "");
}

}  // namespace
}  // namespace varnock

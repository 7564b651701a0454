#include "base/keyboard.h"

#include <gtest/gtest.h>

#include "helpers/scripted_console.h"
#include "base/number_syntax.h"

namespace varnock {
namespace {

using testing::ScriptedConsole;

TEST(NumberSyntax, RealTokens) {
  struct Case {
    const char* token;
    bool valid;
    long double value;
  };
  const Case cases[] = {
      {"100", true, 100.0L},  {"100.0", true, 100.0L}, {"1E2", true, 100.0L},
      {"1e+2", true, 100.0L}, {"-2.5", true, -2.5L},   {"+.5", true, 0.5L},
      {"5.", true, 5.0L},     {"2.5e-1", true, 0.25L}, {"", false, 0},
      {"-", false, 0},        {"1,5", false, 0},       {"E2", false, 0},
      {"1e", false, 0},       {"abc", false, 0},       {"1.2.3", false, 0},
      {"inf", false, 0},      {"nan", false, 0},       {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    long double v = 0;
    EXPECT_EQ(parse_real(c.token, v), c.valid) << c.token;
    if (c.valid) {
      EXPECT_EQ(v, c.value) << c.token;
    }
  }
}

TEST(NumberSyntax, WholeTokens) {
  long v = 0;
  EXPECT_TRUE(parse_whole("+12", v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(parse_whole("-3", v));
  EXPECT_EQ(v, -3);
  EXPECT_FALSE(parse_whole("1.0", v));
  EXPECT_FALSE(parse_whole("+", v));
  EXPECT_FALSE(parse_whole("1e2", v));
}

TEST(Keyboard, TokensAcrossLinesAndTheRestOfALineDiscarded) {
  ScriptedConsole console("\n   \n 1\t2 3\n4 5\n");
  Keyboard k(console);
  EXPECT_EQ(k.read_whole(), 1);  // empty lines are skipped while a number is awaited
  EXPECT_EQ(k.read_whole(), 2);
  k.discard_line();  // drops "3"
  EXPECT_EQ(k.read_real(), 4.0L);
  EXPECT_EQ(k.read_text_line(), " 5");  // the rest of the current line
}

TEST(Keyboard, WholeNumbersOutside16BitsAreInvalid) {
  for (const char* input : {"32768\n", "-32769\n", "12x\n", "1.5\n"}) {
    ScriptedConsole console(input);
    Keyboard k(console);
    EXPECT_EXIT(k.read_whole(), ::testing::ExitedWithCode(106), "") << input;
  }
  ScriptedConsole console("-32768 32767\n");
  Keyboard k(console);
  EXPECT_EQ(k.read_whole(), -32768);
  EXPECT_EQ(k.read_whole(), 32767);
}

TEST(Keyboard, FlagsFollowTheEdition) {
  ScriptedConsole console("2 255 -1\n");
  Keyboard k(console);
  EXPECT_EQ(k.read_flag(), 2);
  EXPECT_EQ(k.read_flag(), 255);
  if constexpr (edition::SIGNED_FLAGS) {
    EXPECT_EQ(k.read_flag(), 255);  // the low 8 bits of -1
  } else {
    EXPECT_EXIT(k.read_flag(), ::testing::ExitedWithCode(106), "");
  }
  ScriptedConsole big("256\n");
  Keyboard k2(big);
  if constexpr (edition::SIGNED_FLAGS) {
    EXPECT_EQ(k2.read_flag(), 0);  // 256 keeps its low 8 bits
  } else {
    EXPECT_EXIT(k2.read_flag(), ::testing::ExitedWithCode(106), "");
  }
}

TEST(Keyboard, EndOfInputStopsWithAMessage) {
  ScriptedConsole console("\n\n");
  Keyboard k(console);
  EXPECT_EXIT(k.read_whole(), ::testing::ExitedWithCode(1), "input ended");
  ScriptedConsole none("");
  Keyboard k2(none);
  EXPECT_EXIT(k2.read_key(), ::testing::ExitedWithCode(1), "input ended");
  EXPECT_EXIT(k2.wait_enter(), ::testing::ExitedWithCode(1), "input ended");
  EXPECT_EXIT(k2.read_text_line(), ::testing::ExitedWithCode(1), "input ended");
}

TEST(Keyboard, NumbersBeyondEveryRangeAreAnOverflow) {
  ScriptedConsole console("1e99999\n");
  Keyboard k(console);
  EXPECT_EXIT(k.read_real(), ::testing::ExitedWithCode(205), "");
}

TEST(Keyboard, CharactersForTheDataMatrixFile) {
  ScriptedConsole console("1 2\n3\n");
  Keyboard k(console);
  EXPECT_EQ(k.read_whole(), 1);
  std::string rest;
  for (int c; (c = k.next_char()) != -1;)
    rest += static_cast<char>(c);
  EXPECT_EQ(rest, " 2\n3\n");
}

}  // namespace
}  // namespace varnock

// The console edition at a terminal, driven through a pseudo-terminal with real
// key presses: keys without Enter, the clear-screen sequence, and the terminal's
// modes put back on every way out.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "helpers/pty_session.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

class ConsoleTerminal : public ::testing::Test {
 protected:
  ConsoleTerminal() { write_data_matrix(dir.path() + "/data.txt", 15, 5, 9); }

  static void expect_modes_restored(const PtySession& session) {
    EXPECT_TRUE(same_modes(session.modes_before(), session.modes_now()))
        << "before: " << describe_modes(session.modes_before())
        << "\nafter:  " << describe_modes(session.modes_now());
  }

  TempDir dir;
};

TEST_F(ConsoleTerminal, YesNoKeyNeedsNoEnterAndAWholeRunRestoresTheModes) {
  PtySession session(dir.path());
  ASSERT_TRUE(session.wait_for_output("Name of data matrix file? ")) << session.output();
  EXPECT_NE(session.output().find("\x1b[2J"), std::string::npos) << "the screen is cleared";
  ASSERT_TRUE(answer_start_up(session)) << session.screen().text();

  // Waiting for the key: neither line editing nor echo.
  const termios waiting = session.modes_now();
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u) << describe_modes(waiting);
  session.send("N");  // the key alone, no Enter
  ASSERT_TRUE(session.wait_for_screen("<Enter> to view results.")) << session.screen().text();
  // Lines are read with the terminal's own line editing again.
  expect_modes_restored(session);

  std::string stuck;
  ASSERT_TRUE(answer_pauses_until_another_run(session, stuck)) << stuck;
  session.send("N\r");
  EXPECT_EQ(session.wait_exit(), 0);
  expect_modes_restored(session);
  EXPECT_NE(read_file(dir.path() + "/results.txt").find("SPATIO-TEMPORAL AUTOCORRELATION"),
            std::string::npos);
}

TEST_F(ConsoleTerminal, FatalMessageEndsWithStatusZeroAndTheModesRestored) {
  PtySession session(dir.path());
  ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
  session.send("Y");
  ASSERT_TRUE(session.wait_for_screen("What do you want to change (1-13)?"))
      << session.screen().text();
  session.send("5\r");
  ASSERT_TRUE(session.wait_for_screen("5 or 6 (across or down rows):")) << session.screen().text();
  session.send("9\r");
  ASSERT_TRUE(session.wait_for_screen("Others (Y/N)?")) << session.screen().text();
  session.settle();
  session.send("N");
  EXPECT_EQ(session.wait_exit(), 0);
  EXPECT_NE(session.output().find("Value for proximity pattern is not a valid option."),
            std::string::npos);
  EXPECT_NE(session.output().find("EXECUTION TERMINATED"), std::string::npos);
  expect_modes_restored(session);
}

TEST_F(ConsoleTerminal, RunTimeErrorExitsWithItsNumberAndTheModesRestored) {
  PtySession session(dir.path());
  ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
  session.send("Y");
  ASSERT_TRUE(session.wait_for_screen("What do you want to change (1-13)?"))
      << session.screen().text();
  session.send("x\r");  // not a number at a numeric prompt: invalid numeric format, 106
  EXPECT_EQ(session.wait_exit(), 106);
  EXPECT_NE(session.output().find("Runtime error 106 at $"), std::string::npos) << session.output();
  expect_modes_restored(session);
}

TEST_F(ConsoleTerminal, InterruptWhileWaitingForAKeyRestoresTheModes) {
  PtySession session(dir.path());
  ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
  ASSERT_FALSE(same_modes(session.modes_before(), session.modes_now()));
  session.send("\x03");  // Ctrl-C
  EXPECT_EQ(session.wait_exit(), 128 + SIGINT);
  expect_modes_restored(session);
}

}  // namespace
}  // namespace varnock::testing

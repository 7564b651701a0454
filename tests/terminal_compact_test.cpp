// The compact edition at a terminal: its text window, driven through a
// pseudo-terminal with real key presses.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <string>

#include "helpers/pty_session.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

constexpr const char* CAPTION = "varnockw - Spatio-temporal autocorrelation";

std::string program_full_name() {
  char path[PATH_MAX];
  return realpath(VARNOCK_BINARY, path) != nullptr ? path : VARNOCK_BINARY;
}

class TextWindowTerminal : public ::testing::Test {
 protected:
  TextWindowTerminal() { write_data_matrix(dir.path() + "/data.txt", 15, 5, 9); }

  void expect_modes_restored(const PtySession& session) {
    EXPECT_TRUE(same_modes(session.modes_before(), session.modes_now()))
        << "before: " << describe_modes(session.modes_before())
        << "\nafter:  " << describe_modes(session.modes_now());
  }

  TempDir dir;
};

TEST_F(TextWindowTerminal, DialogueInTheWindowEndsInactiveAndClosesWithQ) {
  PtySession session(dir.path());
  const Screen& s = session.screen();
  ASSERT_TRUE(session.wait_for_screen("Name of data matrix file?")) << s.text();
  EXPECT_EQ(s.row(0), CAPTION);
  EXPECT_EQ(s.row(1), "Name of data matrix file?");
  EXPECT_FALSE(same_modes(session.modes_before(), session.modes_now()))
      << "the window reads keys one by one, without the terminal's line editing";

  // The typed line is echoed in the window and wraps at column 80; Backspace takes
  // characters back, also across the wrap. The prompt is 26 characters: 54 typed
  // characters fill row 1, the other 6 go to row 2.
  session.send(std::string(60, 'x'));
  ASSERT_TRUE(session.wait_until([&] { return s.row(2) == "xxxxxx"; })) << s.text();
  EXPECT_EQ(s.row(1), "Name of data matrix file? " + std::string(54, 'x'));
  session.send(std::string(57, '\x7f'));
  ASSERT_TRUE(session.wait_until([&] { return s.row(2).empty(); })) << s.text();
  session.settle();
  EXPECT_EQ(s.row(1), "Name of data matrix file? xxx");
  session.send(std::string(3, '\x7f') + "datx\x7f" + "a.txt");
  ASSERT_TRUE(session.wait_until([&] { return s.row(1) == "Name of data matrix file? data.txt"; }))
      << s.text();
  session.send("\r");
  ASSERT_TRUE(session.wait_for_screen("Name of results file?")) << s.text();
  EXPECT_EQ(s.row(2), "Name of results file?");
  session.send("results.txt\r");
  ASSERT_TRUE(session.wait_for_screen("otherwise press O")) << s.text();
  session.send("O\r");

  // The listing, under the caption, then the yes/no key without Enter.
  ASSERT_TRUE(session.wait_for_screen("Do you want to change some parameters? (Y/N)")) << s.text();
  session.settle();
  EXPECT_EQ(s.row(0), CAPTION);
  EXPECT_NE(s.text().find("Parameters Description (between parenthesis):"), std::string::npos);
  session.send("Y");
  ASSERT_TRUE(session.wait_for_screen("What do you want to change (1-13)?")) << s.text();
  session.settle();

  // Empty lines at a numeric prompt keep the program waiting and fill the window: once
  // the write position is on its last row (terminal row 25), every further line scrolls
  // the text up one row under the caption.
  const int asked_at = s.cursor_row() - 1;
  ASSERT_EQ(s.row(asked_at), "What do you want to change (1-13)?") << s.text();
  const int to_last_row = 25 - s.cursor_row();
  session.send(std::string(to_last_row + 3, '\r'));
  ASSERT_TRUE(session.wait_until([&] {
    return s.row(asked_at - 3) == "What do you want to change (1-13)?";
  })) << s.text();
  session.settle();
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.row(0), CAPTION);
  session.send("5\r");
  ASSERT_TRUE(session.wait_for_screen("5 or 6 (across or down rows):")) << s.text();
  session.send("9\r");
  ASSERT_TRUE(session.wait_for_screen("Others (Y/N)?")) << s.text();
  session.settle();
  session.send("N");

  // Pattern 9 is fatal; the window stays with its contents and an inactive caption.
  const std::string inactive = "(Inactive " + program_full_name() + ")";
  ASSERT_TRUE(session.wait_until([&] {
    return s.row(0).rfind(inactive, 0) == 0 &&
           s.text().find("EXECUTION TERMINATED") != std::string::npos;
  })) << s.text();
  session.settle();
  EXPECT_NE(s.row(0).find("press Q to close"), std::string::npos) << s.row(0);
  EXPECT_NE(s.text().find("Value for proximity pattern is not a valid option."), std::string::npos)
      << s.text();

  // Other keys are not read; the window stays until Q closes it.
  const std::string shown = s.text();
  session.send("N\r x");
  EXPECT_EQ(session.wait_exit(700, /*kill_on_timeout=*/false), -1)
      << "closed by a key other than Q";
  EXPECT_EQ(s.text(), shown);
  session.send("q");
  EXPECT_EQ(session.wait_exit(), 0);
  expect_modes_restored(session);
}

TEST_F(TextWindowTerminal, RunTimeErrorShowsABoxThatEnterDismissesThenExitsWithItsNumber) {
  PtySession session(dir.path());
  const Screen& s = session.screen();
  ASSERT_TRUE(answer_start_up(session)) << s.text();
  session.send("Y");
  ASSERT_TRUE(session.wait_for_screen("What do you want to change (1-13)?")) << s.text();
  session.send("x\r");  // not a number at a numeric prompt: invalid numeric format, 106

  ASSERT_TRUE(session.wait_for_screen("Runtime error 106 at ")) << s.text();
  session.settle();
  // The box: framed, with the stop mark, the report and the button, in the middle of
  // the 25 rows of the window (rows 1 to 25 of the terminal).
  const std::regex report_row(R"(\| +STOP +Runtime error 106 at [0-9A-F]{4}:[0-9A-F]{4}\. +\|)");
  int report_at = -1, button_at = -1;
  for (int r = 0; r < s.rows(); ++r) {
    if (std::regex_search(s.row(r), report_row)) report_at = r;
    if (s.row(r).find("[  OK  ]") != std::string::npos) button_at = r;
  }
  ASSERT_GE(report_at, 0) << s.text();
  EXPECT_GT(button_at, report_at) << s.text();
  EXPECT_GE(report_at, 8) << s.text();
  EXPECT_LE(button_at, 18) << s.text();
  const std::size_t left = s.row(report_at).find('|');
  EXPECT_GE(left, 10u) << s.text();

  // The box is modal: the program waits until Enter dismisses it.
  session.send("y");
  EXPECT_EQ(session.wait_exit(700, /*kill_on_timeout=*/false), -1);
  session.send("\r");
  EXPECT_EQ(session.wait_exit(), 106);
  expect_modes_restored(session);
}

TEST_F(TextWindowTerminal, AWholeRunEndsWithTheInactiveWindow) {
  PtySession session(dir.path());
  const Screen& s = session.screen();
  ASSERT_TRUE(answer_start_up(session)) << s.text();
  session.send("N");
  std::string stuck;
  ASSERT_TRUE(answer_pauses_until_another_run(session, stuck)) << stuck;
  session.send("N\r");
  ASSERT_TRUE(session.wait_until([&] { return s.row(0).rfind("(Inactive ", 0) == 0; })) << s.text();
  session.send("Q");
  EXPECT_EQ(session.wait_exit(), 0);
  expect_modes_restored(session);
  EXPECT_NE(read_file(dir.path() + "/results.txt").find("SPATIO-TEMPORAL AUTOCORRELATION"),
            std::string::npos);
}

TEST_F(TextWindowTerminal, InterruptTerminationAndAbortRestoreTheTerminal) {
  struct WayOut {
    const char* what;
    int signal_number;
    bool typed;  // Ctrl-C at the keyboard, or a signal from another process
  };
  const WayOut ways[] = {
      {"Ctrl-C", SIGINT, true}, {"termination", SIGTERM, false}, {"abort", SIGABRT, false}};
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.what);
    PtySession session(dir.path());
    ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
    ASSERT_FALSE(same_modes(session.modes_before(), session.modes_now()));
    if (way.typed) {
      session.send("\x03");
    } else {
      session.signal(way.signal_number);
    }
    EXPECT_EQ(session.wait_exit(), 128 + way.signal_number);
    expect_modes_restored(session);
  }
}

}  // namespace
}  // namespace varnock::testing

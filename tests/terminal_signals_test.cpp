// Signals at a terminal, both editions, driven through a pseudo-terminal while
// the program waits for a key press (the terminal in key mode: no line
// editing, no echo): the signals that end the program put the terminal back, a
// signal ignored at the start stays ignored, and a stop and continue at a key
// prompt keeps the key mode.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "helpers/pty_session.h"
#include "helpers/scripted_console.h"

namespace varnock::testing {
namespace {

class TerminalSignals : public ::testing::Test {
 protected:
  TerminalSignals() { write_data_matrix(dir.path() + "/data.txt", 15, 5, 9); }

  static bool in_key_mode(const PtySession& session) {
    return (session.modes_now().c_lflag & (ICANON | ECHO)) == 0;
  }

  TempDir dir;
};

TEST_F(TerminalSignals, EachEndingSignalPutsTheTerminalBack) {
  struct Way {
    const char* what;
    int signal_number;
    const char* key;  // typed at the terminal, or nullptr: sent by another process
  };
  const Way ways[] = {
      {"Ctrl-\\ (quit)", SIGQUIT, "\x1c"}, {"hang-up", SIGHUP, nullptr},
      {"abort", SIGABRT, nullptr},         {"segmentation fault", SIGSEGV, nullptr},
      {"bus error", SIGBUS, nullptr},      {"illegal instruction", SIGILL, nullptr},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    PtySession session(dir.path());
    ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
    ASSERT_TRUE(in_key_mode(session)) << describe_modes(session.modes_now());
    if (way.key != nullptr) {
      session.send(way.key);
    } else {
      session.signal(way.signal_number);
    }
    const int status = session.wait_exit();
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reports a segmentation fault or a bus error itself
    // and exits with 1; the program hands these signals on to it.
    if (way.signal_number == SIGSEGV || way.signal_number == SIGBUS) {
      EXPECT_TRUE(status == 1 || status == 128 + way.signal_number) << status;
    } else {
      EXPECT_EQ(status, 128 + way.signal_number);
    }
#else
    EXPECT_EQ(status, 128 + way.signal_number);
#endif
    EXPECT_TRUE(same_modes(session.modes_before(), session.modes_now()))
        << "before: " << describe_modes(session.modes_before())
        << "\nafter:  " << describe_modes(session.modes_now());
  }
}

// Started under nohup or as a background job, with the hang-up and the
// interrupt ignored: neither ends the program, which goes on with its dialogue.
TEST_F(TerminalSignals, SignalsIgnoredAtTheStartStayIgnored) {
  PtySession session(dir.path(), 26, 80, {SIGHUP, SIGINT});
  ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
  session.signal(SIGHUP);
  session.send("\x03");  // Ctrl-C
  EXPECT_EQ(session.wait_exit(700, /*kill_on_timeout=*/false), -1) << "ended by a signal";
  session.send("N");
  EXPECT_TRUE(session.wait_for_screen("<Enter> to view results.")) << session.screen().text();
}

// Ctrl-Z and fg at a key prompt: the shell sets its own modes while the program
// is stopped; continued, the program sets the key mode again, so one key
// without Enter answers.
TEST_F(TerminalSignals, StoppedAndContinuedAtAKeyPromptReadsKeysAgain) {
  PtySession session(dir.path());
  ASSERT_TRUE(answer_start_up(session)) << session.screen().text();
  ASSERT_TRUE(in_key_mode(session)) << describe_modes(session.modes_now());
  ASSERT_TRUE(session.stop_and_continue(session.modes_before()));
  EXPECT_TRUE(session.wait_until([&] { return in_key_mode(session); }, 3000))
      << describe_modes(session.modes_now());
  session.send("N");
  EXPECT_TRUE(session.wait_for_screen("<Enter> to view results.", 3000)) << session.screen().text();
}

}  // namespace
}  // namespace varnock::testing

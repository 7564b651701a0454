// Test support: runs the edition's built executable (VARNOCK_BINARY) on a
// pseudo-terminal, as a user at a terminal would, and models the screen it
// draws. Every wait is bounded, so a program that hangs fails the test instead
// of hanging it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace varnock::testing {

// The screen of a VT100 terminal (TERM=vt100): the subset of its control
// sequences that a curses program and a plain console write. The line-drawing
// character set is shown as '+', '-' and '|'.
class Screen {
 public:
  Screen(int rows, int columns);
  void feed(std::string_view bytes);

  int rows() const { return rows_; }
  // Row r (0-based) without its trailing blanks.
  std::string row(int r) const;
  // All rows, each ended by '\n'.
  std::string text() const;
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }

 private:
  void put(char ch);
  void line_feed();
  void reverse_index();
  void scroll_up(int top, int bottom);
  void scroll_down(int top, int bottom);
  void control_sequence(char final);
  int parameter(std::size_t i, int default_value) const;
  void blank(int r, int from, int to);

  int rows_, columns_;
  std::vector<std::string> cells_;
  int row_ = 0, column_ = 0;
  bool wrap_pending_ = false;
  int top_ = 0, bottom_;  // the scrolling region, rows top_..bottom_
  int saved_row_ = 0, saved_column_ = 0;
  bool g0_lines_ = false, g1_lines_ = false, shifted_ = false;
  enum class Parse { TEXT, ESCAPE, CSI, CHARSET_G0, CHARSET_G1 } parse_ = Parse::TEXT;
  std::string csi_;
};

class PtySession {
 public:
  // Starts VARNOCK_BINARY in `directory` on a fresh pseudo-terminal of the given
  // size, with TERM=vt100 and nothing else from the environment but PATH, no
  // core files, and the signals `ignored` ignored (as nohup or a shell's
  // background job starts it).
  explicit PtySession(const std::string& directory, int rows = 26, int columns = 80,
                      const std::vector<int>& ignored = {});
  // Kills the program if it is still running.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Types keys as the user would ("\r" is Enter, "\x7f" Backspace, "\x03" Ctrl-C).
  void send(std::string_view keys);

  // Sends the program a signal, as another process would.
  void signal(int signal_number);

  // What a shell does to a job stopped at the terminal and brought back with fg:
  // stops the program, sets the terminal's modes to `shell_modes` while it is
  // stopped, and continues it. False when the program does not stop in time.
  bool stop_and_continue(const termios& shell_modes);

  // Reads the output until `done` holds; false when `timeout_ms` passes first.
  bool wait_until(const std::function<bool()>& done, int timeout_ms = 15000);
  // Waits until `text` is on the screen.
  bool wait_for_screen(std::string_view text, int timeout_ms = 15000);
  // Waits until `text` is in the output written since the start.
  bool wait_for_output(std::string_view text, int timeout_ms = 15000);
  // Reads until no output has come for `quiet_ms` (bounded by `timeout_ms`).
  void settle(int quiet_ms = 200, int timeout_ms = 15000);

  // Waits for the program to end and returns its exit status (128 + the signal
  // number when a signal ended it); -1 when it is still running after
  // `timeout_ms`. With `kill_on_timeout` a program still running is killed.
  int wait_exit(int timeout_ms = 15000, bool kill_on_timeout = true);

  // The terminal's modes as the program found them, and as they are now.
  const termios& modes_before() const { return before_; }
  termios modes_now() const;

  const std::string& output() const { return output_; }
  const Screen& screen() const { return screen_; }
  bool running() const { return status_ == RUNNING; }

 private:
  bool read_some(int wait_ms);
  void reap(bool block);

  static constexpr int RUNNING = -2;
  int master_ = -1;
  int slave_ = -1;  // kept open, so the modes can be read after the program ends
  pid_t pid_ = -1;
  int status_ = RUNNING;
  termios before_{};
  std::string output_;
  Screen screen_;
};

// Whether two sets of terminal modes are the same (flags and control characters).
bool same_modes(const termios& a, const termios& b);
// The modes as a short text for failure messages.
std::string describe_modes(const termios& t);

// Writes a data matrix file of `rows` x `columns` values for each of `times`
// sample times, lines ended by carriage return and line feed (both editions
// read them), values between 10 and 57.
void write_data_matrix(const std::string& path, int rows, int columns, int times);

// Answers the start-up questions (data matrix file "data.txt", results file
// "results.txt" created anew) and waits for the question whether to change
// parameters. False when a question does not come.
bool answer_start_up(PtySession& session);

// Answers every pause of a run until the question "Another run? (Y/N)" is
// asked: a pause is a row ending in "<Enter>..." right above the cursor, with
// the cursor at the start of its row. False (with the screen in `stuck`) when
// the program stops asking before that question comes.
bool answer_pauses_until_another_run(PtySession& session, std::string& stuck);

}  // namespace varnock::testing

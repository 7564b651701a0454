#include "helpers/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace varnock::testing {

// ---------------------------------------------------------------------------
// Screen

Screen::Screen(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(rows, std::string(columns, ' ')), bottom_(rows - 1) {}

std::string Screen::row(int r) const {
  std::string s = cells_[r];
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Screen::text() const {
  std::string all;
  for (int r = 0; r < rows_; ++r)
    all += row(r) + "\n";
  return all;
}

void Screen::blank(int r, int from, int to) {
  for (int c = std::max(0, from); c < std::min(columns_, to); ++c)
    cells_[r][c] = ' ';
}

void Screen::scroll_up(int top, int bottom) {
  cells_.erase(cells_.begin() + top);
  cells_.insert(cells_.begin() + bottom, std::string(columns_, ' '));
}

void Screen::scroll_down(int top, int bottom) {
  cells_.erase(cells_.begin() + bottom);
  cells_.insert(cells_.begin() + top, std::string(columns_, ' '));
}

void Screen::line_feed() {
  wrap_pending_ = false;
  if (row_ == bottom_) {
    scroll_up(top_, bottom_);
  } else if (row_ < rows_ - 1) {
    ++row_;
  }
}

void Screen::reverse_index() {
  wrap_pending_ = false;
  if (row_ == top_) {
    scroll_down(top_, bottom_);
  } else if (row_ > 0) {
    --row_;
  }
}

void Screen::put(char ch) {
  if (wrap_pending_) {
    column_ = 0;
    line_feed();
  }
  if (shifted_ ? g1_lines_ : g0_lines_) {
    switch (ch) {
      case 'q':
        ch = '-';
        break;
      case 'x':
        ch = '|';
        break;
      case 'j':
      case 'k':
      case 'l':
      case 'm':
      case 'n':
      case 't':
      case 'u':
      case 'v':
      case 'w':
        ch = '+';
        break;
      default:
        break;
    }
  }
  cells_[row_][column_] = ch;
  if (column_ == columns_ - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

int Screen::parameter(std::size_t i, int default_value) const {
  std::size_t start = 0;
  std::string body = csi_;
  if (!body.empty() && body[0] == '?') body.erase(0, 1);
  for (std::size_t k = 0; k < i; ++k) {
    start = body.find(';', start);
    if (start == std::string::npos) return default_value;
    ++start;
  }
  const std::size_t end = body.find(';', start);
  const std::string field = body.substr(start, end == std::string::npos ? end : end - start);
  if (field.empty()) return default_value;
  return std::atoi(field.c_str());
}

void Screen::control_sequence(char final) {
  const bool is_private = !csi_.empty() && csi_[0] == '?';
  const int n = std::max(1, parameter(0, 1));
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(parameter(0, 1) - 1, 0, rows_ - 1);
      column_ = std::clamp(parameter(1, 1) - 1, 0, columns_ - 1);
      break;
    case 'A':
      row_ = std::max(row_ - n, 0);
      break;
    case 'B':
      row_ = std::min(row_ + n, rows_ - 1);
      break;
    case 'C':
      column_ = std::min(column_ + n, columns_ - 1);
      break;
    case 'D':
      column_ = std::max(column_ - n, 0);
      break;
    case 'G':
      column_ = std::clamp(n - 1, 0, columns_ - 1);
      break;
    case 'd':
      row_ = std::clamp(n - 1, 0, rows_ - 1);
      break;
    case 'J': {
      const int mode = parameter(0, 0);
      if (mode == 0) {
        blank(row_, column_, columns_);
        for (int r = row_ + 1; r < rows_; ++r)
          blank(r, 0, columns_);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r)
          blank(r, 0, columns_);
        blank(row_, 0, column_ + 1);
      } else {
        for (int r = 0; r < rows_; ++r)
          blank(r, 0, columns_);
      }
      break;
    }
    case 'K': {
      const int mode = parameter(0, 0);
      if (mode == 0) blank(row_, column_, columns_);
      if (mode == 1) blank(row_, 0, column_ + 1);
      if (mode == 2) blank(row_, 0, columns_);
      break;
    }
    case 'r':
      if (is_private) break;
      top_ = std::clamp(parameter(0, 1) - 1, 0, rows_ - 1);
      bottom_ = std::clamp(parameter(1, rows_) - 1, top_, rows_ - 1);
      row_ = 0;
      column_ = 0;
      break;
    case 'L':
      if (row_ >= top_ && row_ <= bottom_) {
        for (int i = 0; i < n; ++i)
          scroll_down(row_, bottom_);
      }
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) {
        for (int i = 0; i < n; ++i)
          scroll_up(row_, bottom_);
      }
      break;
    case 'S':
      for (int i = 0; i < n; ++i)
        scroll_up(top_, bottom_);
      break;
    case 'T':
      for (int i = 0; i < n; ++i)
        scroll_down(top_, bottom_);
      break;
    case '@':
      cells_[row_].insert(column_, std::string(n, ' '));
      cells_[row_].resize(columns_);
      break;
    case 'P':
      cells_[row_].erase(column_, std::min(n, columns_ - column_));
      cells_[row_].resize(columns_, ' ');
      break;
    case 'X':
      blank(row_, column_, column_ + n);
      break;
    default:
      break;  // modes, attributes, tab stops, reports: nothing to draw
  }
  wrap_pending_ = false;
}

void Screen::feed(std::string_view bytes) {
  for (char ch : bytes) {
    const unsigned char u = static_cast<unsigned char>(ch);
    switch (parse_) {
      case Parse::TEXT:
        if (u == 0x1b) {
          parse_ = Parse::ESCAPE;
        } else if (ch == '\r') {
          column_ = 0;
          wrap_pending_ = false;
        } else if (ch == '\n' || ch == '\v' || ch == '\f') {
          line_feed();
        } else if (ch == '\b') {
          if (column_ > 0) --column_;
          wrap_pending_ = false;
        } else if (ch == '\t') {
          column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8);
        } else if (u == 0x0e) {
          shifted_ = true;
        } else if (u == 0x0f) {
          shifted_ = false;
        } else if (u >= 0x20 && u != 0x7f) {
          put(u < 0x80 ? ch : '?');
        }
        break;
      case Parse::ESCAPE:
        parse_ = Parse::TEXT;
        switch (ch) {
          case '[':
            parse_ = Parse::CSI;
            csi_.clear();
            break;
          case '(':
            parse_ = Parse::CHARSET_G0;
            break;
          case ')':
            parse_ = Parse::CHARSET_G1;
            break;
          case '7':
            saved_row_ = row_;
            saved_column_ = column_;
            break;
          case '8':
            row_ = saved_row_;
            column_ = saved_column_;
            wrap_pending_ = false;
            break;
          case 'M':
            reverse_index();
            break;
          case 'D':
            line_feed();
            break;
          case 'E':
            column_ = 0;
            line_feed();
            break;
          case 'c':
            *this = Screen(rows_, columns_);
            break;
          default:
            break;
        }
        break;
      case Parse::CSI:
        if (u >= 0x40 && u <= 0x7e) {
          parse_ = Parse::TEXT;
          control_sequence(ch);
        } else {
          csi_ += ch;
        }
        break;
      case Parse::CHARSET_G0:
        g0_lines_ = ch == '0';
        parse_ = Parse::TEXT;
        break;
      case Parse::CHARSET_G1:
        g1_lines_ = ch == '0';
        parse_ = Parse::TEXT;
        break;
    }
  }
}

// ---------------------------------------------------------------------------
// PtySession

namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

PtySession::PtySession(const std::string& directory, int rows, int columns,
                       const std::vector<int>& ignored)
    : screen_(rows, columns) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
  const char* slave_name = ptsname(master_);
  if (slave_name == nullptr) std::abort();
  slave_ = open(slave_name, O_RDWR | O_NOCTTY);
  if (slave_ < 0) std::abort();
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(slave_, TIOCSWINSZ, &size);
  tcgetattr(slave_, &before_);
  std::fflush(nullptr);

  pid_ = fork();
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (slave_ > 2) close(slave_);
    close(master_);
    if (chdir(directory.c_str()) != 0) _exit(127);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (int signal_number : ignored)
      std::signal(signal_number, SIG_IGN);
    std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/bin");
    char term[] = "TERM=vt100";
    char* env[] = {term, path.data(), nullptr};
    char* argv[] = {const_cast<char*>(VARNOCK_BINARY), nullptr};
    execve(VARNOCK_BINARY, argv, env);
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (pid_ > 0 && status_ == RUNNING) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  close(master_);
  close(slave_);
}

void PtySession::send(std::string_view keys) {
  std::size_t done = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (done < keys.size() && Clock::now() < deadline) {
    const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else {
      read_some(10);  // the terminal's buffers are full: let the program drain them
    }
  }
}

void PtySession::signal(int signal_number) {
  if (status_ == RUNNING) kill(pid_, signal_number);
}

bool PtySession::stop_and_continue(const termios& shell_modes) {
  if (status_ != RUNNING) return false;
  kill(pid_, SIGSTOP);
  int status = 0;
  if (waitpid(pid_, &status, WUNTRACED) != pid_) return false;
  if (!WIFSTOPPED(status)) {  // it had ended already
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  tcsetattr(slave_, TCSANOW, &shell_modes);
  kill(pid_, SIGCONT);
  return true;
}

void PtySession::reap(bool block) {
  if (status_ != RUNNING) return;
  int status = 0;
  const pid_t got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (got != pid_) return;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads what is there, waiting up to `wait_ms` for the first byte. True when
// something was read.
bool PtySession::read_some(int wait_ms) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, wait_ms) <= 0) return false;
  bool any = false;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    any = true;
  }
  return any;
}

bool PtySession::wait_until(const std::function<bool()>& done, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (done()) return true;
    const int left = remaining_ms(deadline);
    if (left == 0) return false;
    if (!read_some(std::min(left, 50))) {
      reap(false);
      if (status_ != RUNNING) {  // the program has ended: what it wrote is all there is
        read_some(0);
        return done();
      }
    }
  }
}

bool PtySession::wait_for_screen(std::string_view text, int timeout_ms) {
  return wait_until([&] { return screen_.text().find(text) != std::string::npos; }, timeout_ms);
}

bool PtySession::wait_for_output(std::string_view text, int timeout_ms) {
  return wait_until([&] { return output_.find(text) != std::string::npos; }, timeout_ms);
}

void PtySession::settle(int quiet_ms, int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (remaining_ms(deadline) > 0 && read_some(std::min(quiet_ms, remaining_ms(deadline)))) {
  }
}

int PtySession::wait_exit(int timeout_ms, bool kill_on_timeout) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    reap(false);
    if (status_ != RUNNING) {
      read_some(0);
      return status_;
    }
    const int left = remaining_ms(deadline);
    if (left == 0) break;
    read_some(std::min(left, 20));
  }
  if (kill_on_timeout) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  return -1;
}

termios PtySession::modes_now() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string describe_modes(const termios& t) {
  char text[160];
  std::snprintf(text, sizeof text, "iflag %o oflag %o cflag %o lflag %o (ICANON %s, ECHO %s)",
                static_cast<unsigned>(t.c_iflag), static_cast<unsigned>(t.c_oflag),
                static_cast<unsigned>(t.c_cflag), static_cast<unsigned>(t.c_lflag),
                (t.c_lflag & ICANON) ? "on" : "off", (t.c_lflag & ECHO) ? "on" : "off");
  return text;
}

// ---------------------------------------------------------------------------
// Sessions

void write_data_matrix(const std::string& path, int rows, int columns, int times) {
  std::ofstream out(path, std::ios::binary);
  for (int t = 1; t <= times; ++t) {
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= columns; ++c) {
        // A fixed scatter over 10.5 .. 56.5, different in every cell and time.
        const int v = 10 + (7 * t + 13 * r + 29 * c + r * c) % 47;
        out << (c > 1 ? " " : "") << v << ".5";
      }
      out << "\r\n";
    }
  }
}

bool answer_start_up(PtySession& session) {
  if (!session.wait_for_screen("Name of data matrix file?")) return false;
  session.send("data.txt\r");
  if (!session.wait_for_screen("Name of results file?")) return false;
  session.send("results.txt\r");
  if (!session.wait_for_screen("otherwise press O")) return false;
  session.send("O\r");
  if (!session.wait_for_screen("Do you want to change some parameters? (Y/N)")) return false;
  session.settle();  // the program now waits for the key
  return true;
}

bool answer_pauses_until_another_run(PtySession& session, std::string& stuck) {
  const Screen& s = session.screen();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    session.settle();
    const std::string above = s.cursor_row() > 0 ? s.row(s.cursor_row() - 1) : std::string();
    const std::size_t seen = session.output().size();
    auto more_output = [&] { return session.output().size() > seen; };
    if (s.cursor_column() == 0 && above.find("Another run? (Y/N)") != std::string::npos) {
      return true;
    }
    if (s.cursor_column() == 0 && above.find("<Enter>") != std::string::npos) {
      // Enter is echoed: wait for the echo, so that the same pause is not answered twice
      // (the next pause may stand at the same place of the next screen).
      session.send("\r");
      session.wait_until(more_output);
      continue;
    }
    // Still working, or waiting for an answer this helper does not give: look again once
    // more output has come, and give up when none comes.
    if (!session.running() || !session.wait_until(more_output, 5000)) break;
  }
  stuck = s.text();
  return false;
}

}  // namespace varnock::testing

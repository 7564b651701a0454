#include "app/text_window.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <curses.h>
#include <memory>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "base/stream_console.h"

namespace varnock {
namespace {

constexpr int BUFFER_COLUMNS = 80;
constexpr int BUFFER_ROWS = 25;
constexpr const char* CAPTION = "varnockw - Spatio-temporal autocorrelation";
constexpr const char* CLOSE_HINT = "  -  press Q to close";

// While the program writes without waiting for input, the screen is brought up
// to date at most this often; before every read it is brought up to date at once.
constexpr auto REFRESH_INTERVAL = std::chrono::milliseconds(40);

bool is_enter(int key) {
  return key == '\n' || key == '\r' || key == KEY_ENTER;
}

bool is_backspace(int key) {
  return key == KEY_BACKSPACE || key == 127 || key == '\b';
}

// Appends the terminal's capability `name` (no parameters) to `out`.
void append_capability(std::string& out, const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (value != nullptr && value != reinterpret_cast<char*>(-1)) out += value;
}

}  // namespace

struct TextWindow::State {
  std::string program_path;
  std::string caption = CAPTION;

  // The text buffer and its write position. `column` may equal BUFFER_COLUMNS:
  // the row is full and the next character goes to the start of the next row.
  std::array<std::array<char, BUFFER_COLUMNS>, BUFFER_ROWS> cells;
  int row = 0;
  int column = 0;

  SCREEN* screen = nullptr;
  // Set while curses owns the terminal; cleared (once) by either restore, one
  // of which runs in signal handlers.
  volatile std::sig_atomic_t active = 0;
  // For the signal handlers, prepared when the window opens: the terminal's
  // modes as the window found them and as the window sets them, and the
  // sequences that end curses' use of the terminal (attributes off, the cursor
  // to the last line and visible, keypad and cursor addressing modes left).
  int terminal_fd = -1;
  termios shell_modes{};
  termios window_modes{};
  bool have_modes = false;
  volatile std::sig_atomic_t have_window_modes = 0;
  std::array<char, 256> leave{};
  std::size_t leave_length = 0;
  std::chrono::steady_clock::time_point last_refresh{};

  // Without a usable terminal description the window degrades to plain text.
  std::unique_ptr<StreamConsole> plain;

  void blank() {
    for (auto& r : cells)
      r.fill(' ');
    row = 0;
    column = 0;
  }

  void new_row() {
    column = 0;
    if (++row < BUFFER_ROWS) return;
    std::rotate(cells.begin(), cells.begin() + 1, cells.end());
    cells.back().fill(' ');
    row = BUFFER_ROWS - 1;
  }

  void put(char ch) {
    switch (ch) {
      case '\n':
        new_row();
        return;
      case '\r':
        column = 0;
        return;
      case '\t':
        do
          put(' ');
        while (column % 8 != 0 && column < BUFFER_COLUMNS);
        return;
      default:
        break;
    }
    if (static_cast<unsigned char>(ch) < 32) return;
    if (column == BUFFER_COLUMNS) new_row();  // a long line wraps at 80 columns
    cells[row][column++] = ch;
  }

  // Takes back the character written last (an echoed character of the line
  // being read), also across a wrap to the row before.
  void unput() {
    if (column > 0) {
      cells[row][--column] = ' ';
    } else if (row > 0) {
      --row;
      column = BUFFER_COLUMNS - 1;
      cells[row][column] = ' ';
    }
  }

  // The rows of the buffer shown: all 25 under the caption when the terminal
  // has room, otherwise the ones that end at the write position.
  int visible_rows() const { return std::clamp(LINES - 1, 0, BUFFER_ROWS); }
  int top_row() const {
    const int visible = visible_rows();
    return std::clamp(row - visible + 1, 0, BUFFER_ROWS - visible);
  }

  void render() {
    if (!active) return;
    const int width = std::min(COLS, BUFFER_COLUMNS);
    attron(A_REVERSE);
    mvaddnstr(0, 0, caption.c_str(), COLS);
    for (int x = std::min<int>(static_cast<int>(caption.size()), COLS); x < COLS; ++x)
      addch(' ');
    attroff(A_REVERSE);
    const int visible = visible_rows();
    const int top = top_row();
    for (int y = 0; y < visible; ++y) {
      move(1 + y, 0);
      for (int x = 0; x < width; ++x) {
        const unsigned char ch = static_cast<unsigned char>(cells[top + y][x]);
        addch(ch < 127 ? ch : '?');
      }
      clrtoeol();
    }
    if (1 + visible < LINES) {
      move(1 + visible, 0);
      clrtobot();
    }
    if (visible > 0) {
      move(1 + row - top, std::min({column, BUFFER_COLUMNS - 1, COLS - 1}));
    }
    refresh();
    last_refresh = std::chrono::steady_clock::now();
  }

  // Reads one key; KEY_RESIZE redraws and reads on. ERR at the end of input.
  int key() {
    for (;;) {
      errno = 0;
      const int k = getch();
      if (k == KEY_RESIZE) {
        clear();
        render();
        continue;
      }
      if (k == ERR && errno == EINTR) continue;
      return k;
    }
  }
};

TextWindow::TextWindow(std::string program_path) : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.program_path = std::move(program_path);
  s.blank();
  s.terminal_fd = fileno(stdout);
  s.have_modes = tcgetattr(s.terminal_fd, &s.shell_modes) == 0;
  s.screen = newterm(nullptr, stdout, stdin);
  if (s.screen != nullptr) {
    // A terminal that cannot place the cursor cannot hold a window.
    char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
      endwin();
      delscreen(s.screen);
      s.screen = nullptr;
    }
  }
  if (s.screen == nullptr) {
    s.plain = std::make_unique<StreamConsole>(stdin, stdout);
    return;
  }
  s.active = 1;
  cbreak();  // keys arrive one by one; Ctrl-C still interrupts
  noecho();
  keypad(stdscr, TRUE);
  idlok(stdscr, TRUE);
  set_escdelay(50);
  s.render();
  // The window's modes are set by now.
  s.have_window_modes = s.have_modes && tcgetattr(s.terminal_fd, &s.window_modes) == 0;
  std::string leave;
  append_capability(leave, "sgr0");
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup != nullptr && cup != reinterpret_cast<char*>(-1)) {
    leave += tiparm(cup, LINES - 1, 0);
  }
  append_capability(leave, "cnorm");
  append_capability(leave, "rmkx");
  append_capability(leave, "rmcup");
  if (leave.size() <= s.leave.size()) {
    std::copy(leave.begin(), leave.end(), s.leave.begin());
    s.leave_length = leave.size();
  }
}

TextWindow::~TextWindow() {
  restore_terminal();
  if (state_->screen != nullptr) delscreen(state_->screen);
}

void TextWindow::clear_screen() {
  if (state_->plain) return state_->plain->clear_screen();
  state_->blank();
  state_->render();
}

void TextWindow::cursor_home() {
  if (state_->plain) return state_->plain->cursor_home();
  state_->row = 0;
  state_->column = 0;
  state_->render();
}

void TextWindow::write(std::string_view text) {
  State& s = *state_;
  if (s.plain) return s.plain->write(text);
  for (char ch : text)
    s.put(ch);
  if (std::chrono::steady_clock::now() - s.last_refresh >= REFRESH_INTERVAL) s.render();
}

bool TextWindow::read_line(std::string& line) {
  State& s = *state_;
  if (s.plain) return s.plain->read_line(line);
  line.clear();
  s.render();
  for (;;) {
    const int k = s.key();
    if (k == ERR) return false;
    if (is_enter(k)) {
      s.put('\n');
      s.render();
      return true;
    }
    if (is_backspace(k)) {
      if (!line.empty()) {
        line.pop_back();
        s.unput();
      }
    } else if (k >= 32 && k <= 255) {
      line += static_cast<char>(k);
      s.put(static_cast<char>(k));
      if (line.size() > LINE_LIMIT) {  // too long: refused by the reader at once
        s.render();
        return true;
      }
    } else {
      continue;  // function keys and other control keys edit nothing
    }
    s.render();
  }
}

bool TextWindow::read_key(char& key) {
  State& s = *state_;
  if (s.plain) return s.plain->read_key(key);
  s.render();
  for (;;) {
    const int k = s.key();
    if (k == ERR) return false;
    if (is_enter(k)) {
      key = ENTER_KEY;
      return true;
    }
    if (k >= 0 && k <= 255) {
      key = static_cast<char>(k);
      return true;
    }
  }
}

void TextWindow::show_runtime_error(std::string_view report) {
  State& s = *state_;
  if (!s.active) {
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    return;
  }
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < report.size();) {
    std::size_t end = report.find('\n', start);
    if (end == std::string_view::npos) end = report.size();
    if (end > start) lines.emplace_back(report.substr(start, end - start));
    start = end + 1;
  }

  // The box: a title bar, the stop mark beside the text, and the one button.
  constexpr const char* STOP_MARK = " STOP ";
  constexpr const char* BUTTON = "[  OK  ]";
  constexpr int MARK_WIDTH = 6;
  int text_width = 0;
  for (const auto& l : lines)
    text_width = std::max<int>(text_width, static_cast<int>(l.size()));
  const int area_width = std::min(COLS, BUFFER_COLUMNS);
  const int width = std::min(area_width, std::max(32, 2 + MARK_WIDTH + 2 + text_width + 3));
  const int height = static_cast<int>(lines.size()) + 6;
  const int visible = s.visible_rows();

  s.render();
  curs_set(0);
  for (;;) {
    const int y = 1 + std::max(0, (visible - height) / 2);
    const int x = std::max(0, (area_width - width) / 2);
    WINDOW* box_window = newwin(height, width, y, x);
    if (box_window == nullptr) break;  // no room: the report is still the exit status
    keypad(box_window, TRUE);
    werase(box_window);
    box(box_window, 0, 0);
    mvwaddnstr(box_window, 0, 2, " varnockw ", width - 4);
    wattron(box_window, A_REVERSE | A_BOLD);
    mvwaddnstr(box_window, 2, 2, STOP_MARK, width - 4);
    wattroff(box_window, A_REVERSE | A_BOLD);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      mvwaddnstr(box_window, 2 + static_cast<int>(i), 2 + MARK_WIDTH + 2, lines[i].c_str(),
                 std::max(0, width - (2 + MARK_WIDTH + 2) - 1));
    }
    wattron(box_window, A_REVERSE);
    mvwaddstr(box_window, height - 2, std::max(1, (width - 8) / 2), BUTTON);
    wattroff(box_window, A_REVERSE);
    wrefresh(box_window);
    int k;
    do {
      errno = 0;
      k = wgetch(box_window);
    } while (!is_enter(k) && k != KEY_RESIZE && !(k == ERR && errno != EINTR));
    delwin(box_window);
    if (k != KEY_RESIZE) break;
    clear();
    s.render();
  }
}

void TextWindow::finish() {
  State& s = *state_;
  if (s.plain) return s.plain->finish();
  if (!s.active) return;
  s.caption = "(Inactive " + s.program_path + ")" + CLOSE_HINT;
  flushinp();  // keys typed before the end must not close the window
  s.render();
  curs_set(0);
  for (;;) {
    const int k = s.key();
    if (k == ERR || k == 'q' || k == 'Q') return;
  }
}

void TextWindow::restore_terminal() noexcept {
  if (state_ == nullptr || !state_->active) return;
  state_->active = 0;
  curs_set(1);
  endwin();
}

void TextWindow::restore_terminal_from_signal() noexcept {
  State* s = state_.get();
  if (s == nullptr || !s->active) return;
  const int saved_errno = errno;
  s->active = 0;
  if (s->have_modes) tcsetattr(s->terminal_fd, TCSANOW, &s->shell_modes);
  for (std::size_t done = 0; done < s->leave_length;) {
    const ssize_t n = ::write(s->terminal_fd, s->leave.data() + done, s->leave_length - done);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  errno = saved_errno;
}

void TextWindow::continued_from_signal() noexcept {
  State* s = state_.get();
  if (s == nullptr || !s->active || !s->have_window_modes) return;
  const int saved_errno = errno;
  tcsetattr(s->terminal_fd, TCSANOW, &s->window_modes);
  errno = saved_errno;
}

}  // namespace varnock

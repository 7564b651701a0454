// varnockw, the compact edition: a text window on a terminal, the stream
// console when standard input or output is not a terminal.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/text_window.h"
#include "run/program.h"
#include "run/run_driver.h"
#include "base/runtime_error.h"
#include "base/stream_console.h"

int main(int, char** argv) {
  using namespace varnock;
  install_fault_traps();
  std::unique_ptr<Console> console;
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    char path[PATH_MAX];
    std::string full = realpath("/proc/self/exe", path) != nullptr ? path : argv[0];
    console = std::make_unique<TextWindow>(full);
  } else {
    console = std::make_unique<StreamConsole>(stdin, stdout);
  }
  auto program = std::make_unique<Program>(*console);
  run_program(*program);
}

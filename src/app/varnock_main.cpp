// varnock, the console edition.
#include <cstdio>
#include <memory>
#include <unistd.h>

#include "run/program.h"
#include "run/run_driver.h"
#include "base/runtime_error.h"
#include "base/stream_console.h"
#include "base/terminal_console.h"

int main() {
  using namespace varnock;
  install_fault_traps();
  std::unique_ptr<Console> console;
  if (isatty(STDIN_FILENO)) {
    console = std::make_unique<TerminalConsole>();
  } else {
    console = std::make_unique<StreamConsole>(stdin, stdout);
  }
  auto program = std::make_unique<Program>(*console);
  run_program(*program);
}

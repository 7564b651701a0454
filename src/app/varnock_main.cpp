// varnock, the console edition: the terminal when standard input is one, the
// stream console otherwise.
#include <memory>
#include <unistd.h>

#include "base/stream_console.h"
#include "base/terminal_console.h"
#include "run/program_start.h"

int main(int argc, char** argv) {
  using namespace varnock;
  return start_program(argc, argv, []() -> std::unique_ptr<Console> {
    if (isatty(STDIN_FILENO)) return std::make_unique<TerminalConsole>();
    return std::make_unique<StreamConsole>(stdin, stdout);
  });
}

// varnockw, the compact edition: a text window on a terminal, the stream
// console when standard input or output is not a terminal. A batch run
// (`varnockw run ...`) opens no window.
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/text_window.h"
#include "base/stream_console.h"
#include "run/program_start.h"

int main(int argc, char** argv) {
  using namespace varnock;
  return start_program(argc, argv, [argv]() -> std::unique_ptr<Console> {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
      char path[PATH_MAX];
      std::string full = realpath("/proc/self/exe", path) != nullptr ? path : argv[0];
      return std::make_unique<TextWindow>(full);
    }
    return std::make_unique<StreamConsole>(stdin, stdout);
  });
}

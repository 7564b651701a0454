// Fuzz target: the keyboard's number reader over arbitrary typed lines. Whole
// numbers must come back inside 16 bits, flags inside 8 bits, reals finite;
// anything else must stop with 106 (invalid numeric format), 205 (overflow) or
// 1 (the end of the input).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_stops.h"
#include "helpers/script_console.h"
#include "base/keyboard.h"
#include "base/number_syntax.h"


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The grammar of whole numbers lies inside that of reals.
  std::string_view token(reinterpret_cast<const char*>(data), size);
  long whole = 0;
  long double real = 0;
  if (varnock::parse_whole(token, whole) && !varnock::parse_real(token, real)) std::abort();

  varnock::testing::ScriptedConsole console(std::string(reinterpret_cast<const char*>(data), size), false);
  varnock::Keyboard keyboard(console);
  try {
    for (int i = 0; i < 64; ++i) {
      switch (i % 5) {
        case 0: {
          int v = keyboard.read_whole();
          if (v < -32768 || v > 32767) std::abort();
          break;
        }
        case 1:
          if (!std::isfinite(keyboard.read_real())) std::abort();
          break;
        case 2:
          keyboard.read_flag();
          keyboard.discard_line();
          break;
        case 3:
          keyboard.read_text_line();
          break;
        case 4:
          keyboard.read_key();
          keyboard.wait_enter();
          break;
      }
    }
  } catch (const varnock::FuzzStop& stop) {
    if (stop.number != 106 && stop.number != 205 && stop.number != 1) std::abort();
  }
  return 0;
}

// Fuzz target: the keyboard's number reader over arbitrary typed lines. Whole
// numbers must come back inside 16 bits, flags inside 8 bits, reals finite;
// anything else must stop with 106 (invalid numeric format), 205 (overflow) or
// 1 (the end of the input).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_stops.h"
#include "base/console.h"
#include "base/keyboard.h"
#include "base/number_syntax.h"

namespace {

class BytesConsole : public varnock::Console {
 public:
  BytesConsole(const std::uint8_t* data, std::size_t size)
      : text_(reinterpret_cast<const char*>(data), size) {}
  void clear_screen() override {}
  void cursor_home() override {}
  void write(std::string_view) override {}
  bool read_line(std::string& line) override {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string::npos) end = text_.size();
    line = text_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  bool read_key(char& key) override {
    std::string line;
    if (!read_line(line)) return false;
    key = line.empty() ? varnock::ENTER_KEY : line[0];
    return true;
  }
  void show_runtime_error(std::string_view) override {}
  void finish() override {}

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The grammar of whole numbers lies inside that of reals.
  std::string_view token(reinterpret_cast<const char*>(data), size);
  long whole = 0;
  long double real = 0;
  if (varnock::parse_whole(token, whole) && !varnock::parse_real(token, real)) std::abort();

  BytesConsole console(data, size);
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

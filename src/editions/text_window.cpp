/*
 * Stands in for a text window without keeping any state or producing output: writes have no
 * effect, and both reads return false, leaving the caller's variable untouched.
 */
#include "editions/text_window.h"

namespace varnock {
// placeholder until written
struct TextWindow::State {};
TextWindow::TextWindow(std::string) : state_(nullptr) {}
TextWindow::~TextWindow() {}
void TextWindow::clear_screen() {}
void TextWindow::cursor_home() {}
void TextWindow::write(std::string_view) {}
bool TextWindow::read_line(std::string&) { return false; }
bool TextWindow::read_key(char&) { return false; }
void TextWindow::show_runtime_error(std::string_view) {}
void TextWindow::finish() {}
void TextWindow::restore_terminal() noexcept {}
}  // namespace varnock

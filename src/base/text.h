// Texts of bounded length: a value longer than the capacity is cut when it is
// read or assembled, as every text variable of the program is. The capacity
// counts characters: a UTF-8 sequence is one character (any other byte is one
// too), so that a text is never cut inside a character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace varnock {

template <std::size_t CAPACITY>
class Text {
 public:
  Text() = default;
  Text(std::string_view s) { assign(s); }  // implicit: MESSAGE = "NOTE: ...";
  Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }
  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }  // in bytes

 private:
  // GCC 12 reports a false overlap (-Wrestrict) in std::string's replace when
  // this is inlined with a literal; the copy is from a distinct buffer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  void assign(std::string_view s) {
    text_.assign(s.data(), s.size() <= CAPACITY ? s.size() : cut(s));
  }
  // The bytes of the first CAPACITY characters.
  static std::size_t cut(std::string_view s) {
    std::size_t bytes = 0;
    for (std::size_t characters = 0; characters < CAPACITY && bytes < s.size(); ++characters) {
      ++bytes;
      while (bytes < s.size() && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80)
        ++bytes;
    }
    return bytes;
  }
#pragma GCC diagnostic pop
  std::string text_;
};

// The program's message and description text: at most 80 characters.
using MESS = Text<80>;

}  // namespace varnock

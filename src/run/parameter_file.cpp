#include "run/parameter_file.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <toml++/toml.h>

#include "base/comma_list.h"
#include "base/exit_status.h"
#include "base/whole_file.h"
#include "base/number_syntax.h"
#include "base/profile.h"

namespace varnock {
namespace {

// More than any list of the program needs: the typed weights of the largest
// spatial lag order, or one barrier strength per lattice column.
constexpr std::size_t LIST_LIMIT = 32768;

[[noreturn]] void refuse(const std::string& where, const std::string& problem) {
  throw BatchInputError{where + ": " + problem};
}

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

// The byte offset of every column (code point, from 1) of one line, kept for
// the line last asked about, which is found from the line before it: the
// items of an array are looked up in turn, so the file is indexed in linear
// time and without a table of all its lines.
class ColumnIndex {
 public:
  explicit ColumnIndex(std::string_view text) : text_(text) {}

  // The text from `begin` to `end` (columns of one line, the end excluded).
  std::string text(std::size_t line, std::size_t begin, std::size_t end) {
    if (!find(line)) return {};
    if (begin < 1 || end < begin || begin > offsets_.size()) return {};
    const std::size_t from = offsets_[begin - 1];
    const std::size_t to = end - 1 < offsets_.size() ? offsets_[end - 1] : line_text_.size();
    return std::string(line_text_.substr(from, to - from));
  }

 private:
  bool find(std::size_t line) {
    if (line == line_) return true;
    if (line < 1) return false;
    if (line < line_ || line_ == 0) {
      line_ = 1;
      start_ = 0;
    }
    while (line_ < line) {
      const std::size_t end = text_.find('\n', start_);
      if (end == std::string_view::npos) return false;
      start_ = end + 1;
      ++line_;
    }
    std::size_t end = text_.find('\n', start_);
    if (end == std::string_view::npos) end = text_.size();
    line_text_ = text_.substr(start_, end - start_);
    offsets_.clear();
    for (std::size_t byte = 0; byte < line_text_.size(); ++byte)
      if ((static_cast<unsigned char>(line_text_[byte]) & 0xC0) != 0x80) offsets_.push_back(byte);
    return true;
  }

  std::string_view text_;
  std::size_t line_ = 0, start_ = 0;
  std::string_view line_text_;
  std::vector<std::size_t> offsets_;
};

// The text of a node as it stands in the file; empty when the region is not
// on one line.
std::string spelling(const toml::node& node, ColumnIndex& columns) {
  const toml::source_region& at = node.source();
  if (at.begin.line != at.end.line) return {};
  return columns.text(at.begin.line, at.begin.column, at.end.column);
}

// A number as spelled, without TOML's digit separators; an integer spelled in
// another base as its decimal value.
std::string number_text(const toml::node& node, ColumnIndex& lines) {
  std::string text;
  for (char c : spelling(node, lines))
    if (c != '_') text += c;
  long double value = 0;
  if (parse_real(text, value)) return text;
  if (const auto* i = node.as_integer()) return std::to_string(i->get());
  // inf and nan: no number the program takes; the checks refuse the text.
  return text;
}

// One scalar of the file as the text a batch parameter is given as.
bool scalar_text(const toml::node& node, ColumnIndex& lines, std::string& text) {
  if (const auto* s = node.as_string()) {
    text = s->get();
    return true;
  }
  if (node.is_integer() || node.is_floating_point()) {
    text = number_text(node, lines);
    return true;
  }
  if (const auto* b = node.as_boolean()) {
    text = b->get() ? "true" : "false";
    return true;
  }
  return false;
}

std::string parameter_names() {
  std::string names;
  for (int i = 0; i < PARAM_COUNT; ++i) {
    if (i > 0) names += i + 1 == PARAM_COUNT ? " or " : ", ";
    names += param_name(static_cast<Param>(i));
  }
  return names;
}

bool is_output_option(std::string_view key) {
  for (const char* name : {"results", "append", "csv", "echo", "params", "save-params"})
    if (key == name) return true;
  return false;
}

std::string byte_table(std::string_view text);
bool is_utf8(std::string_view text);

// A TOML basic string; a text that is not UTF-8 as the table of its bytes.
std::string toml_string(std::string_view text) {
  if (!is_utf8(text)) return byte_table(text);
  std::string out = "\"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A number in the keyboard's syntax as a TOML number of the same decimal
// value: no leading zeros, digits on both sides of a point, none without them.
std::string toml_number(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) out += text[i++];
  std::string whole, fraction, exponent;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9')
    whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
      fraction += text[i++];
  }
  exponent = std::string(text.substr(i));
  whole.erase(0, whole.find_first_not_of('0'));
  out += whole.empty() ? "0" : whole;
  if (!fraction.empty()) out += "." + fraction;
  return out + exponent;
}

std::string toml_list(const std::string& list) {
  std::string out = "[";
  bool first = true;
  for (const std::string& item : comma_list(list)) {
    if (!first) out += ", ";
    first = false;
    out += toml_number(item);
  }
  return out + "]";
}

// A text that is not UTF-8 (a file name or a title in another encoding)
// stands in the file as a table of its bytes in hexadecimal, which TOML can
// hold: data = { bytes = "6361 66e9" } (blanks between digits allowed).
constexpr const char* BYTES_KEY = "bytes";

bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    std::uint32_t code = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      code = (code << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values beyond the code space are no UTF-8.
    static constexpr std::uint32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < LEAST[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

bool is_byte_text(const toml::table& table) {
  return table.size() == 1 && table.contains(BYTES_KEY);
}

std::string byte_text(const toml::table& table, const std::string& where) {
  const auto* hex = table.get(BYTES_KEY)->as_string();
  std::string digits;
  if (hex != nullptr) {
    for (char c : hex->get())
      if (c != ' ') digits += c;
  }
  std::string bytes;
  bool valid = hex != nullptr && digits.size() % 2 == 0;
  for (std::size_t i = 0; valid && i < digits.size(); i += 2) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
    valid = error == std::errc() && end == digits.data() + i + 2;
    bytes += static_cast<char>(value);
  }
  if (!valid) refuse(where, "bytes: use pairs of hexadecimal digits, such as \"6361 66e9\"");
  return bytes;
}

std::string byte_table(std::string_view text) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string out = "{ bytes = \"";
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    out += DIGITS[u >> 4];
    out += DIGITS[u & 0xF];
  }
  return out + "\" }";
}

}  // namespace

GivenParameters read_parameter_file(const std::string& path) {
  const std::string where = in_quotes(path);
  std::string text;
  int error = 0;
  switch (read_bounded_file(path, INPUT_BYTES_LIMIT, text, error)) {
    case BoundedRead::READ:
      break;
    case BoundedRead::FAILED:
      refuse("--params", where + " cannot be read (" + std::strerror(error) + ")");
    case BoundedRead::TOO_LONG:
      refuse("--params", where + ": " + too_long_text(INPUT_BYTES_LIMIT));
  }
  if (const std::size_t line = first_long_line(text)) {
    refuse(where + ", line " + std::to_string(line), long_line_text(line));
  }

  toml::table table;
  try {
    table = toml::parse(std::string_view(text), std::string_view(path));
  } catch (const toml::parse_error& e) {
    refuse(where + ", line " + std::to_string(e.source().begin.line), std::string(e.description()));
  }
  ColumnIndex lines(text);
  GivenParameters given;
  for (auto&& [key, node] : table) {
    const std::string name(key.str());
    const std::string at = where + ", line " + std::to_string(node.source().begin.line);
    const auto param = param_named(name);
    if (!param) {
      if (is_output_option(name)) {
        refuse(at, in_quotes(name) + " is not a parameter of the file; give --" + name +
                       " on the command line");
      }
      refuse(at, in_quotes(name) + " is not a parameter; use " + parameter_names());
    }
    GivenValue& value = given[*param];
    value.where = at + ": " + name;
    if (const auto* bytes = node.as_table(); bytes != nullptr && is_byte_text(*bytes)) {
      value.text = byte_text(*bytes, value.where);
    } else if (const auto* array = node.as_array(); array != nullptr && *param == Param::DATA) {
      // Several data files: the times of a raster series, in order.
      std::vector<std::string> files;
      for (const toml::node& item : *array) {
        const auto* name = item.as_string();
        if (name == nullptr) refuse(value.where, "a list of data files holds names only");
        files.push_back(name->get());
      }
      if (files.empty()) refuse(value.where, "an empty list");
      value.text = data_text(files);
    } else if (const auto* array = node.as_array()) {
      if (*param != Param::WEIGHTS && *param != Param::BARRIERS) {
        refuse(value.where, "a list is no value of " + name +
                                "; lists are for the typed weights, the barrier strengths and "
                                "the data files");
      }
      if (array->size() > LIST_LIMIT) {
        refuse(value.where, "a list of more than " + std::to_string(LIST_LIMIT) + " values");
      }
      std::string list;
      for (const toml::node& item : *array) {
        std::string item_text;
        if (item.is_string() || !scalar_text(item, lines, item_text)) {
          refuse(value.where, "a list holds numbers only");
        }
        if (!list.empty()) list += ',';
        list += item_text;
      }
      if (array->empty()) refuse(value.where, "an empty list");
      value.text = list;
    } else if (!scalar_text(node, lines, value.text)) {
      refuse(value.where, "a table or a date is no parameter value");
    }
  }
  return given;
}

std::string parameter_file_text(const GivenParameters& r) {
  std::string text = std::string("# ") + edition::PROGRAM_NAME +
                     " run parameters; repeat the run with: " + edition::PROGRAM_NAME +
                     " run --params FILE\n";
  auto line = [&text](Param p, const std::string& value) {
    text += std::string(param_name(p)) + " = " + value + "\n";
  };
  for (Param p : {Param::ROWS, Param::COLUMNS, Param::TIMES})
    line(p, toml_number(r[p].text));
  line(Param::TITLE, toml_string(r[Param::TITLE].text));
  line(Param::PATTERN, toml_string(r[Param::PATTERN].text));
  line(Param::SPATIAL_LAG, toml_number(r[Param::SPATIAL_LAG].text));
  line(Param::TEMPORAL_LAG, toml_number(r[Param::TEMPORAL_LAG].text));
  line(Param::ASYMPTOTE, toml_number(r[Param::ASYMPTOTE].text));
  long double unused = 0;
  const std::string& weights = r[Param::WEIGHTS].text;
  const bool typed = weights.find(',') != std::string::npos || parse_real(weights, unused);
  line(Param::WEIGHTS, typed ? toml_list(weights) : toml_string(weights));
  line(Param::TRANSFORM, toml_string(r[Param::TRANSFORM].text));
  const std::string& barriers = r[Param::BARRIERS].text;
  line(Param::BARRIERS, barriers == "none" ? toml_string(barriers) : toml_list(barriers));
  line(Param::TEMPORAL_DIFF, r[Param::TEMPORAL_DIFF].text);
  line(Param::SPATIAL_DIFF, r[Param::SPATIAL_DIFF].text);
  // The permutation tests, with the seed they took, only when they were made.
  if (!r[Param::PERMUTATIONS].text.empty()) {
    line(Param::PERMUTATIONS, toml_number(r[Param::PERMUTATIONS].text));
    line(Param::SEED, toml_number(r[Param::SEED].text));
    if (!r[Param::NULL_MODEL].text.empty())
      line(Param::NULL_MODEL, toml_string(r[Param::NULL_MODEL].text));
  }
  // The centring, only when given: without it the file is as before.
  if (!r[Param::CENTRE].text.empty()) line(Param::CENTRE, toml_string(r[Param::CENTRE].text));
  if (r[Param::WEIGHT_DEVIATIONS].text == "true") line(Param::WEIGHT_DEVIATIONS, "true");
  // How the data are read, where given.
  for (Param p : {Param::VALUE, Param::MISSING, Param::BAND, Param::VARIABLE})
    if (r[p].given()) line(p, toml_string(r[p].text));
  const std::vector<std::string> files = data_files(r[Param::DATA].text);
  if (files.size() == 1) {
    line(Param::DATA, toml_string(files.front()));
  } else {
    std::string list;
    for (const std::string& f : files)
      list += (list.empty() ? "" : ", ") + toml_string(f);
    line(Param::DATA, "[" + list + "]");
  }
  return text;
}

void write_parameter_file(OutputFile& output, const std::string& text) {
  int error = 0;
  if (!output.begin(error) || !output.write(text, error) || !output.commit(error)) {
    output.abandon();
    throw BatchInputError{
        "--save-params: " + in_quotes(output.name()) + " cannot be written (" +
            std::strerror(error) + ")",
        EXIT_CANNOT_WRITE};
  }
}

}  // namespace varnock

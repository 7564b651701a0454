#include "run/parameter_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <toml++/toml.h>

#include "base/whole_file.h"
#include "base/number_syntax.h"
#include "base/profile.h"

namespace varnock {
namespace {

[[noreturn]] void refuse(const std::string& where, const std::string& problem) {
  throw BatchInputError{where + ": " + problem};
}

std::string in_quotes(const std::string& text) {
  return "\"" + text + "\"";
}

// The lines of the file, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The text of a node as it stands in the file (the source region counts code
// points from 1, its end excluded); empty when the region is not on one line.
std::string spelling(const toml::node& node, const std::vector<std::string_view>& lines) {
  const toml::source_region& at = node.source();
  if (at.begin.line != at.end.line || at.begin.line < 1 || at.begin.line > lines.size()) return {};
  const std::string_view line = lines[at.begin.line - 1];
  std::size_t byte = 0, begin = std::string_view::npos, end = line.size();
  toml::source_index column = 1;
  for (; byte < line.size(); ++byte) {
    if ((static_cast<unsigned char>(line[byte]) & 0xC0) == 0x80) continue;
    if (column == at.begin.column) begin = byte;
    if (column == at.end.column) {
      end = byte;
      break;
    }
    ++column;
  }
  if (begin == std::string_view::npos || end < begin) return {};
  return std::string(line.substr(begin, end - begin));
}

// A number as spelled, without TOML's digit separators; an integer spelled in
// another base as its decimal value.
std::string number_text(const toml::node& node, const std::vector<std::string_view>& lines) {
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
bool scalar_text(const toml::node& node, const std::vector<std::string_view>& lines,
                 std::string& text) {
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

// A TOML basic string.
std::string toml_string(std::string_view text) {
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
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (start > 0) out += ", ";
    out += toml_number(item);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out + "]";
}

}  // namespace

GivenParameters read_parameter_file(const std::string& path) {
  const std::string where = in_quotes(path);
  std::string text;
  int error = 0;
  if (!read_whole_file(path, text, error)) {
    refuse("--params", where + " cannot be read (" + std::strerror(error) + ")");
  }

  toml::table table;
  try {
    table = toml::parse(std::string_view(text), std::string_view(path));
  } catch (const toml::parse_error& e) {
    refuse(where + ", line " + std::to_string(e.source().begin.line), std::string(e.description()));
  }
  const std::vector<std::string_view> lines = lines_of(text);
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
    if (const auto* array = node.as_array(); array != nullptr && *param == Param::DATA) {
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
  }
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

void write_parameter_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool written = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  const int error = errno;
  if (f != nullptr && std::fclose(f) != 0) written = false;
  if (!written) {
    refuse("--save-params", in_quotes(path) + " cannot be written (" + std::strerror(error) + ")");
  }
}

}  // namespace varnock

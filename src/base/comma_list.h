// Lists of items separated by commas, as the command line and the parameter
// file give the typed weights and the barrier strengths.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace varnock {

// The items of `list` in order, each without the blanks and tabs around it. An
// empty list is one empty item, and two commas in a row give an empty item
// between them, so that the caller can refuse it by its place.
std::vector<std::string> comma_list(std::string_view list);

}  // namespace varnock

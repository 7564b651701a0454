// The folders of src/ are layers: a source file may include headers of its own
// folder and of the folders below it, never of a folder above. Tests and test
// support headers may include anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The layers from the bottom up.
// The build enforces the same order (one library per folder); this test also
// names every offending line at once.
const std::vector<std::string> LAYERS = {"base",   "data",      "neighbours", "spacetime", "engine",
                                         "report", "inference", "run",        "app"};

int rank_of(const std::string& folder) {
  for (std::size_t i = 0; i < LAYERS.size(); ++i) {
    if (LAYERS[i] == folder) return static_cast<int>(i);
  }
  return -1;
}

bool is_test_code(const std::string& name) {
  return name.ends_with("_test.cpp") || name.ends_with("_test_support.h");
}

// Every "file: include" that breaks the order, for the sources under `src`.
std::vector<std::string> upward_includes(const fs::path& src) {
  std::vector<std::string> faults;
  const std::regex include_line(R"(^\s*#\s*include\s*"([^/"]+)/[^"]*")");
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    const std::string ext = entry.path().extension().string();
    if ((ext != ".h" && ext != ".cpp") || is_test_code(name)) continue;
    const fs::path relative = fs::relative(entry.path(), src);
    const std::string folder = relative.begin()->string();
    const int own = rank_of(folder);
    if (own < 0) {
      faults.push_back(relative.string() + ": its folder is no layer");
      continue;
    }
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
      if (!std::regex_search(line, match, include_line)) continue;
      const int included = rank_of(match[1].str());
      if (included > own || included < 0) faults.push_back(relative.string() + ": " + line);
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines)
    text += l + "\n";
  return text;
}

TEST(Layers, NoSourceIncludesFromALayerAboveItsOwn) {
  const auto faults = upward_includes(fs::path(VARNOCK_SOURCE_DIR) / "src");
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(Layers, AnUpwardIncludeIsFoundAndNamed) {
  // A small tree of its own: data/ including run/ breaks the order, run/
  // including data/ does not, and a test may include anything.
  const fs::path root = fs::temp_directory_path() / "varnock-layers-test";
  fs::remove_all(root);
  fs::create_directories(root / "data");
  fs::create_directories(root / "run");
  std::ofstream(root / "data" / "reader.cpp") << "#include \"data/reader.h\"\n"
                                                 "#include \"run/program.h\"\n";
  std::ofstream(root / "run" / "driver.cpp") << "#include \"data/reader.h\"\n";
  std::ofstream(root / "data" / "reader_test.cpp") << "#include \"run/program.h\"\n";
  const auto faults = upward_includes(root);
  fs::remove_all(root);
  ASSERT_EQ(faults.size(), 1u) << joined(faults);
  EXPECT_EQ(faults[0], "data/reader.cpp: #include \"run/program.h\"");
}

}  // namespace

#include "base/loadable_module.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace varnock {
namespace {

std::string executable_directory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string exe(path, static_cast<std::size_t>(n));
  const auto slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

}  // namespace

#ifndef VARNOCK_MODULES_FROM_BINDIR
#define VARNOCK_MODULES_FROM_BINDIR "../lib/varnock"
#endif

void* module_entry(const std::string& file_name, const char* symbol, std::string& error) {
  const std::string dir = executable_directory();
  const std::string installed = dir + "/" + VARNOCK_MODULES_FROM_BINDIR;
  error.clear();
  for (const std::string& path : {dir + "/" + file_name, installed + "/" + file_name}) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      error = why != nullptr ? why : "cannot be loaded";
      return nullptr;
    }
    void* entry = ::dlsym(handle, symbol);
    if (entry == nullptr) error = std::string(path) + " has no entry " + symbol;
    return entry;
  }
  error = file_name + " is neither beside the program (" + dir + ") nor in " + installed;
  return nullptr;
}

}  // namespace varnock

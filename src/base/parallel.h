// Work shared among threads: part 0 on the calling thread, each other part on
// a thread of its own.
#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace varnock {

// Runs work(k) for k = 0 .. parts - 1: part 0 on the calling thread, each
// other on a thread of its own, and returns when every part has ended. A part
// whose thread cannot start (the system has no memory or no thread left for
// it) runs on the calling thread after part 0, so the work is done all the
// same. An exception from a part is passed on once every part has ended: the
// one of the lowest part.
template <typename Work>
void on_threads(int parts, Work&& work) {
  std::vector<std::exception_ptr> failure(static_cast<std::size_t>(parts > 0 ? parts : 0));
  auto part = [&](int k) {
    try {
      work(k);
    } catch (...) {
      failure[static_cast<std::size_t>(k)] = std::current_exception();
    }
  };
  std::vector<int> not_started;
  {
    std::vector<std::jthread> helpers;
    for (int k = 1; k < parts; ++k) {
      try {
        helpers.emplace_back(part, k);
      } catch (const std::system_error&) {
        not_started.push_back(k);
      }
    }
    if (parts > 0) part(0);
    for (const int k : not_started)
      part(k);
  }
  for (const std::exception_ptr& e : failure)
    if (e) std::rethrow_exception(e);
}

}  // namespace varnock

// Work shared among threads: piece 0 on the calling thread, each other piece on
// a thread of its own.
#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace varnock {

// Runs work(k) for k = 0 .. pieces - 1: piece 0 on the calling thread, each
// other on a thread of its own, and returns when every piece has ended. A piece
// whose thread cannot start (the system has no memory or no thread left for
// it) runs on the calling thread after piece 0, so the work is done all the
// same. An exception from a piece is passed on once every piece has ended: the
// one of the lowest piece.
template <typename Work>
void on_threads(int pieces, Work&& work) {
  std::vector<std::exception_ptr> failure(static_cast<std::size_t>(pieces > 0 ? pieces : 0));
  auto piece = [&](int k) {
    try {
      work(k);
    } catch (...) {
      failure[static_cast<std::size_t>(k)] = std::current_exception();
    }
  };
  std::vector<int> not_started;
  not_started.reserve(failure.size());
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(failure.size());
    for (int k = 1; k < pieces; ++k) {
      try {
        helpers.emplace_back(piece, k);
      } catch (const std::system_error&) {
        not_started.push_back(k);
      }
    }
    if (pieces > 0) piece(0);
    for (const int k : not_started)
      piece(k);
  }
  for (const std::exception_ptr& e : failure)
    if (e) std::rethrow_exception(e);
}

}  // namespace varnock

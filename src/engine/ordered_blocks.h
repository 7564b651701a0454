// Blocks of work on threads, their results added in block order: whatever the
// number of threads, the totals are formed by the same additions in the same
// order, so they are the same bits.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/parallel.h"

namespace varnock {

// form(b, result, work) fills the result of block b (0 .. count - 1) from an
// empty Result, with a Work of its thread's own (made once per thread);
// add(result) is called for block 0, 1, 2, ... in turn, one call at a time. `form` runs on up to `threads` threads at once and must be safe to
// call so; a thread is never more than 2 x threads blocks ahead of the block
// being added, which bounds the results held. An exception from a block, or
// from adding one, stops the other threads at their next block and is passed
// on after every thread has stopped; a thread that cannot start leaves its
// share to the others.
template <typename Result, typename Work, typename Form, typename Add>
void for_blocks_in_order(int count, int threads, Form&& form, Add&& add) {
  threads = std::max(1, std::min(threads, count));
  if (threads == 1) {
    Work work{};
    for (int b = 0; b < count; ++b) {
      Result r{};
      form(b, r, work);
      add(static_cast<const Result&>(r));
    }
    return;
  }
  std::mutex m;
  std::condition_variable moved;
  std::map<int, Result> pending;
  int next_block = 0, next_added = 0;
  std::exception_ptr failure;
  const int ahead = 2 * threads;
  // The first failure stops every thread at its next block.
  auto fail = [&](std::exception_ptr e) {
    if (!failure) failure = e;
    moved.notify_all();
  };
  auto worker = [&](int) {
    try {
      Work work{};
      for (;;) {
        int b;
        {
          std::unique_lock lock(m);
          moved.wait(lock, [&] { return failure || next_block < next_added + ahead; });
          if (failure || next_block >= count) return;
          b = next_block++;
        }
        Result r{};
        form(b, r, work);
        std::lock_guard lock(m);
        pending.emplace(b, std::move(r));
        // The thread that completes the next block in order adds every block
        // ready after it.
        for (auto it = pending.find(next_added); it != pending.end();
             it = pending.find(next_added)) {
          add(static_cast<const Result&>(it->second));
          pending.erase(it);
          ++next_added;
        }
        moved.notify_all();
      }
    } catch (...) {
      // Any lock this thread held is released by now.
      std::lock_guard lock(m);
      fail(std::current_exception());
    }
  };
  on_threads(threads, worker);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace varnock

// The exit statuses of both editions and their commands. A run-time error
// ends with its own number (2 file not found, 100, 106, 200, 205, 207, or the
// system's error number of a file failure); the statuses below collide with
// none of those.
#pragma once

namespace varnock {

inline constexpr int EXIT_DONE = 0;
// The input ended where an answer was awaited.
inline constexpr int EXIT_END_OF_INPUT = 1;
// The input (options, parameter file, data, names) was refused before any
// file was touched.
inline constexpr int EXIT_INPUT_REFUSED = 2;
// An output file cannot be written (its directory is missing or not writable,
// a disk is full, a figure could not be drawn); the system's reason is named.
inline constexpr int EXIT_CANNOT_WRITE = 73;
// The system could not give a run the memory it needed as it ran (beyond
// the estimate a run checks before it starts: a limit of the shell, or memory
// other programs took meanwhile); the outputs are left as they were.
inline constexpr int EXIT_OUT_OF_MEMORY = 71;
// The scratch files or an output file are in use by another run.
inline constexpr int EXIT_IN_USE = 75;

}  // namespace varnock

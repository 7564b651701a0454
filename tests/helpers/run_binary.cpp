#include "helpers/run_binary.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/profile.h"

namespace varnock::testing {

std::string answers_of_a_first_default_run() {
  const std::size_t pauses = edition::DEFAULT_MAX_TEMP_LAG > 0 ? 3 + 1 : 9 + 1;
  return "n\n" + std::string(4 + pauses + 1, '\n');
}

RunResult run_program_in(const std::string& directory, const std::string& input,
                         int timeout_seconds, const char* binary,
                         const std::vector<std::string>& arguments,
                         const std::function<void()>& in_child) {
  std::vector<char*> argv{const_cast<char*>(binary)};
  for (const std::string& a : arguments)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (chdir(directory.c_str()) != 0) _exit(127);
    if (in_child) in_child();
    execv(binary, argv.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  signal(SIGPIPE, SIG_IGN);
  fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);

  RunResult result;
  std::size_t written = 0;
  bool in_open = true;
  if (input.empty()) {
    close(in_pipe[1]);
    in_open = false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  bool out_open = true, err_open = true;
  while (out_open || err_open) {
    pollfd fds[3];
    int n = 0;
    int out_i = -1, err_i = -1, in_i = -1;
    if (out_open) fds[out_i = n++] = {out_pipe[0], POLLIN, 0};
    if (err_open) fds[err_i = n++] = {err_pipe[0], POLLIN, 0};
    if (in_open) fds[in_i = n++] = {in_pipe[1], POLLOUT, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      result.status = -1;
      return result;
    }
    if (poll(fds, n, static_cast<int>(left)) < 0 && errno != EINTR) break;
    char buffer[65536];
    if (out_i >= 0 && fds[out_i].revents) {
      ssize_t got = read(out_pipe[0], buffer, sizeof buffer);
      if (got <= 0)
        out_open = false, close(out_pipe[0]);
      else
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    if (err_i >= 0 && fds[err_i].revents) {
      ssize_t got = read(err_pipe[0], buffer, sizeof buffer);
      if (got <= 0)
        err_open = false, close(err_pipe[0]);
      else
        result.errors.append(buffer, static_cast<std::size_t>(got));
    }
    if (in_i >= 0 && fds[in_i].revents) {
      ssize_t put = write(in_pipe[1], input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put < 0 || written == input.size()) {
        close(in_pipe[1]);
        in_open = false;
      }
    }
  }
  if (in_open) close(in_pipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace varnock::testing

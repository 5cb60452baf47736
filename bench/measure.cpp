// tessaro-bench-measure [--repeat N] [--args-from FILE] [--fresh-folder-in DIR] -- PROGRAM ARGS...
// Runs PROGRAM N times (standard output and error to /dev/null) and prints
// one line: the median wall time in seconds, the median peak resident memory
// in KiB (the child's ru_maxrss) and the exit status of the last run.
// --args-from appends the lines of FILE as further arguments (a file list
// too long to pass through a shell comfortably). --fresh-folder-in makes a
// new empty folder in DIR before each run, outside the timed part, and
// passes it for every argument that is {fresh} (a catalogue written into a
// new folder each time, without a shell and mktemp timed with it).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Run {
  double Seconds = 0;
  long PeakKiB = 0;
  int Status = 0;
};

Run RunOnce(std::vector<char*>& argv) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, 1);
      dup2(devNull, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) < 0) {
    std::perror("wait4");
    std::exit(1);
  }
  const auto end = std::chrono::steady_clock::now();
  Run r;
  r.Seconds = std::chrono::duration<double>(end - start).count();
  r.PeakKiB = usage.ru_maxrss;
  r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  std::string argsFrom, freshIn;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--args-from" && i + 1 < argc) {
      argsFrom = argv[++i];
    } else if (a == "--fresh-folder-in" && i + 1 < argc) {
      freshIn = argv[++i];
    } else if (a == "--") {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc) {
    std::cerr << "usage: tessaro-bench-measure [--repeat N] [--args-from FILE] [--fresh-folder-in DIR] -- PROGRAM "
                 "ARGS...\n";
    return 2;
  }
  std::vector<std::string> extra;
  if (!argsFrom.empty()) {
    std::ifstream in(argsFrom);
    if (!in) {
      std::cerr << "cannot read " << argsFrom << "\n";
      return 2;
    }
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) extra.push_back(line);
  }
  std::vector<char*> childArgv(argv + i, argv + argc);
  for (std::string& e : extra) childArgv.push_back(e.data());
  childArgv.push_back(nullptr);
  std::vector<std::size_t> freshAt;
  for (std::size_t k = 0; k + 1 < childArgv.size(); ++k)
    if (std::string(childArgv[k]) == "{fresh}") freshAt.push_back(k);

  std::vector<double> seconds;
  std::vector<long> peaks;
  int status = 0;
  std::string fresh;
  for (int k = 0; k < repeat; ++k) {
    if (!freshIn.empty()) {
      fresh = freshIn + "/fresh-XXXXXX";
      if (mkdtemp(fresh.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
      }
      for (std::size_t at : freshAt) childArgv[at] = fresh.data();
    }
    const Run r = RunOnce(childArgv);
    seconds.push_back(r.Seconds);
    peaks.push_back(r.PeakKiB);
    status = r.Status;
  }
  std::printf("%.6f %ld %d\n", Median(seconds), Median(peaks), status);
  return 0;
}

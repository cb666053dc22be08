// A child for the process and command tests. Modes:
//   exit N                 ends with exit code N
//   sleep MS               sleeps, then ends with 0
//   args FILE ARG...       writes each ARG, each followed by a NUL byte, to FILE
//   print OUT ERR CODE     writes OUT to stdout and ERR to stderr, ends with CODE
//   streams FILE           writes what fd 0 is and which descriptors above 2 are open
//   mode                   prints the permission bits of its standard output in octal
//   where                  prints the files its standard output and error go to
//   signal N               raises signal N
//   touch FILE             creates FILE
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  if (mode == "exit" && argc == 3) return std::atoi(argv[2]);
  if (mode == "sleep" && argc == 3) {
    usleep(static_cast<useconds_t>(std::atoi(argv[2])) * 1000);
    return 0;
  }
  if (mode == "args" && argc >= 3) {
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 101;
    for (int i = 3; i < argc; ++i) std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    return std::fclose(f) == 0 ? 0 : 102;
  }
  if (mode == "print" && argc == 5) {
    std::fputs(argv[2], stdout);
    std::fputs(argv[3], stderr);
    return std::atoi(argv[4]);
  }
  if (mode == "streams" && argc == 3) {
    std::string report;
    char target[512];
    ssize_t n = readlink("/proc/self/fd/0", target, sizeof target - 1);
    report += "stdin=" + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0) + "\n";
    for (int fd = 3; fd < 1024; ++fd)
      if (fcntl(fd, F_GETFD) != -1) report += "open=" + std::to_string(fd) + "\n";
    std::FILE* f = std::fopen(argv[2], "wb");
    if (!f) return 101;
    std::fputs(report.c_str(), f);
    return std::fclose(f) == 0 ? 0 : 102;
  }
  if (mode == "mode") {
    struct stat st;
    if (fstat(1, &st) != 0) return 101;
    std::printf("%o\n", st.st_mode & 07777);
    return 0;
  }
  if (mode == "where") {
    for (const char* link : {"/proc/self/fd/1", "/proc/self/fd/2"}) {
      char target[512];
      ssize_t n = readlink(link, target, sizeof target - 1);
      std::printf("%.*s\n", n > 0 ? static_cast<int>(n) : 0, target);
    }
    return 0;
  }
  if (mode == "signal" && argc == 3) {
    raise(std::atoi(argv[2]));
    return 103;
  }
  if (mode == "touch" && argc == 3) {
    std::FILE* f = std::fopen(argv[2], "wb");
    return f && std::fclose(f) == 0 ? 0 : 101;
  }
  return 100;
}

// score_fault_helper: the process and mount side of the Score.dat fault tests (tests/util/score_fault_tests.cpp).
//
//   score_fault_helper kill-save FILE DELAY_US PLAYER COMPUTER NOW
//       A child process files the result PLAYER-COMPUTER (time NOW) in FILE with InsertScoreAt; DELAY_US
//       microseconds after it says it is about to start, it is killed with SIGKILL (a negative delay:
//       never). Prints "killed" or "finished", then the microseconds from the start to the child's end.
//   score_fault_helper full-disk FOLDER OLD FREE PLAYER COMPUTER NOW
//       In a mount namespace of its own, mounts a 256 KiB tmpfs at FOLDER/disk, copies OLD there as
//       Score.dat, fills the disk to FREE bytes of free room, files the result, then copies the disk's
//       Score.dat to FOLDER/after.dat and lists the disk's files in FOLDER/listing.txt. Prints the
//       insertion position. Exits 77 when no tmpfs can be mounted here.
#include "util/score.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCannotMount = 77;

long long Microseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The game's form of a system path: backslashes.
CString GameName(const std::string& path) {
  CString name(path.c_str());
  name.Replace('/', '\\');
  return name;
}

ScoreInsertion File(const std::string& path, int player, int computer, int32_t now) {
  return InsertScoreAt(GameName(path), player >= computer, player, computer, 20, now);
}

int KillSave(const std::string& path, long long delay, int player, int computer, int32_t now) {
  int ready[2];
  if (pipe(ready) != 0) return 2;
  pid_t child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    close(ready[0]);
    char go = 1;
    if (write(ready[1], &go, 1) != 1) _exit(3);
    File(path, player, computer, now);
    _exit(0);
  }
  close(ready[1]);
  char go = 0;
  if (read(ready[0], &go, 1) != 1) return 2;
  long long start = Microseconds();
  if (delay >= 0) {
    while (Microseconds() - start < delay) {
    }
    kill(child, SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  long long elapsed = Microseconds() - start;
  bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (!killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return 2;
  std::printf("%s %lld\n", killed ? "killed" : "finished", elapsed);
  return 0;
}

bool WriteAll(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Our own mount namespace, so that the tmpfs is seen by this process alone and goes with it.
bool OwnMounts() {
  if (unshare(CLONE_NEWNS) != 0) {
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Fills the disk with one file, then gives back `free` bytes of it.
bool Fill(const std::string& disk, long long free) {
  std::string filler = disk + "/filler";
  int fd = open(filler.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  if (fd < 0) return false;
  std::vector<char> chunk(4096, 'x');
  long long size = 0;
  for (size_t piece = chunk.size(); piece > 0;) {
    ssize_t wrote = write(fd, chunk.data(), piece);
    if (wrote > 0) {
      size += wrote;
    } else if (errno == ENOSPC || wrote == 0) {
      piece /= 2;
    } else {
      close(fd);
      return false;
    }
  }
  bool ok = ftruncate(fd, size > free ? size - free : 0) == 0;
  close(fd);
  return ok;
}

int FullDisk(const std::string& folder, const std::string& old, long long free, int player, int computer, int32_t now) {
  std::string disk = folder + "/disk";
  mkdir(disk.c_str(), 0700);
  if (!OwnMounts() || mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
    std::fprintf(stderr, "no tmpfs can be mounted here: %s\n", std::strerror(errno));
    return kCannotMount;
  }
  if (!WriteAll(disk + "/Score.dat", ReadAll(old)) || !Fill(disk, free)) return 2;
  ScoreInsertion result = File(disk + "/Score.dat", player, computer, now);
  unlink((disk + "/filler").c_str());
  std::ofstream listing(folder + "/listing.txt");
  if (DIR* dir = opendir(disk.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") listing << name << "\n";
    }
    closedir(dir);
  }
  if (!WriteAll(folder + "/after.dat", ReadAll(disk + "/Score.dat"))) return 2;
  std::printf("%d\n", result.position);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "kill-save" && argc == 7) {
    return KillSave(argv[2], std::atoll(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                    static_cast<int32_t>(std::atol(argv[6])));
  }
  if (mode == "full-disk" && argc == 8) {
    return FullDisk(argv[2], argv[3], std::atoll(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]),
                    static_cast<int32_t>(std::atol(argv[7])));
  }
  std::fprintf(stderr, "usage: score_fault_helper kill-save FILE DELAY_US PLAYER COMPUTER NOW\n"
                       "       score_fault_helper full-disk FOLDER OLD FREE PLAYER COMPUTER NOW\n");
  return 2;
}

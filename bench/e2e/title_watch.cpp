// Starts the game and watches the X screen until the title is drawn.
//   title_watch PROGRAM
// Prints, in milliseconds from the moment before the program was started:
//   splash_ms  the first change of the screen (the start-up picture)
//   title_ms   the first picture holding the title's copyright line (its blue, RGB 0 0 192)
//   pid        the program's process id; the program is left running
// The screen is read about every 2 ms. Exits 1 when nothing showed within 30 seconds.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The title's copyright caption, 30 pixels high across the middle: thousands of pixels of this blue.
constexpr unsigned long kTitleBlue = 0x0000c0;
constexpr int kTitlePixels = 500;

struct Look {
  bool changed;
  int blue;
};

Look Read(Display* display, Window root, int w, int h, std::vector<unsigned long>& first) {
  Look look{false, 0};
  XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return look;
  bool keep = first.empty();
  if (keep) first.resize(static_cast<size_t>(w) * h / 64 + 1);
  size_t sample = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
      look.blue += pixel == kTitleBlue;
      if ((x & 7) == 0 && (y & 7) == 0) {
        if (keep) first[sample] = pixel;
        else look.changed |= first[sample] != pixel;
        ++sample;
      }
    }
  }
  XDestroyImage(image);
  return look;
}

long Ms(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: title_watch PROGRAM\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "title_watch: no display\n");
    return 1;
  }
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, root, &attributes);
  std::vector<unsigned long> first;
  Read(display, root, attributes.width, attributes.height, first);

  Clock::time_point start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // The program must not hold our standard output: a caller reading it to the end would wait for
    // the program to exit.
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return 1;
  long splash = -1, title = -1;
  while (title < 0 && Ms(start) < 30000) {
    Look look = Read(display, root, attributes.width, attributes.height, first);
    if (splash < 0 && look.changed) splash = Ms(start);
    if (look.blue >= kTitlePixels) title = Ms(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XCloseDisplay(display);
  std::printf("splash_ms %ld\ntitle_ms %ld\npid %d\n", splash, title, static_cast<int>(pid));
  return title < 0 ? 1 : 0;
}

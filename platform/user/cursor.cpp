// Cursors and icons: the system shapes, cursors made from AND/XOR planes, the program's .cur and
// .ico resources (read with every size checked), and the cursor shown on the display.
#include "platform/user/user_internal.h"

#include "platform/base/resource.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace user {
namespace {

// Keeps cursors as heap objects whose address serves as the handle, and turns icon files, bit
// planes and built-in shapes into SDL cursors or GDI icons. Register enters a cursor in g_cursors,
// and FindCursor accepts only handles found there; g_lock guards the set. SetCursor records the
// choice in g_current and raises g_changed, then ApplyCursorOnWindowThread creates the SDL cursor
// if needed and shows it. Resources go through ParseIconFile, whose IconImage ends up in a Cursor
// for LoadCursor or in a GDI icon for LoadIcon.
struct Cursor {
  int system = -1;                // an SDL_SystemCursor, or -1 for a picture
  bool shared = false;            // loaded from a resource: one object for every LoadCursor, never destroyed
  int width = 0, height = 0, hotX = 0, hotY = 0;
  std::vector<uint32_t> argb;     // top-down 0xAARRGGBB
  // Stays null until SdlCursorOf first needs it.
  SDL_Cursor* sdl = nullptr;
};

std::mutex g_lock;
std::set<Cursor*> g_cursors;
Cursor* g_current = nullptr;
// Atomic because it is raised outside g_lock, possibly on another thread than the one that clears
// it.
std::atomic<bool> g_changed{false};
int g_showCount = 0;

Cursor* Register(Cursor* c) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_cursors.insert(c);
  return c;
}

// Looks the address up without dereferencing it, so an unknown handle yields null. It takes
// g_lock, which is not recursive, so the caller must not hold it.
Cursor* FindCursor(HCURSOR h) {
  std::lock_guard<std::mutex> hold(g_lock);
  Cursor* c = reinterpret_cast<Cursor*>(h);
  return g_cursors.count(c) ? c : nullptr;
}

Cursor* SystemShape(int shape) {
  auto* c = new Cursor;
  c->system = shape;
  return c;
}

// The up-arrow: a 16 x 16 outline arrow pointing up, hot spot at its tip.
Cursor* MakeUpArrow() {
  auto* c = new Cursor;
  c->width = 32;
  c->height = 32;
  c->hotX = 7;
  c->hotY = 0;
  c->argb.assign(32 * 32, 0);
  auto put = [&](int x, int y, uint32_t v) { c->argb[y * 32 + x] = v; };
  for (int y = 0; y < 16; ++y) {
    // Rows 0 to 6 widen by one pixel on each side to form the head; from row 7 on, the shaft keeps
    // columns 5 to 9.
    int half = y < 7 ? y : 2;
    for (int x = 7 - half; x <= 7 + half; ++x) {
      // Row 6 is the base of the head: black outside columns 5 to 9, but white between them so
      // that head and shaft join.
      bool edge = x == 7 - half || x == 7 + half || y == 15 || (y == 6 && (x < 5 || x > 9));
      put(x, y, edge ? 0xFF000000u : 0xFFFFFFFFu);
    }
  }
  return c;
}

Cursor* SystemCursor(LPCSTR name) {
  // Static locals register each shape once, so a name gives the same handle on every call.
  static Cursor* arrow = Register(SystemShape(SDL_SYSTEM_CURSOR_ARROW));
  static Cursor* ibeam = Register(SystemShape(SDL_SYSTEM_CURSOR_IBEAM));
  static Cursor* wait = Register(SystemShape(SDL_SYSTEM_CURSOR_WAIT));
  static Cursor* cross = Register(SystemShape(SDL_SYSTEM_CURSOR_CROSSHAIR));
  static Cursor* hand = Register(SystemShape(SDL_SYSTEM_CURSOR_HAND));
  static Cursor* starting = Register(SystemShape(SDL_SYSTEM_CURSOR_WAITARROW));
  static Cursor* up = Register(MakeUpArrow());
  // These names are small integers cast to pointers, so the pointers are compared and never read
  // as text.
  if (name == IDC_ARROW) return arrow;
  if (name == IDC_IBEAM) return ibeam;
  if (name == IDC_WAIT) return wait;
  if (name == IDC_CROSS) return cross;
  if (name == IDC_HAND) return hand;
  if (name == IDC_APPSTARTING) return starting;
  if (name == IDC_UPARROW) return up;
  return nullptr;
}

// Little-endian and read byte by byte, so p needs no alignment. The top byte is widened first,
// since shifting it as an int could reach the sign bit.
uint32_t Read32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Read16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// Checks the directory, header and plane sizes before the first write to out, so a false return
// leaves out as it was. The argument wanted is a width in pixels.
bool ParseIconFile(const BYTE* data, size_t size, int wanted, IconImage& out) {
  if (!data || size < 6 || Read16(data) != 0) return false;
  uint16_t type = Read16(data + 2), count = Read16(data + 4);
  // The directory has a 6-byte head and 16 bytes per image, so two images need at least 38 bytes.
  if ((type != 1 && type != 2) || count == 0 || 6 + 16 * static_cast<size_t>(count) > size) return false;
  const BYTE* entry = data + 6;
  for (int i = 0; i < count; ++i) {
    const BYTE* e = data + 6 + 16 * i;
    // A width byte of 0 stands for 256. If no image has the wanted width, the first one is used.
    if ((e[0] ? e[0] : 256) == wanted) {
      entry = e;
      break;
    }
  }
  uint32_t bytes = Read32(entry + 8), offset = Read32(entry + 12);
  // Subtracting instead of adding keeps offset + bytes from wrapping in 32 bits, and the first
  // test keeps the difference from going below zero. The minimum of 40 covers the header fields
  // read next.
  if (offset > size || bytes > size - offset || bytes < 40) return false;
  const BYTE* dib = data + offset;
  uint32_t headerSize = Read32(dib);
  int32_t width = static_cast<int32_t>(Read32(dib + 4)), fullHeight = static_cast<int32_t>(Read32(dib + 8));
  uint16_t bpp = Read16(dib + 14);
  uint32_t compression = Read32(dib + 16), used = Read32(dib + 32);
  if (headerSize < 40 || headerSize > bytes || compression != 0) return false;
  // The stored height counts the colour rows and the mask rows together, 64 for a picture 32 high,
  // so it must be even.
  if (width <= 0 || width > 256 || fullHeight <= 0 || fullHeight > 512 || fullHeight % 2) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  int height = fullHeight / 2;
  // A count of 0 means a full palette, such as 16 colours at 4 bits per pixel.
  size_t colors = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
  if (colors > 256) return false;
  // Rows are padded to 4 bytes: 17 pixels at 24 bits are 51 bytes and take 52.
  size_t xorStride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t table = headerSize, pixels = table + colors * 4, mask = pixels + xorStride * height;
  bool hasMask = mask + andStride * height <= bytes;
  // Only 32-bit pictures may lack the mask, because their alpha can replace it.
  if (mask > bytes || (!hasMask && bpp != 32)) return false;
  out.width = width;
  out.height = height;
  // In a cursor file these directory fields hold the hot spot. In an icon file they mean something
  // else, so the centre is used.
  out.hotX = type == 2 ? Read16(entry + 4) : width / 2;
  out.hotY = type == 2 ? Read16(entry + 6) : height / 2;
  out.argb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    // The file stores its bottom row first; reading from the far end makes argb top-down.
    const BYTE* row = dib + pixels + (height - 1 - y) * xorStride;
    const BYTE* andRow = dib + mask + (height - 1 - y) * andStride;
    for (int x = 0; x < width; ++x) {
      uint32_t rgb = 0, alpha = 0xFF;
      if (bpp <= 8) {
        int bit = x * bpp;
        // The leftmost pixel sits in the high bits. At 4 bits, x = 3 gives bit 12: byte 1, shift
        // 0, the low half.
        int index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1);
        // An index beyond the palette leaves the pixel black instead of reading past the table.
        if (static_cast<size_t>(index) < colors) {
          const BYTE* q = dib + table + index * 4;
          rgb = (q[2] << 16) | (q[1] << 8) | q[0];
        }
      } else if (bpp == 24) {
        const BYTE* q = row + x * 3;
        rgb = (q[2] << 16) | (q[1] << 8) | q[0];
      } else {
        const BYTE* q = row + x * 4;
        rgb = (q[2] << 16) | (q[1] << 8) | q[0];
        alpha = q[3];
      }
      bool transparent = hasMask && ((andRow[x / 8] >> (7 - x % 8)) & 1);
      // Without a mask, alpha is cut at 128. The result is either fully opaque or fully clear,
      // with no partial transparency.
      if (bpp == 32 && !hasMask) transparent = alpha < 128;
      out.argb[static_cast<size_t>(y) * width + x] = transparent ? 0 : (0xFF000000u | rgb);
    }
  }
  return true;
}

namespace {

bool LoadIconResource(LPCSTR name, LPCSTR type, int wanted, IconImage& out) {
  HRSRC r = FindResource(nullptr, name, type);
  if (!r) return false;
  // The resource must hold a whole icon file with its directory, as its bytes go to the parser
  // unchanged.
  const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, r)));
  return ParseIconFile(data, SizeofResource(nullptr, r), wanted, out);
}

// A GDI icon of the picture: the colour image black where transparent, the mask 1 there.
HICON IconOf(const IconImage& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width;
  // The negative height asks for a top-down bitmap, matching the row order of argb.
  info.bmiHeader.biHeight = -image.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return nullptr;
  // DIB rows are padded to 4 bytes, CreateBitmap rows to 2: a width of 33 gives 100 and 6.
  int stride = (image.width * 3 + 3) & ~3, maskStride = ((image.width + 15) / 16) * 2;
  std::vector<BYTE> mask(static_cast<size_t>(maskStride) * image.height, 0);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.argb[static_cast<size_t>(y) * image.width + x];
      BYTE* q = static_cast<BYTE*>(bits) + y * stride + x * 3;
      if (p >> 24) {
        q[0] = p & 0xFF;
        q[1] = (p >> 8) & 0xFF;
        q[2] = (p >> 16) & 0xFF;
      } else {
        // Black matters here: drawing an icon XORs the colour over the background the mask has
        // kept, and any other value would tint it.
        q[0] = q[1] = q[2] = 0;
        mask[y * maskStride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      }
    }
  }
  HBITMAP maskBitmap = CreateBitmap(image.width, image.height, 1, 1, mask.data());
  ICONINFO ii{TRUE, static_cast<DWORD>(image.hotX), static_cast<DWORD>(image.hotY), maskBitmap, color};
  HICON icon = CreateIconIndirect(&ii);
  // CreateIconIndirect copies both bitmaps, so these are still ours to delete.
  DeleteObject(maskBitmap);
  DeleteObject(color);
  return icon;
}

// The information icon: a blue disc with a white "i", 32 x 32.
HICON InformationIcon() {
  static HICON icon = [] {
    IconImage image;
    image.width = image.height = 32;
    image.argb.assign(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // Doubled coordinates put the centre between pixels 15 and 16 without fractions. The disc
        // then has radius 30, that is 15 pixels, and the dark rim starts at 28.
        int dx = 2 * x - 31, dy = 2 * y - 31;
        int d = dx * dx + dy * dy;
        if (d <= 30 * 30) image.argb[y * 32 + x] = d >= 28 * 28 ? 0xFF000080u : 0xFF2050E0u;
      }
    }
    auto white = [&](int x0, int y0, int x1, int y1) {
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) image.argb[y * 32 + x] = 0xFFFFFFFFu;
    };
    white(14, 7, 18, 11);    // the dot
    white(14, 13, 18, 25);   // the stem
    white(12, 13, 14, 15);
    white(12, 23, 20, 25);
    return IconOf(image);
  }();
  return icon;
}

SDL_Cursor* SdlCursorOf(Cursor* c) {
  if (c->sdl) return c->sdl;
  if (c->system >= 0) {
    c->sdl = SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(c->system));
  } else if (!c->argb.empty()) {
    // The surface borrows the pixels of argb without copying them, so it is freed here while argb
    // still exists.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(c->argb.data(), c->width, c->height, 32, c->width * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (s) {
      c->sdl = SDL_CreateColorCursor(s, c->hotX, c->hotY);
      SDL_FreeSurface(s);
    }
  }
  return c->sdl;
}

}  // namespace

void ApplyCursorOnWindowThread() {
  // Reads and clears the flag in one step, so a SetCursor arriving later raises it again.
  if (!g_changed.exchange(false) || !VideoReady()) return;
  Cursor* c;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    c = g_current;
  }
  // The dummy driver has no cursors: there is nothing to show.
  if (c) {
    if (SDL_Cursor* s = SdlCursorOf(c)) SDL_SetCursor(s);
  }
}

}  // namespace user

using namespace user;

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  if (!instance) return reinterpret_cast<HCURSOR>(SystemCursor(name));
  if (!name) return nullptr;
  // As in Windows, a cursor resource is loaded once and its handle shared by every later load.
  static auto* loaded = new std::map<std::string, HCURSOR>;
  // An integer name has no text to read, so 5 becomes the key "#5".
  std::string key = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name)) : std::string(name);
  {
    // The lock ends with this block because Register takes it again further down.
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = loaded->find(key);
    if (found != loaded->end()) return found->second;
  }
  IconImage image;
  if (!LoadIconResource(name, RT_CURSOR, 32, image)) return nullptr;
  auto* c = new Cursor;
  c->shared = true;
  c->width = image.width;
  c->height = image.height;
  c->hotX = image.hotX;
  c->hotY = image.hotY;
  c->argb = std::move(image.argb);
  HCURSOR cursor = reinterpret_cast<HCURSOR>(Register(c));
  std::lock_guard<std::mutex> hold(g_lock);
  // If another thread stored the same key meanwhile, emplace keeps that entry and its handle is
  // returned.
  return loaded->emplace(key, cursor).first->second;
}

HCURSOR CreateCursor(HINSTANCE instance, int hotX, int hotY, int width, int height, const void* andPlane,
                     const void* xorPlane) {
  (void)instance;
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andPlane || !xorPlane) return nullptr;
  auto* c = new Cursor;
  c->width = width;
  c->height = height;
  c->hotX = hotX;
  c->hotY = hotY;
  c->argb.assign(static_cast<size_t>(width) * height, 0);
  // Plane rows are padded to 2 bytes, so a width of 17 takes 4 bytes.
  int stride = ((width + 15) / 16) * 2;
  const BYTE* a = static_cast<const BYTE*>(andPlane);
  const BYTE* x = static_cast<const BYTE*>(xorPlane);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      int i = row * stride + col / 8, bit = 7 - col % 8;
      // AND 1 with XOR 0 is transparent, AND 0 with XOR 1 white, and both 0 black.
      bool andBit = (a[i] >> bit) & 1, xorBit = (x[i] >> bit) & 1;
      // Differs from Windows: a pixel that inverts the screen (both bits set) is drawn black.
      uint32_t p = andBit && !xorBit ? 0 : (!andBit && xorBit ? 0xFFFFFFFFu : 0xFF000000u);
      c->argb[static_cast<size_t>(row) * width + col] = p;
    }
  }
  return reinterpret_cast<HCURSOR>(Register(c));
}

BOOL DestroyCursor(HCURSOR cursor) {
  Cursor* c = FindCursor(cursor);
  // System shapes and resource cursors are shared by their users, and the current cursor is still
  // in use, so all of these are refused.
  if (!c || c->system >= 0 || c->shared || c == g_current) return FALSE;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    // Taken out of the set before the delete, so that FindCursor no longer finds it.
    g_cursors.erase(c);
  }
  if (c->sdl && IsWindowThread()) SDL_FreeCursor(c->sdl);
  delete c;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  Cursor* c = FindCursor(cursor);
  Cursor* old;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    old = g_current;
    // An unknown handle changes nothing, whereas null is accepted and clears g_current.
    if (cursor && !c) return reinterpret_cast<HCURSOR>(old);
    if (old == c) return reinterpret_cast<HCURSOR>(old);
    g_current = c;
  }
  // Raised after g_current is stored, so whoever sees the flag also finds the new cursor.
  g_changed = true;
  if (IsWindowThread()) ApplyCursorOnWindowThread();
  else Wake();
  return reinterpret_cast<HCURSOR>(old);
}

HCURSOR GetCursor() {
  std::lock_guard<std::mutex> hold(g_lock);
  return reinterpret_cast<HCURSOR>(g_current);
}

int ShowCursor(BOOL show) {
  // A counter, not a switch: two hides take it from 0 to -2, and two shows are needed before the
  // cursor is visible again.
  g_showCount += show ? 1 : -1;
  if (IsWindowThread() && VideoReady()) SDL_ShowCursor(g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return g_showCount;
}

HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
  if (!instance) return (name == IDI_INFORMATION || name == IDI_APPLICATION) ? InformationIcon() : nullptr;
  IconImage image;
  // A failed parse leaves image untouched, so the second resource type starts from an empty one.
  if (!LoadIconResource(name, RT_ICON, 32, image) && !LoadIconResource(name, RT_GROUP_ICON, 32, image)) return nullptr;
  return IconOf(image);
}

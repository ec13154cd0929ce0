// CSurface sources: bitmap resources, .bmp files, bitmap handles and packed DIBs, the screen; and the
// way back to a .bmp file image.
#include "gfx/bmp_format.h"
#include "gfx/surface.h"
#include "gfx/surface_guard.h"
#include "gfx/surface_internal.h"
#include "platform/base/files.h"
#include "platform/base/kernel.h"
#include "platform/base/resource.h"
#include "platform/user/winuser.h"
#include "util/files.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

using namespace surface_rules;

namespace {

constexpr size_t kFileHeaderBytes = 14;

// The bytes of a .bmp file of at most kMaxBmpFileBytes; nothing is read past the 14-byte header
// unless it starts with "BM".
bool ReadBmpFile(const CString& path, std::vector<BYTE>& bytes) {
  HANDLE file = CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD size = GetFileSize(file, nullptr);
  bool ok = size != INVALID_FILE_SIZE && size >= kFileHeaderBytes && size <= kMaxBmpFileBytes;
  DWORD got = 0;
  if (ok) {
    bytes.assign(size, 0);
    ok = ReadFile(file, bytes.data(), kFileHeaderBytes, &got, nullptr) && got == kFileHeaderBytes &&
         bytes[0] == 'B' && bytes[1] == 'M';
  }
  if (ok) {
    DWORD rest = size - static_cast<DWORD>(kFileHeaderBytes);
    ok = ReadFile(file, bytes.data() + kFileHeaderBytes, rest, &got, nullptr) && got == rest;
  }
  CloseHandle(file);
  return ok;
}

// The 14-byte file header in front of a packed DIB of `packedBytes` bytes.
BITMAPFILEHEADER FileHeaderFor(const BITMAPINFOHEADER& h, size_t packedBytes) {
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfSize = static_cast<DWORD>(kFileHeaderBytes + packedBytes);
  DWORD colours = h.biBitCount <= 8 ? (1u << h.biBitCount) : 0;
  header.bfOffBits = h.biSize + colours * 4 + static_cast<DWORD>(kFileHeaderBytes);
  return header;
}

}  // namespace

// Makes the DIB section of a checked layout, copies its pixels in and adopts it with `info`.
BOOL CSurface::AdoptLayout(const BmpLayout& layout, const BYTE* data, BITMAPINFO* info, const CString& tag,
                           COLORREF key) {
  const auto* description = reinterpret_cast<const BITMAPINFO*>(layout.info.data());
  void* bits = nullptr;
  HBITMAP image = ::CreateDIBSection(nullptr, description, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (image == nullptr || bits == nullptr) {
    if (image != nullptr) ::DeleteObject(image);
    return FALSE;
  }
  std::vector<BYTE> turned;
  std::memcpy(bits, BmpPixels(layout, data, turned), layout.pixelBytes);
  m_info = info;
  AdoptHandle(image);
  m_colorCount = ColorCountOf(description->bmiHeader);
  m_originTag = tag;
  RebuildPalette();
  SetKeyColor(key);
  return TRUE;
}

BOOL CSurface::LoadBitmap(HINSTANCE module, UINT id, COLORREF key) {
  return LoadBitmapResource(module, MAKEINTRESOURCE(id & 0xFFFF), key);
}

BOOL CSurface::LoadBitmap(HINSTANCE module, LPCSTR name, COLORREF key) { return LoadBitmapResource(module, name, key); }

BOOL CSurface::LoadBitmap(HINSTANCE module, int id, COLORREF key) {
  return LoadBitmap(module, static_cast<UINT>(id), key);
}

// Differs from Windows: there is no LoadImage here; the DIB section is made from the resource's packed
// DIB directly, after the same checks a file gets.
BOOL CSurface::LoadBitmapResource(HINSTANCE module, LPCSTR name, COLORREF key) {
  if (!m_originTag.IsEmpty()) Destroy();
  if (module == nullptr) module = AfxGetInstanceHandle();
  HRSRC found = FindResource(module, name, RT_BITMAP);
  if (found == nullptr) return FALSE;
  HGLOBAL loaded = LoadResource(module, found);
  const BYTE* data = static_cast<const BYTE*>(LockResource(loaded));
  DWORD size = SizeofResource(module, found);
  BmpLayout layout;
  if (data == nullptr || !ParsePackedDib(data, size, &layout)) return FALSE;
  // The info is a view into the resource, so its header must be the plain 40-byte bottom-up kind.
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(data);
  if (header->biSize != sizeof(BITMAPINFOHEADER) || layout.topDown) return FALSE;
  auto* view = const_cast<BITMAPINFO*>(reinterpret_cast<const BITMAPINFO*>(data));
  if (!AdoptLayout(layout, data, view, "RESOURCE_BITMAP", key)) return FALSE;
  m_resourceData = loaded;
  return TRUE;
}

BOOL CSurface::LoadFile(LPCSTR path, COLORREF key) { return LoadFile(CString(path), key); }

// A .bmp file is outside input: it is read once, whole, checked (ParseBmpFile) and only then made into
// an image from the same bytes, so a file that changes between the checks and the use cannot slip by.
BOOL CSurface::LoadFile(const CString& path, COLORREF key) {
  if (!m_originTag.IsEmpty()) Destroy();
  if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return FALSE;
  std::vector<BYTE> bytes;
  if (!ReadBmpFile(path, bytes)) return FALSE;
  BmpLayout layout;
  if (!ParseBmpFile(bytes.data(), bytes.size(), &layout)) return FALSE;
  BYTE* block = new (std::nothrow) BYTE[kOwnedInfoBytes]();
  if (block == nullptr) return FALSE;
  std::memcpy(block, layout.info.data(), layout.info.size());
  if (!AdoptLayout(layout, bytes.data(), reinterpret_cast<BITMAPINFO*>(block), path + "|ALLOC_INFO|LOAD_FILE",
                   key)) {
    delete[] block;
    return FALSE;
  }
  return TRUE;
}

BOOL CSurface::Attach(HANDLE image, COLORREF key) {
  if (!m_originTag.IsEmpty()) Destroy();
  if (image == nullptr) return FALSE;
  BITMAP desc{};
  if (::GetObjectType(image) == OBJ_BITMAP && ::GetObject(image, sizeof desc, &desc) != 0) {
    BITMAPINFO* info = BuildBitmapInfo(desc.bmBitsPixel * desc.bmPlanes, desc.bmWidth, desc.bmHeight);
    if (info == nullptr) return FALSE;
    m_info = info;
    AdoptHandle(static_cast<HBITMAP>(image));
    m_colorCount = ColorCountOf(info->bmiHeader);
    m_originTag = "ATTACH_BITMAP|ALLOC_INFO";
    RebuildPalette();
    SetKeyColor(key);
    return TRUE;
  }
  if (GlobalSize(image) != 0) {
    HBITMAP bitmap = CreateBitmapFromPackedDib(image);
    if (bitmap == nullptr) return FALSE;
    if (Attach(bitmap, key)) {
      m_originTag = "CREATE_BITMAP|ALLOC_INFO";   // so that Destroy deletes the bitmap made here
      return TRUE;
    }
    ::DeleteObject(bitmap);
  }
  return FALSE;
}

HGLOBAL PackDib(HANDLE image, void** pixels) {
  if (image == nullptr) return nullptr;
  BITMAP desc{};
  if (::GetObjectType(image) != OBJ_BITMAP || ::GetObject(image, sizeof desc, &desc) == 0) {
    size_t size = GlobalSize(image);
    if (size == 0) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    if (copy == nullptr) return nullptr;
    std::memcpy(GlobalLock(copy), GlobalLock(image), size);
    GlobalUnlock(image);
    GlobalUnlock(copy);
    return copy;
  }
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = desc.bmWidth;
  h.biHeight = desc.bmHeight;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(desc.bmPlanes * desc.bmBitsPixel);
  h.biCompression = BI_RGB;
  size_t colours = h.biBitCount <= 8 ? (size_t(1) << h.biBitCount) : 0;
  size_t headBytes = sizeof h + colours * sizeof(RGBQUAD);

  HDC screen = ::CreateCompatibleDC(nullptr);
  HPALETTE previous = ::SelectPalette(screen, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)), FALSE);
  ::RealizePalette(screen);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, headBytes);
  if (block != nullptr) {
    auto* info = static_cast<BITMAPINFO*>(GlobalLock(block));
    info->bmiHeader = h;
    ::GetDIBits(screen, static_cast<HBITMAP>(image), 0, static_cast<UINT>(h.biHeight), nullptr, info, DIB_RGB_COLORS);
    if (info->bmiHeader.biSizeImage == 0)
      info->bmiHeader.biSizeImage = static_cast<DWORD>(RowBytes(h.biBitCount, h.biWidth) * h.biHeight);
    size_t total = headBytes + info->bmiHeader.biSizeImage;
    GlobalUnlock(block);
    HGLOBAL grown = GlobalReAlloc(block, total, 0);
    if (grown == nullptr) {
      GlobalFree(block);
      block = nullptr;
    } else {
      block = grown;
      auto* packed = static_cast<BYTE*>(GlobalLock(block));
      BYTE* start = packed + headBytes;
      if (::GetDIBits(screen, static_cast<HBITMAP>(image), 0, static_cast<UINT>(h.biHeight), start,
                      reinterpret_cast<BITMAPINFO*>(packed), DIB_RGB_COLORS) == 0) {
        GlobalUnlock(block);
        GlobalFree(block);
        block = nullptr;
      } else if (pixels != nullptr) {
        *pixels = start;
      }
    }
  }
  ::SelectPalette(screen, previous, FALSE);
  ::DeleteDC(screen);
  return block;
}

HBITMAP CreateBitmapFromPackedDib(HANDLE packed) {
  if (packed == nullptr) return nullptr;
  size_t size = GlobalSize(packed);
  if (size == 0) {
    HGLOBAL copy = PackDib(packed, nullptr);
    if (copy == nullptr) return nullptr;
    HBITMAP bitmap = CreateBitmapFromPackedDib(copy);
    GlobalFree(copy);
    return bitmap;
  }
  // A block handed in is checked against its own size before its header is believed.
  const BYTE* data = static_cast<const BYTE*>(GlobalLock(packed));
  BmpLayout layout;
  HBITMAP bitmap = nullptr;
  if (data != nullptr && ParsePackedDib(data, size, &layout)) {
    // Our screen is true colour (no RC_PALETTE), so no palette needs realising for the conversion.
    std::vector<BYTE> turned;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(layout.info.data());
    HDC screen = ::CreateCompatibleDC(nullptr);
    bitmap = ::CreateDIBitmap(screen, &info->bmiHeader, CBM_INIT, BmpPixels(layout, data, turned), info,
                              DIB_RGB_COLORS);
    ::DeleteDC(screen);
  }
  GlobalUnlock(packed);
  return bitmap;
}

void* CSurface::ToBmpImage(int* length) {
  if (m_hObject == nullptr) return nullptr;
  Lock();
  HGLOBAL packed = PackDib(m_hObject, nullptr);
  Unlock();
  if (packed == nullptr) return nullptr;
  size_t size = GlobalSize(packed);
  const auto* dib = static_cast<const BYTE*>(GlobalLock(packed));
  BITMAPFILEHEADER header = FileHeaderFor(*reinterpret_cast<const BITMAPINFOHEADER*>(dib), size);
  BYTE* image = new (std::nothrow) BYTE[kFileHeaderBytes + size];
  if (image != nullptr) {
    std::memcpy(image, &header, kFileHeaderBytes);
    std::memcpy(image + kFileHeaderBytes, dib, size);
    if (length != nullptr) *length = static_cast<int>(kFileHeaderBytes + size);
  }
  GlobalUnlock(packed);
  GlobalFree(packed);
  return image;
}

void FreeBmpImage(void* image) { delete[] static_cast<BYTE*>(image); }

// The file replaces any old one only once it is complete: CloseHandle commits it, so its answer counts
// as much as the writes'.
BOOL CSurface::SaveFile(LPCSTR path) {
  if (m_hObject == nullptr || path == nullptr) return FALSE;
  Lock();
  HGLOBAL packed = PackDib(m_hObject, nullptr);
  Unlock();
  if (packed == nullptr) return FALSE;
  size_t size = GlobalSize(packed);
  const auto* dib = static_cast<const BYTE*>(GlobalLock(packed));
  BITMAPFILEHEADER header = FileHeaderFor(*reinterpret_cast<const BITMAPINFOHEADER*>(dib), size);
  std::optional<SECURITY_ATTRIBUTES> everyone = EveryoneAccess("Everyone");
  HANDLE file = CreateFile(path, GENERIC_WRITE, 0, everyone ? &*everyone : nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_ARCHIVE, nullptr);
  BOOL saved = FALSE;
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    saved = WriteFile(file, &header, kFileHeaderBytes, &written, nullptr) && written == kFileHeaderBytes;
    saved = saved && WriteFile(file, dib, static_cast<DWORD>(size), &written, nullptr) && written == size;
    if (!CloseHandle(file)) saved = FALSE;
  }
  GlobalUnlock(packed);
  GlobalFree(packed);
  return saved;
}

// The screen rectangle, clipped to the screen, lands at (x, y) shifted by what was cut off on the left
// and top.
BOOL CSurface::GrabScreen(int x, int y, int w, int h, int sx, int sy) {
  if (w == 0) w = m_width;
  if (h == 0) h = m_height;
  RECT from{std::max(sx, 0), std::max(sy, 0), std::min(sx + w, ::GetSystemMetrics(SM_CXSCREEN)),
            std::min(sy + h, ::GetSystemMetrics(SM_CYSCREEN))};
  if (from.right <= from.left || from.bottom <= from.top) return FALSE;
  HWND desktop = ::GetDesktopWindow();
  HDC screenDC = ::GetWindowDC(desktop);
  if (screenDC == nullptr) return FALSE;
  CDC screen;
  screen.Attach(screenDC);
  BOOL copied = Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) {
    return dc.BitBlt(sx < 0 ? x - sx : x, sy < 0 ? y - sy : y, from.right - from.left, from.bottom - from.top,
                     &screen, from.left, from.top, SRCCOPY);
  });
  ::ReleaseDC(desktop, screen.Detach());
  return copied;
}

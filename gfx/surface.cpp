// CSurface: construction, descriptions, palette, destruction, queries, the lock and the guarded
// operations that draw through a CGuardedDC.
#include "gfx/surface.h"

#include "gfx/guarded_dc.h"
#include "gfx/surface_guard.h"
#include "gfx/surface_internal.h"
#include "platform/base/kernel.h"
#include "platform/base/resource.h"
#include "platform/user/winuser.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace surface_rules;

namespace {

// 40 bytes of header and 256 entries of 4 bytes: 40 + 1024 = 1064. The size is the same for each
// depth, so the 16-bit masks and the shorter tables fit too.
constexpr size_t kInfoBlockBytes = 1064;       // header + 256 colour entries

// Takes red, green, blue, while RGBQUAD stores blue first; going through here keeps the colour
// tables below readable in the usual order.
RGBQUAD Quad(BYTE r, BYTE g, BYTE b) { return RGBQUAD{b, g, r, 0}; }

// The sixteen standard colours, as red, green, blue.
constexpr BYTE kSixteen[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Our 256-colour default table: ten fixed colours, a 6 x 6 x 6 cube of the levels 0, 51, ... 255,
// a twenty-step grey ramp and ten more fixed colours ending in white.
void FillDefault256(RGBQUAD* table) {
  static constexpr BYTE kFirst[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                         {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                         {64, 64, 64},  {96, 96, 96}};
  static constexpr BYTE kLast[10][3] = {{160, 160, 160}, {224, 224, 224}, {128, 128, 128}, {255, 0, 0},
                                        {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                                        {0, 255, 255},   {255, 255, 255}};
  // One index runs through the four parts, which must add up to the whole table: 10 + 216 + 20 +
  // 10 = 256. A part made longer without shortening another would write past the entries
  // BuildBitmapInfo allocates.
  int n = 0;
  for (const auto& c : kFirst) table[n++] = Quad(c[0], c[1], c[2]);
  // Blue changes fastest, so a cube colour sits at 10 + 36 r + 6 g + b; r = 1, g = 0, b = 2 is
  // entry 48 and holds (51, 0, 102).
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) table[n++] = Quad(BYTE(r * 51), BYTE(g * 51), BYTE(b * 51));
  for (int k = 0; k < 20; ++k) {
    // Truncating division by 21 keeps the ramp clear of black and white, which the fixed colours
    // supply: k = 0 gives 12 and k = 19 gives 242.
    BYTE v = static_cast<BYTE>((k + 1) * 255 / 21);
    table[n++] = Quad(v, v, v);
  }
  for (const auto& c : kLast) table[n++] = Quad(c[0], c[1], c[2]);
}

}  // namespace

// Builds a description on the heap that the caller owns and must hand to FreeBitmapInfo. Answers
// null for a depth outside the list or when memory runs out; width and height are stored as given,
// unchecked here.
BITMAPINFO* BuildBitmapInfo(int bitsPerPixel, int width, int height) {
  // Depth 0 means the depth of the screen, read from a memory DC made to match it. The answer
  // still has to pass the depth test below.
  if (bitsPerPixel == 0) {
    HDC screen = ::CreateCompatibleDC(nullptr);
    bitsPerPixel = ::GetDeviceCaps(screen, BITSPIXEL);
    ::DeleteDC(screen);
  }
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return nullptr;
  // The trailing parentheses zero the block, so header fields and colour entries not set below are
  // 0. The nothrow form makes a shortage come back as null rather than as an exception.
  BYTE* block = new (std::nothrow) BYTE[kInfoBlockBytes]();
  if (block == nullptr) return nullptr;
  auto* info = reinterpret_cast<BITMAPINFO*>(block);
  BITMAPINFOHEADER& h = info->bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_RGB;
  // The table size follows from the depth, 2, 16 or 256 entries; above 8 bits the pixels hold
  // colours themselves and no table is counted.
  h.biClrUsed = bitsPerPixel <= 8 ? (1u << bitsPerPixel) : 0;
  // BI_RGB at 16 bits means 5-5-5, so 5-6-5 has to be spelled out with masks. The three DWORDs
  // take the place of the first three colour entries, right after the 40-byte header.
  if (bitsPerPixel == 16) {
    h.biCompression = BI_BITFIELDS;
    DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(info->bmiColors, masks, sizeof masks);
  } else if (bitsPerPixel == 1) {
    info->bmiColors[0] = Quad(0, 0, 0);
    info->bmiColors[1] = Quad(255, 255, 255);
  } else if (bitsPerPixel == 4) {
    for (int i = 0; i < 16; ++i) info->bmiColors[i] = Quad(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2]);
  } else if (bitsPerPixel == 8) {
    FillDefault256(info->bmiColors);
  }
  return info;
}

// The block was allocated as a BYTE array, so it must be deleted as one. Null is accepted, as
// delete[] ignores it.
void FreeBitmapInfo(BITMAPINFO* info) { delete[] reinterpret_cast<BYTE*>(info); }

// The other constructors delegate here, so the critical section is ready before any of them
// creates or attaches an image.
CSurface::CSurface() : m_lock(std::make_unique<CRITICAL_SECTION>()) { InitializeCriticalSection(m_lock.get()); }

// A constructor cannot answer Create's result; a caller that needs to know asks IsValid
// afterwards.
CSurface::CSurface(int bitsPerPixel, int width, int height, COLORREF key) : CSurface() {
  Create(bitsPerPixel, width, height, key);
}

CSurface::CSurface(HINSTANCE module, UINT id, COLORREF key) : CSurface() {
  LoadBitmapResource(module, MAKEINTRESOURCE(id & 0xFFFF), key);
}

CSurface::CSurface(HANDLE image, COLORREF key) : CSurface() { Attach(image, key); }

// The image and its description go while the members are still alive; the critical section goes
// last.
CSurface::~CSurface() {
  CSurface::Destroy();
  DeleteCriticalSection(m_lock.get());
}

// CreateFromInfo works from its own copy of the description, so the temporary one is freed whether
// or not it succeeds. An unsupported depth returns before CreateFromInfo runs and leaves the
// present image in place.
BOOL CSurface::Create(int bitsPerPixel, int width, int height, COLORREF key) {
  BITMAPINFO* info = BuildBitmapInfo(bitsPerPixel, width, height);
  if (info == nullptr) return FALSE;
  BOOL made = CreateFromInfo(info, nullptr, key);
  FreeBitmapInfo(info);
  return made;
}

// Releases the present image first, even when the new description is then refused. The source and
// pixels must therefore not belong to this surface, because Destroy would free them before they
// are read. Members are set only once the DIB section exists, so a failure halfway leaves no
// partial image behind.
BOOL CSurface::CreateFromInfo(const BITMAPINFO* source, const void* pixels, COLORREF key) {
  if (!m_originTag.IsEmpty()) Destroy();
  if (source == nullptr) return FALSE;
  const BITMAPINFOHEADER& sh = source->bmiHeader;
  int colorCount = ColorCountOf(sh);
  if (sh.biBitCount < 16 && colorCount > 256) return FALSE;
  if (sh.biHeight == INT32_MIN) return FALSE;   // no positive height to store
  // On success this block becomes m_info and is freed by Destroy; on the one failure after this
  // point it is deleted on the spot.
  BYTE* block = new (std::nothrow) BYTE[kOwnedInfoBytes]();
  if (block == nullptr) return FALSE;
  std::memcpy(block, source, DescriptionBytes(sh, colorCount));
  auto* info = reinterpret_cast<BITMAPINFO*>(block);
  BITMAPINFOHEADER& h = info->bmiHeader;
  // The copy is declared as a plain 40-byte header whatever size the source gave.
  h.biSize = sizeof(BITMAPINFOHEADER);
  // Our DIB sections are bottom-up: a top-down description is stored with its height made positive,
  // and its rows are turned over when they are copied in.
  bool topDown = h.biHeight < 0;
  if (topDown) h.biHeight = -h.biHeight;

  void* bits = nullptr;
  // No DC is needed, since DIB_RGB_COLORS takes the colours from the table in info. The pixel
  // memory belongs to the bitmap and disappears with it, so bits must never be freed separately.
  HBITMAP image = ::CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (image == nullptr) {
    delete[] block;
    return FALSE;
  }
  if (pixels != nullptr && bits != nullptr) {
    // No length comes with pixels, so the caller must supply at least row x height bytes, laid out
    // in the DIB's padded rows.
    size_t row = static_cast<size_t>(RowBytes(h.biBitCount, h.biWidth));
    const BYTE* from = static_cast<const BYTE*>(pixels);
    BYTE* to = static_cast<BYTE*>(bits);
    if (!topDown) {
      std::memcpy(to, from, row * static_cast<size_t>(h.biHeight));
    } else {
      // Turns the rows over: with a height of 3, stored row 0 (the bottom one) takes source row 2,
      // row 1 takes row 1 and row 2 takes row 0.
      for (LONG i = 0; i < h.biHeight; ++i) std::memcpy(to + row * i, from + row * (h.biHeight - 1 - i), row);
    }
  }
  // The order matters from here: RebuildPalette reads both m_info and m_colorCount, so they must
  // be set before it runs.
  m_info = info;
  AdoptHandle(image);
  m_colorCount = colorCount;
  // Destroy reads this tag. ALLOC_INFO makes it free m_info, and the absence of ATTACH_BITMAP
  // makes it delete the image; a non-empty tag also tells the next CreateFromInfo that there is
  // something to release.
  m_originTag = "CREATE_BITMAP|ALLOC_INFO";
  RebuildPalette();
  SetKeyColor(key);
  return TRUE;
}

// Finds the pixels by stepping over the header and whatever masks or colours follow it. Only a
// pointer is passed, so the caller must already know that the block is complete.
BOOL CSurface::CreateFromPackedDib(const BITMAPINFO* packed, COLORREF key) {
  if (packed == nullptr) return FALSE;
  const BITMAPINFOHEADER& h = packed->bmiHeader;
  size_t offset = DescriptionBytes(h, ColorCountOf(h));
  return CreateFromInfo(packed, reinterpret_cast<const BYTE*>(packed) + offset, key);
}

// Takes size and pixel address from the bitmap itself rather than from a description. Clearing the
// record first means that a failed GetObject leaves 0 and null; m_bits is also null for a bitmap
// that is not a DIB section.
void CSurface::AdoptHandle(HBITMAP image) {
  CGdiObject::Attach(image);
  std::memset(&m_bitmapDesc, 0, sizeof m_bitmapDesc);
  ::GetObject(image, sizeof m_bitmapDesc, &m_bitmapDesc);
  m_width = m_bitmapDesc.bmWidth;
  m_height = m_bitmapDesc.bmHeight;
  m_bits = m_bitmapDesc.bmBits;
}

// Leaves no palette when the colour count is 0, and SelectPaletteInto and GetNearestColor then do
// nothing to colours.
void CSurface::RebuildPalette() {
  m_palette.DeleteObject();
  if (m_colorCount >= 1 && m_colorCount <= 256 && m_info != nullptr) {
    // LOGPALETTE already contains one entry, so the block has room for one more than is used.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * m_colorCount);
    auto* logical = reinterpret_cast<LOGPALETTE*>(block.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(m_colorCount);
    for (int i = 0; i < m_colorCount; ++i) {
      const RGBQUAD& q = m_info->bmiColors[i];
      logical->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    m_palette.CreatePalette(logical);
  } else if (m_colorCount > 256) {
    // More than 256 colours cannot be listed one by one, so a halftone palette made for the
    // screen's kind of device stands in.
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    m_palette.CreateHalftonePalette(&screen);
  }
}

// May be called on an empty surface or twice in a row: each step tests its member, and the members
// are reset as it goes.
BOOL CSurface::Destroy() {
  // An open bracket's context goes first: while it holds the image, the image cannot be deleted.
  if (m_boundDC != nullptr) {
    // Ending the context selects the DC's initial bitmap again, which lets go of this image.
    delete m_boundDC;
    m_boundDC = nullptr;
  }
  if (m_hObject != nullptr) {
    // Each release runs whatever happened to the one before.
    if (m_originTag.Find("ATTACH_BITMAP") >= 0) {
      // An attached image belongs to whoever attached it, so the handle is dropped without being
      // deleted.
      CGdiObject::Detach();
    } else {
      // A resource image and a file image are deleted like any other; the tag only says how they came.
      ::DeleteObject(CGdiObject::Detach());
    }
  }
  m_hObject = nullptr;
  m_resourceData = nullptr;
  // The tag decides whether the description is ours to free, which is why it is emptied only at
  // the very end.
  if (m_info != nullptr && m_originTag.Find("ALLOC_INFO") >= 0) delete[] reinterpret_cast<BYTE*>(m_info);
  m_info = nullptr;
  m_bits = nullptr;
  m_width = m_height = m_colorCount = 0;
  std::memset(&m_bitmapDesc, 0, sizeof m_bitmapDesc);
  m_palette.DeleteObject();
  if (m_mask.GetSafeHandle() != nullptr) ::DeleteObject(m_mask.Detach());
  m_originTag.Empty();
  return TRUE;
}

// Takes the handle out first, so that Destroy finds no image to delete. The caller then owns the
// bitmap; description, palette and mask are gone.
HBITMAP CSurface::Detach() {
  HBITMAP image = static_cast<HBITMAP>(CGdiObject::Detach());
  Destroy();
  return image;
}

BOOL CSurface::IsValid() { return m_hObject != nullptr; }
CBitmap* CSurface::GetBitmap() { return m_hObject != nullptr ? this : nullptr; }
int CSurface::GetWidth() { return m_hObject != nullptr ? m_width : 0; }
int CSurface::GetHeight() { return m_hObject != nullptr ? m_height : 0; }

// Depends on the description, not on the handle: without m_info it answers 0, and GetBits answers
// null.
int CSurface::GetImageSize() {
  if (m_info == nullptr) return 0;
  const BITMAPINFOHEADER& h = m_info->bmiHeader;
  return RowBytes(h.biBitCount, h.biWidth) / 4 * h.biHeight * 4;
}

void* CSurface::GetBits(int* size) {
  // The size is left unwritten on this path, so a caller must test the pointer before using it.
  if (m_info == nullptr) return nullptr;
  if (size != nullptr) *size = GetImageSize();
  return m_bits;
}

BITMAPINFO* CSurface::GetInfo() { return m_info; }

// Rows are stored bottom-up, so y = 0 lies height - 1 rows into the memory and y = height - 1 at
// its start. Below 8 bits the answer is the byte that holds the pixel: x = 5 at 4 bits gives 20 /
// 8 = byte 2, and the caller picks the half. The caller must also keep x and y inside the image.
BYTE* CSurface::GetPixelAddress(int x, int y) {
  if (m_info == nullptr || m_bits == nullptr) return nullptr;
  const BITMAPINFOHEADER& h = m_info->bmiHeader;
  return static_cast<BYTE*>(m_bits) + x * h.biBitCount / 8 +
         static_cast<ptrdiff_t>(RowBytes(h.biBitCount, h.biWidth)) * (m_height - y - 1);
}

// The lock.

void CSurface::Lock() {
  // The owning thread may lock again and only raises the count. Other threads poll every 100 ms
  // until the owner is cleared.
  DWORD me = GetCurrentThreadId();
  for (;;) {
    DWORD owner = m_ownerThread.load(std::memory_order_acquire);
    if (owner == 0 || owner == me) break;
    Sleep(100);
  }
  if (m_ownerThread.load(std::memory_order_acquire) != me) {
    // Two waiting threads can both see owner 0 and leave the loop; the critical section lets one
    // in and holds the other here. m_lockCount needs no atomic, since it is changed only by the
    // thread that owns the lock.
    EnterCriticalSection(m_lock.get());
    m_ownerThread.store(me, std::memory_order_release);
    m_lockCount = 0;
  }
  ++m_lockCount;
}

void CSurface::Unlock() {
  // A call from a thread that does not hold the lock changes nothing.
  if (m_ownerThread.load(std::memory_order_acquire) != GetCurrentThreadId()) return;
  // After two Locks the first Unlock goes from 2 to 1 and returns; the second reaches 0 and
  // releases.
  if (--m_lockCount > 0) return;
  // The owner is cleared before the critical section is left. The other way round, the next thread
  // could enter and store its id, and this 0 would then wipe it out.
  m_ownerThread.store(0, std::memory_order_release);
  LeaveCriticalSection(m_lock.get());
}

// Keeps the lock until EndDraw, so each BeginDraw needs an EndDraw on the same thread. A second
// BeginDraw ends the first one's context, with its selections, and starts afresh.
void CSurface::BeginDraw() {
  Lock();
  // A bitmap can be selected into only one DC at a time, so the old context must release it before
  // BindSurface selects it again.
  if (m_boundDC != nullptr) {
    delete m_boundDC;
    m_boundDC = nullptr;
  }
  m_boundDC = new CGuardedDC;
  m_boundDC->BindSurface(this);
  SelectPaletteInto(m_boundDC);
}

void CSurface::EndDraw() {
  // The context goes before the lock does, so the next thread finds the image free to be selected.
  if (m_boundDC != nullptr) {
    delete m_boundDC;
    m_boundDC = nullptr;
  }
  Unlock();
}

void CSurface::SelectPaletteInto(CDC* dc) {
  if (dc == nullptr || m_palette.GetSafeHandle() == nullptr) return;
  // The palette stays selected until the DC is restored or deleted, which is why Destroy ends the
  // bracket's context before it deletes m_palette.
  dc->SelectPalette(&m_palette, FALSE);
  dc->RealizePalette();
}

// Looks the colour up in the surface's own palette without a DC. With no palette, or when the
// entry cannot be read, the colour comes back unchanged.
COLORREF CSurface::GetNearestColor(COLORREF color) {
  if (m_palette.GetSafeHandle() == nullptr) return color;
  UINT index = m_palette.GetNearestPaletteIndex(color);
  PALETTEENTRY entry{};
  if (m_palette.GetPaletteEntries(index, 1, &entry) != 1) return color;
  return RGB(entry.peRed, entry.peGreen, entry.peBlue);
}

// Colours, modes and text.

COLORREF CSurface::SetTextColor(COLORREF color) {
  // A context that owns its DC deletes it at the end, and the colour goes with it. A borrowed
  // handle returns to its lender with the colour still set, so settings meant for later calls
  // belong inside a BeginDraw bracket.
  return Guarded<COLORREF>(0, [&](CGuardedDC& dc) { return dc.SetTextColor(color); });
}
COLORREF CSurface::GetTextColor() {
  // The first argument is the fallback answer. Here 0 is also black, so the two cannot be told
  // apart.
  return Guarded<COLORREF>(0, [&](CGuardedDC& dc) { return dc.GetTextColor(); });
}
COLORREF CSurface::SetBkColor(COLORREF color) {
  return Guarded<COLORREF>(0, [&](CGuardedDC& dc) { return dc.SetBkColor(color); });
}
COLORREF CSurface::GetBkColor() {
  return Guarded<COLORREF>(0, [&](CGuardedDC& dc) { return dc.GetBkColor(); });
}
int CSurface::SetBkMode(int mode) {
  return Guarded<int>(2, [&](CGuardedDC& dc) { return dc.SetBkMode(mode); });
}
int CSurface::GetBkMode() {
  return Guarded<int>(0, [&](CGuardedDC& dc) { return dc.GetBkMode(); });
}
int CSurface::SetMapMode(int mode) {
  // BindSurface and BorrowFrom both set MM_TEXT, so the next guarded context starts in that mode
  // again.
  return Guarded<int>(2, [&](CGuardedDC& dc) { return dc.SetMapMode(mode); });
}
int CSurface::GetMapMode() {
  return Guarded<int>(0, [&](CGuardedDC& dc) { return dc.GetMapMode(); });
}

BOOL CSurface::TextOut(int x, int y, const CString& text) {
  return Guarded<BOOL>(0, [&](CGuardedDC& dc) { return dc.TextOut(x, y, text, text.GetLength()); });
}
BOOL CSurface::TextOut(int x, int y, LPCSTR text, int length) {
  return Guarded<BOOL>(0, [&](CGuardedDC& dc) { return dc.TextOut(x, y, text, length); });
}

void CSurface::TextOutFont(int x, int y, const CString& text, COLORREF color, int pointSize, const CString& face) {
  TextOutFont(x, y, text, text.GetLength(), color, pointSize, face);
}

namespace {

// The font of TextOutFont and DrawTextFont: made for the call when a face is named, selected by the
// select rule and taken out again afterwards.
class CallFont {
 public:
  CallFont(CGuardedDC& dc, int pointSize, LPCSTR face) : m_dc(dc) {
    // With no face, or when the font cannot be made, the text is drawn in whatever font the DC
    // holds, and the destructor has nothing to undo.
    if (face == nullptr || face[0] == '\0') return;
    // CreatePointFont counts in tenths of a point: 120 is a 12-point font.
    if (!m_font.CreatePointFont(pointSize, face)) return;
    m_displaced = m_dc.SelectObject(&m_font);
    m_made = true;
  }
  ~CallFont() {
    if (!m_made) return;
    // The base-class call goes round the select rule, which would select the recorded font and
    // then count this as one more selection. The font has to leave the DC before it is deleted.
    m_dc.CDC::SelectObject(m_displaced);
    m_font.DeleteObject();
  }
  CallFont(const CallFont&) = delete;
  CallFont& operator=(const CallFont&) = delete;

 private:
  CGuardedDC& m_dc;
  CFont m_font;
  CFont* m_displaced = nullptr;
  bool m_made = false;
};

}  // namespace

void CSurface::TextOutFont(int x, int y, LPCSTR text, int length, COLORREF color, int pointSize, LPCSTR face) {
  Guarded([&](CGuardedDC& dc) {
    // Stays alive to the end of the lambda, so the font is selected while the text is drawn and
    // gone before dc ends.
    CallFont font(dc, pointSize, face);
    // CLR_INVALID means that the DC keeps its present text colour.
    if (color != CLR_INVALID) dc.SetTextColor(color);
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(x, y, text, length);
  });
}

int CSurface::DrawText(const CString& text, LPRECT rect, UINT format) {
  return Guarded<int>(0, [&](CGuardedDC& dc) { return dc.DrawText(text, text.GetLength(), rect, format); });
}
int CSurface::DrawText(LPCSTR text, int length, LPRECT rect, UINT format) {
  return Guarded<int>(0, [&](CGuardedDC& dc) { return dc.DrawText(text, length, rect, format); });
}

int CSurface::DrawTextFont(const CString& text, LPRECT rect, UINT format, COLORREF color, int pointSize,
                           const CString& face) {
  // A length of -1 makes DrawText stop at the terminating null; TextOutFont above passes the
  // string's own length instead.
  return DrawTextFont(text, -1, rect, format, color, pointSize, face);
}

int CSurface::DrawTextFont(LPCSTR text, int length, LPRECT rect, UINT format, COLORREF color, int pointSize,
                           LPCSTR face) {
  return Guarded<int>(0, [&](CGuardedDC& dc) {
    CallFont font(dc, pointSize, face);
    if (color != CLR_INVALID) dc.SetTextColor(color);
    dc.SetBkMode(TRANSPARENT);
    return dc.DrawText(text, length, rect, format);
  });
}

// DT_CALCRECT makes DrawText measure the text and write the extent into rect without drawing, so
// the colour 0 has no effect. Without a word-break flag, lines end only where the text has line
// breaks.
void CSurface::CalcTextRect(const CString& text, LPRECT rect, int pointSize, const CString& face) {
  DrawTextFont(static_cast<LPCSTR>(text), -1, rect, DT_CALCRECT | DT_EXTERNALLEADING | DT_EXPANDTABS, 0, pointSize,
               static_cast<LPCSTR>(face));
}

// Pixels and fills.

COLORREF CSurface::GetPixel(int x, int y) {
  // GDI also answers CLR_INVALID for a point outside the image or the clip region.
  return Guarded<COLORREF>(CLR_INVALID, [&](CGuardedDC& dc) { return dc.GetPixel(x, y); });
}
COLORREF CSurface::GetPixel(POINT point) { return GetPixel(point.x, point.y); }
// Answers the colour really stored, which can differ from the one asked for on a palette image;
// SetPixelV answers only whether it worked.
COLORREF CSurface::SetPixel(int x, int y, COLORREF color) {
  return Guarded<COLORREF>(CLR_INVALID, [&](CGuardedDC& dc) { return dc.SetPixel(x, y, color); });
}
COLORREF CSurface::SetPixel(POINT point, COLORREF color) { return SetPixel(point.x, point.y, color); }
BOOL CSurface::SetPixelV(int x, int y, COLORREF color) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.SetPixelV(x, y, color); });
}
BOOL CSurface::SetPixelV(POINT point, COLORREF color) { return SetPixelV(point.x, point.y, color); }
void CSurface::FillSolidRect(LPCRECT rect, COLORREF color) {
  Guarded([&](CGuardedDC& dc) { dc.FillSolidRect(rect, color); });
}
void CSurface::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
  Guarded([&](CGuardedDC& dc) { dc.FillSolidRect(x, y, cx, cy, color); });
}

// Icons, shapes, selections and lines.

BOOL CSurface::DrawIcon(int x, int y, HICON icon) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.DrawIcon(x, y, icon); });
}
BOOL CSurface::DrawIcon(POINT point, HICON icon) { return DrawIcon(point.x, point.y, icon); }
BOOL CSurface::DrawIconEx(int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flickerFree, UINT flags) {
  return Guarded<BOOL>(FALSE,
                       [&](CGuardedDC& dc) { return dc.DrawIconEx(x, y, icon, cx, cy, step, flickerFree, flags); });
}
int CSurface::GetPolyFillMode() {
  return Guarded<int>(0, [&](CGuardedDC& dc) { return dc.GetPolyFillMode(); });
}
int CSurface::SetPolyFillMode(int mode) {
  return Guarded<int>(0, [&](CGuardedDC& dc) { return dc.SetPolyFillMode(mode); });
}
BOOL CSurface::Polygon(const POINT* points, int count) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Polygon(points, count); });
}
// Leaves the figure open and unfilled, whereas Polygon joins the last point to the first and
// fills.
BOOL CSurface::Polyline(const POINT* points, int count) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Polyline(points, count); });
}
// The points of the polygons follow one another in one array: counts of {3, 4} use points 0 to 2
// and then 3 to 6.
BOOL CSurface::PolyPolygon(const POINT* points, const int* counts, int polygons) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.PolyPolygon(points, counts, polygons); });
}
BOOL CSurface::Ellipse(LPCRECT rect) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Ellipse(rect); });
}
BOOL CSurface::Ellipse(int left, int top, int right, int bottom) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Ellipse(left, top, right, bottom); });
}
// The rectangle is read here, before any guard is in place, so it must not be null. The same holds
// for the LPCRECT forms of Pie and RoundRect.
BOOL CSurface::Chord(LPCRECT rect, int x3, int y3, int x4, int y4) {
  return Chord(rect->left, rect->top, rect->right, rect->bottom, x3, y3, x4, y4);
}
BOOL CSurface::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Chord(x1, y1, x2, y2, x3, y3, x4, y4); });
}
BOOL CSurface::Pie(LPCRECT rect, int x3, int y3, int x4, int y4) {
  return Pie(rect->left, rect->top, rect->right, rect->bottom, x3, y3, x4, y4);
}
BOOL CSurface::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Pie(x1, y1, x2, y2, x3, y3, x4, y4); });
}
BOOL CSurface::Rectangle(LPCRECT rect) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Rectangle(rect); });
}
BOOL CSurface::Rectangle(int left, int top, int right, int bottom) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.Rectangle(left, top, right, bottom); });
}
BOOL CSurface::RoundRect(LPCRECT rect, int width, int height) {
  return RoundRect(rect->left, rect->top, rect->right, rect->bottom, width, height);
}
BOOL CSurface::RoundRect(int left, int top, int right, int bottom, int width, int height) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.RoundRect(left, top, right, bottom, width, height); });
}
// Inside a bracket a selection is made by the bracket's own context, so that the select rule sees
// every selection of the bracket (a second SelectPen answers the DC's initial pen, not the first
// pen) and EndDraw puts the initial objects back. Outside one it ends with the operation.
template <class R, class Call>
R CSurface::Selecting(R fallback, Call call) {
  // Held across both the test and the use of m_boundDC, so that a BeginDraw on another thread
  // cannot replace the context in between.
  SurfaceLockHeld held(this);
  if (m_boundDC == nullptr) return Guarded<R>(fallback, call);
  // An exception from the call ends here as the fallback answer.
  try {
    return call(*m_boundDC);
  } catch (...) {
    return fallback;
  }
}

// Regions stand outside the select rule: GDI keeps a copy, so the caller may delete its region at
// once, and the answer is the kind of region. While a clip region is set, DirectPixels refuses and
// glyph text goes through the DC.
int CSurface::SelectRegion(CRgn* region) {
  return Selecting<int>(0, [&](CGuardedDC& dc) { return dc.SelectRegion(region); });
}
// BindSurface has already recorded the DC's initial bitmap, so the answer is that one, not this
// surface. Inside a bracket the surface's image is deselected, and drawing goes to the new bitmap
// until EndDraw.
CGdiObject* CSurface::SelectBitmap(CBitmap* bitmap) {
  return Selecting<CGdiObject*>(nullptr, [&](CGuardedDC& dc) { return dc.SelectBitmap(bitmap); });
}
CFont* CSurface::SelectFont(CFont* font) {
  return Selecting<CFont*>(nullptr, [&](CGuardedDC& dc) { return dc.SelectObject(font); });
}
CBrush* CSurface::SelectBrush(CBrush* brush) {
  return Selecting<CBrush*>(nullptr, [&](CGuardedDC& dc) { return static_cast<CBrush*>(dc.SelectBrush(brush)); });
}
// With initial pen P, selecting A answers P; selecting B puts P back first and answers P again, so
// A is free to be deleted from then on. The pen selected last must outlive the bracket.
CPen* CSurface::SelectPen(CPen* pen) {
  return Selecting<CPen*>(nullptr, [&](CGuardedDC& dc) { return static_cast<CPen*>(dc.SelectPen(pen)); });
}
POINT CSurface::MoveTo(POINT point) { return MoveTo(point.x, point.y); }
// Answers the previous position. The position lives in the DC, so a MoveTo meant for a following
// LineTo belongs in the same bracket.
POINT CSurface::MoveTo(int x, int y) {
  return Guarded<POINT>(POINT{0, 0}, [&](CGuardedDC& dc) { return static_cast<POINT>(dc.MoveTo(x, y)); });
}
// Draws up to the end point but not the point itself, then makes it the current position, so
// consecutive calls join up.
BOOL CSurface::LineTo(int x, int y) {
  return Guarded<BOOL>(FALSE, [&](CGuardedDC& dc) { return dc.LineTo(x, y); });
}
BOOL CSurface::LineTo(POINT point) { return LineTo(point.x, point.y); }

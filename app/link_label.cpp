// CLinkLabel, its font styles and the shared hand cursor.
#include "app/link_label.h"

#include "platform/base/kernel.h"

#include <cstring>
#include <string>

namespace {

// Whether `word` occurs in `text` starting at a character boundary (a trail byte is never a start).
bool ContainsWord(const std::string& text, const char* word) {
  size_t length = std::strlen(word);
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, length, word) == 0) return true;
    // A two-byte character is stepped over whole, so a second byte of 0x42 is not taken for the B
    // of BOLD; a lead byte at the very end counts as one.
    i += IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
  }
  return false;
}

bool ContainsAny(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (ContainsWord(text, w)) return true;
  }
  return false;
}

// The hand, one character per pixel: # black, O white, . transparent.
const char* const kHandPicture[17] = {
    "..###...........", "..#OO#..........", "..#OO#..........", "..#OO#..........", "..#OO##.........",
    "..#OOOO##.......", "..#OOOOOO#......", "###OOOOOOOO#....", "#O#OOOOOOOO#....", "#O#OOOOOOOO#....",
    "#OOOOOOOOOO#....", "#OOOOOOOOOO#....", ".#OOOOOOOOO#....", "..##OOOOOO##....", "...##OOOO##.....",
    "..#OOOOOOOO#....", "..##########....",
};

}  // namespace

FontStyle ParseFontStyle(LPCSTR style) {
  // Upper case for the Latin keywords; the second byte of a double-byte character stays as it is.
  std::string text = style ? style : "";
  for (size_t i = 0; i < text.size(); ++i) {
    BYTE b = static_cast<BYTE>(text[i]);
    if (IsDBCSLeadByte(b)) {
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      text[i] = static_cast<char>(b - 'a' + 'A');
    }
  }
  FontStyle s;
  // The text is searched, not split at the bar: 標準|下線 sets only the underline, since 標準 matches no
  // keyword and leaves the weight at 0.
  if (ContainsAny(text, {"太字", "ボールド", "BOLD"})) s.weight = FW_BOLD;
  if (ContainsAny(text, {"イタリック", "斜体", "ITALIC"})) s.italic = 1;
  if (ContainsAny(text, {"下線", "アンダーライン", "UNDERLINE"})) s.underline = 1;
  if (ContainsAny(text, {"取り消し線", "取消線", "取消し線", "STRIKEOUT"})) s.strikeOut = 1;
  return s;
}

void BuildHandCursorPlanes(int width, int height, std::vector<BYTE>& andPlane, std::vector<BYTE>& xorPlane) {
  // Rows are whole 16-bit words: a width of 32 gives 47 / 16 * 2 = 4 bytes, and 33 gives 6.
  int stride = (width + 15) / 16 * 2;
  // An AND bit of 1 with an XOR bit of 0 leaves the screen as it is, so pixels outside the picture
  // stay transparent.
  andPlane.assign(static_cast<size_t>(stride) * height, 0xFF);
  xorPlane.assign(static_cast<size_t>(stride) * height, 0x00);
  for (int y = 0; y < 17 && y < height; ++y) {
    for (int x = 0; x < 16 && x < width; ++x) {
      char c = kHandPicture[y][x];
      if (c == '.') continue;
      // The leftmost pixel is the highest bit: x = 10 gives 0x20 in byte 1 of the row. Clearing
      // the AND bit makes the pixel black, and setting the XOR bit as well makes it white.
      BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
      size_t at = static_cast<size_t>(y) * stride + x / 8;
      andPlane[at] &= static_cast<BYTE>(~bit);
      if (c == 'O') xorPlane[at] |= bit;
    }
  }
}

HCURSOR SharedHandCursor() {
  static HCURSOR hand = nullptr;
  // A failed creation leaves the handle null, so the next call tries again.
  if (!hand) {
    int width = GetSystemMetrics(SM_CXCURSOR), height = GetSystemMetrics(SM_CYCURSOR);
    std::vector<BYTE> andPlane, xorPlane;
    BuildHandCursorPlanes(width, height, andPlane, xorPlane);
    hand = CreateCursor(AfxGetInstanceHandle(), 0, 0, width, height, andPlane.data(), xorPlane.data());
  }
  return hand;
}

CLinkLabel::~CLinkLabel() { DeleteOwnFont(); }

void CLinkLabel::DeleteOwnFont() {
  delete m_pFont;
  // Cleared so that a later call, or the destructor, does not delete the font twice.
  m_pFont = nullptr;
}

void CLinkLabel::SetTextColour(COLORREF colour) {
  m_crText = colour;
  if (m_hWnd) Invalidate(TRUE);
}

void CLinkLabel::SetBackColour(COLORREF colour) {
  m_crBack = colour;
  m_brBack.DeleteObject();
  m_brBack.CreateSolidBrush(colour);
  if (m_hWnd) Invalidate(TRUE);
}

// Asking for the cursor here creates it before the mouse arrives; without one the flag stays FALSE
// and OnSetCursor leaves the choice to CStatic.
void CLinkLabel::EnableHandCursor(BOOL enable) { m_bHandCursor = enable && SharedHandCursor() != nullptr; }

BOOL CLinkLabel::SetFontDesc(LPCSTR face, int size, LPCSTR style) {
  DeleteOwnFont();
  LOGFONT lf{};
  lf.lfHeight = size;
  lf.lfCharSet = DEFAULT_CHARSET;
  // The structure is zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name stays
  // terminated. The height is in tenths of a point here, 90 being 9 points.
  std::strncpy(lf.lfFaceName, face ? face : "", LF_FACESIZE - 1);
  FontStyle s = ParseFontStyle(style);
  lf.lfWeight = s.weight;
  lf.lfItalic = s.italic;
  lf.lfUnderline = s.underline;
  lf.lfStrikeOut = s.strikeOut;
  CFont* font = new CFont;
  if (!font->CreatePointFontIndirect(&lf)) {
    delete font;
    // The control goes back to the dialog's font rather than keep the one just deleted.
    if (m_hWnd && GetParent()) SetFont(GetParent()->GetFont(), TRUE);
    return FALSE;
  }
  m_pFont = font;
  if (m_hWnd) {
    SetFont(m_pFont, TRUE);
    Invalidate(TRUE);
  }
  return TRUE;
}

HBRUSH CLinkLabel::CtlColor(CDC* dc, UINT ctlColor) {
  (void)ctlColor;
  dc->SetTextColor(m_crText);
  if (m_crBack == kTransparent) {
    dc->SetBkMode(TRANSPARENT);
    // The empty brush paints nothing, so the parent's background shows through.
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  }
  dc->SetBkColor(m_crBack);
  return static_cast<HBRUSH>(m_brBack.GetSafeHandle());
}

BOOL CLinkLabel::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (m_bHandCursor) {
    ::SetCursor(SharedHandCursor());
    return TRUE;
  }
  return CStatic::OnSetCursor(wnd, hitTest, message);
}

// Fonts: faces found through fontconfig with the Windows Japanese faces substituted, sizes by GDI's
// height rules, glyphs rendered by FreeType and cached, text metrics and GetGlyphOutline.
#include "platform/base/codepage.h"
#include "platform/base/kernel.h"
#include "platform/gdi/gdi_internal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>

namespace gdi {

// An opened face with the measurements MakeFont scales. They are in font units and become pixels
// when multiplied by ppem / upem. OpenFamily fills the object once and its cache then holds it for
// the rest of the run, which is why GlyphKey can identify a face by address alone.
struct FontFace {
  FT_Face face = nullptr;
  std::string family;       // as fontconfig matched it
  bool proportional = true;
  bool mincho = false;
  // Descents are kept as positive distances below the baseline, while underlinePos keeps the
  // font's own sign, negative below it.
  int upem = 2048, winAscent = 0, winDescent = 0, avgWidth = 0, hheaAscent = 0, hheaDescent = 0, lineGap = 0;
  int underlinePos = 0, underlineThick = 0, strikePos = 0, strikeSize = 0;
  long bboxWidth = 0;
};

namespace {

// One FreeType library for the program; FreeType objects are only touched under this lock.
std::mutex& FreeTypeMutex() {
  // Allocated and never deleted, so the lock still exists while other statics are destroyed at
  // exit.
  static std::mutex* m = new std::mutex;
  return *m;
}

FT_Library Library() {
  // Created on first use. It stays null when FreeType cannot start, so OpenFamily tests it before
  // opening a face.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    FT_Init_FreeType(&l);
    return l;
  }();
  return lib;
}

std::string Lower(std::string s) {
  // The cast keeps UTF-8 bytes above 0x7F inside the range std::tolower accepts.
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

// Strips ASCII and ideographic spaces so that "ＭＳ ゴシック" and "ＭＳゴシック" compare equal.
std::string Squeeze(const std::string& utf8) {
  // The ideographic space is matched as its three UTF-8 bytes and skipped whole; other bytes pass
  // through one at a time. "MS PGothic" comes out as "mspgothic".
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (utf8[i] == ' ') {
      ++i;
    } else if (utf8.compare(i, 3, "\xE3\x80\x80") == 0) {
      i += 3;
    } else {
      out += utf8[i++];
    }
  }
  return Lower(out);
}

std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }

// The family fontconfig should find for a face name the game asks for (Shift_JIS).
std::string Substitute(const char* face) {
  // strnlen stops at LF_FACESIZE, so a name that fills the field without a terminator is not read
  // past its end.
  std::string utf8 = Cp932ToUtf8(std::string_view(face, strnlen(face, LF_FACESIZE))).value_or("");
  std::string key = Squeeze(utf8);
  static const std::pair<const char8_t*, const char*> table[] = {
      {u8"ＭＳゴシック", "IPAGothic"},   {u8"msゴシック", "IPAGothic"},    {u8"msgothic", "IPAGothic"},
      {u8"ＭＳＰゴシック", "IPAPGothic"}, {u8"mspゴシック", "IPAPGothic"}, {u8"mspgothic", "IPAPGothic"},
      {u8"ＭＳ明朝", "IPAMincho"},       {u8"ms明朝", "IPAMincho"},        {u8"msmincho", "IPAMincho"},
      {u8"ＭＳＰ明朝", "IPAPMincho"},     {u8"msp明朝", "IPAPMincho"},      {u8"mspmincho", "IPAPMincho"},
      {u8"msshelldlg", "IPAPGothic"},    {u8"msshelldlg2", "IPAPGothic"},  {u8"msuigothic", "IPAPGothic"},
      {u8"system", "IPAPGothic"},        {u8"", "IPAPGothic"}};
  // The table's keys go through Squeeze as well, so both sides are folded alike: "MS PGothic"
  // becomes "mspgothic" and selects IPAPGothic. A name not in the table is returned with its own
  // case and spaces for OpenFamily to try.
  for (const auto& e : table)
    if (key == Squeeze(U8(e.first))) return e.second;
  return utf8;
}

// Looks a family up through fontconfig and opens its file with FreeType. Failures are cached as
// null too, so a missing family costs one search. The cache lock is held throughout, which stops
// two threads from opening the same family twice.
std::shared_ptr<FontFace> OpenFamily(const std::string& family) {
  static std::mutex cacheMutex;
  static std::map<std::string, std::shared_ptr<FontFace>>* cache = new std::map<std::string, std::shared_ptr<FontFace>>;
  std::lock_guard<std::mutex> lock(cacheMutex);
  auto it = cache->find(family);
  if (it != cache->end()) return it->second;

  static bool registered = [] {
    // fontconfig keeps its configuration until FcFini; free it when the program ends.
    std::atexit(FcFini);
    return true;
  }();
  (void)registered;
  std::string file, matched;
  int index = 0;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Both substitution steps have to be applied to the pattern before FcFontMatch for the match to
  // be meaningful.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    // The strings read here belong to the match pattern, so they are copied into matched and file
    // before it is destroyed.
    FcChar8* value = nullptr;
    // fontconfig falls back silently; accept the match only when one of its family names is ours.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
      if (Lower(reinterpret_cast<const char*>(value)) == Lower(family)) matched = reinterpret_cast<const char*>(value);
    if (!matched.empty() && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch)
      file = reinterpret_cast<const char*>(value);
    // One font file can hold several faces; the index tells FreeType which of them was matched.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  std::shared_ptr<FontFace> face;
  if (!file.empty()) {
    auto f = std::make_shared<FontFace>();
    // Taken while the cache lock is held. Code that already holds the FreeType lock must therefore
    // not call OpenFamily, or the two locks could deadlock.
    std::lock_guard<std::mutex> ft(FreeTypeMutex());
    if (Library() && FT_New_Face(Library(), file.c_str(), index, &f->face) == 0) {
      f->family = matched;
      // A face that is not scalable reports 0 units per em; the fallback keeps later divisions by
      // upem valid.
      f->upem = f->face->units_per_EM ? f->face->units_per_EM : 2048;
      const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_OS2));
      const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_HHEA));
      const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(f->face, FT_SFNT_POST));
      // Each table may be absent, so every value has a fallback from the face header or a fraction
      // of the em. FreeType gives descender as a negative number, hence the sign change.
      f->winAscent = os2 ? os2->usWinAscent : f->face->ascender;
      f->winDescent = os2 ? os2->usWinDescent : -f->face->descender;
      f->avgWidth = os2 && os2->xAvgCharWidth ? os2->xAvgCharWidth : f->upem / 2;
      f->strikePos = os2 ? os2->yStrikeoutPosition : f->upem / 4;
      f->strikeSize = os2 ? os2->yStrikeoutSize : f->upem / 20;
      f->hheaAscent = hhea ? hhea->Ascender : f->winAscent;
      f->hheaDescent = hhea ? -hhea->Descender : f->winDescent;
      f->lineGap = hhea ? hhea->Line_Gap : 0;
      f->underlinePos = post ? post->underlinePosition : -f->upem / 10;
      f->underlineThick = post ? post->underlineThickness : f->upem / 20;
      f->bboxWidth = f->face->bbox.xMax - f->face->bbox.xMin;
      std::string low = Lower(matched);
      // Names starting with "ipap" count as proportional and other "ipa" names as fixed pitch,
      // whatever the file's flag says. The flag decides for the remaining families.
      f->proportional = low.find("ipap") == 0 || (low.find("ipa") != 0 && !FT_IS_FIXED_WIDTH(f->face));
      f->mincho = low.find("mincho") != std::string::npos;
      face = f;
    }
  }
  (*cache)[family] = face;
  return face;
}

// Everything that changes a rendered glyph. Sizes are held as integers, 1/64 pixel for ppem and
// 1/1024 for the horizontal scale, so that equal fonts compare equal without floating-point noise.
// A new property that affects rendering must be added here, to the comparison and preferably to
// the hash.
struct GlyphKey {
  const FontFace* face;
  int ppem64, xscale1024;
  bool bold, italic;
  UINT code;
  bool operator==(const GlyphKey& o) const {
    return face == o.face && ppem64 == o.ppem64 && xscale1024 == o.xscale1024 && bold == o.bold &&
           italic == o.italic && code == o.code;
  }
};
struct GlyphKeyHash {
  size_t operator()(const GlyphKey& k) const {
    size_t h = std::hash<const void*>()(k.face);
    h = h * 31 + (size_t)k.ppem64;
    h = h * 31 + (size_t)k.xscale1024;
    // Multiplying the code by 4 leaves the two low bits free for the bold and italic flags.
    h = h * 31 + (size_t)k.code * 4 + (k.bold ? 2 : 0) + (k.italic ? 1 : 0);
    return h;
  }
};

std::atomic<uint32_t> codeTable[65536];  // 0 unknown, 0xFFFFFFFF no character, else code point + 1

uint32_t CodePoint(UINT code) {
  code &= 0xFFFF;
  // Relaxed order is enough because an entry stands alone: two threads that miss together compute
  // and store the same value.
  uint32_t v = codeTable[code].load(std::memory_order_relaxed);
  if (v) return v == 0xFFFFFFFF ? 0 : v - 1;
  char bytes[2];
  size_t n = 0;
  // Codes above 0xFF are split back into lead and trail byte for the converter. 0x82A0 becomes 82
  // A0, which decodes to U+3042 and is stored as 0x3043.
  if (code > 0xFF) bytes[n++] = (char)(code >> 8);
  bytes[n++] = (char)(code & 0xFF);
  std::optional<std::u32string> u = Cp932ToUtf32(std::string_view(bytes, n));
  // A failed conversion, or one giving more than a single code point, counts as no character. So
  // does U+0000, since 0 is the answer for "none".
  uint32_t cp = u && u->size() == 1 ? (uint32_t)(*u)[0] : 0;
  codeTable[code].store(cp ? cp + 1 : 0xFFFFFFFF, std::memory_order_relaxed);
  return cp;
}

}  // namespace

std::vector<UINT> SplitSjis(const char* text, int count) {
  // For the bytes 41 82 A0 the result is {0x41, 0x82A0}. With a non-negative count, zero bytes
  // inside the text are treated as characters and do not end it.
  std::vector<UINT> out;
  if (!text) return out;
  if (count < 0) count = (int)std::strlen(text);
  for (int i = 0; i < count; ++i) {
    BYTE b = (BYTE)text[i];
    // A lead byte takes whatever byte follows it, without checking that it is a valid trail. A
    // lead byte at the very end has no partner and goes out as a one-byte code.
    if (IsDBCSLeadByte(b) && i + 1 < count) {
      out.push_back(((UINT)b << 8) | (BYTE)text[i + 1]);
      ++i;
    } else {
      out.push_back(b);
    }
  }
  return out;
}

// Returns the cached glyph or renders it. The result is not null: a font without a face, an
// unmapped code or a FreeType failure gives a glyph with present false and advance 0, and that is
// cached as well.
std::shared_ptr<const Glyph> GetGlyph(const Font& font, UINT code) {
  static std::mutex cacheMutex;
  static auto* cache = new std::unordered_map<GlyphKey, std::shared_ptr<const Glyph>, GlyphKeyHash>;
  GlyphKey key{font.face.get(), (int)std::lround(font.ppem * 64), (int)std::lround(font.xscale * 1024), font.bold,
               font.log.lfItalic != 0, code};
  {
    // The cache lock is released before rendering, so hits do not wait for FreeType. Two threads
    // may then render the same glyph; the later one replaces the entry and both results are
    // equally usable.
    std::lock_guard<std::mutex> lock(cacheMutex);
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
  }
  auto g = std::make_shared<Glyph>();
  uint32_t cp = CodePoint(code);
  if (font.face && cp) {
    std::lock_guard<std::mutex> ft(FreeTypeMutex());
    FT_Face face = font.face->face;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index) {
      // At 72 dpi a point is a pixel, so sizes are passed as pixels in 26.6 format. With ppem 16
      // and xscale 0.5 the width is 512 and the height 1024. The size is state of the shared face,
      // so it must be set under this lock before each load.
      FT_Set_Char_Size(face, (FT_F26Dot6)std::lround(font.ppem * font.xscale * 64), (FT_F26Dot6)key.ppem64, 72, 72);
      // Matrix entries are 16.16 fixed point: 0x3800 / 0x10000 moves a point right by about 0.22
      // of its height, which slants the outline for italics.
      FT_Matrix shear{0x10000, font.log.lfItalic ? 0x3800 : 0, 0, 0x10000};
      FT_Set_Transform(face, &shear, nullptr);
      // Embedded bitmaps are refused because the shear and the emboldening work on outlines.
      if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = face->glyph;
        int extra = 0;
        if (font.bold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
          // Synthetic bold, as Windows makes it: one pixel wider and one pixel more advance.
          FT_Outline_Embolden(&slot->outline, 64);
          // Emboldening the outline leaves the slot's advance as it was, so the extra pixel is
          // added separately below.
          extra = 1;
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
          g->present = true;
          g->left = slot->bitmap_left;
          g->top = slot->bitmap_top;
          g->width = (int)slot->bitmap.width;
          g->rows = (int)slot->bitmap.rows;
          // The advance is in 1/64 pixel and is rounded to the nearest whole one: 544 (8.5 pixels)
          // gives (544 + 32) >> 6 = 9.
          g->advance = (int)((slot->advance.x + 32) >> 6) + extra;
          g->coverage.resize((size_t)g->width * g->rows);
          // The slot's bitmap is overwritten by the next load on this face, so it is copied while
          // the lock is held. Rows are copied one by one because the pitch may exceed the width;
          // coverage is stored without padding.
          for (int y = 0; y < g->rows; ++y)
            std::memcpy(&g->coverage[(size_t)y * g->width], slot->bitmap.buffer + (ptrdiff_t)y * slot->bitmap.pitch,
                        (size_t)g->width);
        }
      }
      // The transform stays with the face, so it is cleared to keep the slant out of later loads.
      FT_Set_Transform(face, nullptr, nullptr);
    }
  }
  std::lock_guard<std::mutex> lock(cacheMutex);
  // Emptying the cache is harmless to glyphs in use, because callers hold their own references.
  if (cache->size() > 50000) cache->clear();
  (*cache)[key] = g;
  return g;
}

// Builds a font object for a LOGFONT: face, size, scale and the metrics Windows would report.
std::shared_ptr<Font> MakeFont(const LOGFONT& log) {
  auto f = std::make_shared<Font>();
  f->log = log;
  // Guarantees a terminator before the name is read here and later by GetTextFace.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  std::string family = Substitute(f->log.lfFaceName);
  f->face = OpenFamily(family);
  // A face fontconfig does not have falls back to the proportional Gothic.
  if (!f->face) f->face = OpenFamily("IPAPGothic");
  if (!f->face) f->face = OpenFamily("IPAGothic");
  // With no usable face the font is still returned, with zero metrics; GetGlyph then answers with
  // absent glyphs.
  if (!f->face) return f;
  const FontFace& ff = *f->face;
  double cell = ff.winAscent + ff.winDescent;
  int height = log.lfHeight;
  if (height == 0) height = -12;
  double ascent, descent;
  // A positive height is the full cell, a negative one the em. With upem 1000, winAscent 900 and
  // winDescent 300, height 24 gives ppem 24 * 1000 / 1200 = 20, ascent 18 and descent 6; height
  // -20 gives the same font.
  if (height > 0) {
    f->ppem = std::max(1.0, std::round(height * ff.upem / cell));
    ascent = std::round(ff.winAscent * height / cell);
    // Taken as the remainder instead of being rounded separately, so that ascent and descent add
    // up to exactly the height asked for.
    descent = height - ascent;
  } else {
    f->ppem = -height;
    ascent = std::round(ff.winAscent * f->ppem / ff.upem);
    descent = std::round(ff.winDescent * f->ppem / ff.upem);
  }
  double scale = f->ppem / ff.upem;
  double naturalAvg = ff.avgWidth * scale;
  // The requested average width divided by the natural one. With an average of 500 units at ppem
  // 20 and upem 1000 the natural width is 10, so lfWidth 5 gives a scale of 0.5.
  f->xscale = log.lfWidth > 0 && naturalAvg > 0 ? log.lfWidth / naturalAvg : 1.0;
  f->bold = log.lfWeight >= FW_SEMIBOLD;
  // Differs from Windows: escapement and orientation are not drawn, text is always anti-aliased
  // whatever lfQuality asks, and the character set does not choose the face.
  TEXTMETRIC& tm = f->tm;
  tm.tmAscent = (LONG)ascent;
  tm.tmDescent = (LONG)descent;
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - (LONG)std::lround(f->ppem));
  // The line gap counts only as far as it exceeds what the win cell already adds over the hhea
  // cell. With a gap of 200, a win cell of 1200 and an hhea cell of 1100, 100 units remain, or 2
  // pixels at a scale of 0.02.
  double gap = ff.lineGap - ((ff.winAscent + ff.winDescent) - (ff.hheaAscent + ff.hheaDescent));
  tm.tmExternalLeading = gap > 0 ? (LONG)std::lround(gap * scale) : 0;
  tm.tmAveCharWidth = log.lfWidth > 0 ? log.lfWidth : (LONG)std::lround(naturalAvg);
  tm.tmMaxCharWidth = (LONG)std::lround(ff.bboxWidth * scale * f->xscale);
  tm.tmWeight = log.lfWeight ? log.lfWeight : FW_NORMAL;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFC;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmItalic = log.lfItalic ? 0xFF : 0;
  tm.tmUnderlined = log.lfUnderline ? 0xFF : 0;
  tm.tmStruckOut = log.lfStrikeOut ? 0xFF : 0;
  // Despite its name, TMPF_FIXED_PITCH is set for variable-pitch fonts; that is the Windows
  // convention.
  tm.tmPitchAndFamily = (BYTE)(TMPF_TRUETYPE | TMPF_VECTOR | (ff.proportional ? TMPF_FIXED_PITCH : 0) |
                               (!ff.proportional ? FF_MODERN : ff.mincho ? FF_ROMAN : FF_SWISS));
  tm.tmCharSet = log.lfCharSet;
  // The sign is flipped because Font measures the underline downwards. The minimum of 1 keeps it
  // off the baseline, and the thickness minimums keep lines visible at small sizes.
  f->underlinePos = std::max(1, (int)std::lround(-ff.underlinePos * scale));
  f->underlineThick = std::max(1, (int)std::lround(ff.underlineThick * scale));
  f->strikePos = (int)std::lround(ff.strikePos * scale);
  f->strikeThick = std::max(1, (int)std::lround(ff.strikeSize * scale));
  return f;
}

std::shared_ptr<Font> DefaultFont(int which) {
  // The structure starts zeroed, so copying at most LF_FACESIZE - 1 characters leaves the name
  // terminated.
  LOGFONT lf{};
  lf.lfCharSet = SHIFTJIS_CHARSET;
  lf.lfWeight = FW_NORMAL;
  const char* face = "IPAPGothic";
  switch (which) {
    // Negative, so this is an em of 12 pixels; the positive heights in the other cases are whole
    // cells.
    case DEFAULT_GUI_FONT: lf.lfHeight = -12; break;
    case SYSTEM_FONT: lf.lfHeight = 16; break;
    case ANSI_VAR_FONT: lf.lfHeight = 12; break;
    default: lf.lfHeight = 16, face = "IPAGothic"; break;  // the fixed-pitch fonts
  }
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return MakeFont(lf);
}

Pixel Blend(Pixel d, Pixel s, int a) {
  // The end points return early, so full coverage gives exactly s and none exactly d. In between
  // each channel moves by a / 255 of the difference: from 100 to 200 with a = 51 it is (5100 +
  // 127) / 255 = 20, giving 120.
  if (a >= 255) return s;
  if (a <= 0) return d;
  auto ch = [&](int shift) {
    int dv = (int)((d >> shift) & 255), sv = (int)((s >> shift) & 255);
    return (Pixel)((dv + ((sv - dv) * a + 127) / 255) & 255) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

}  // namespace gdi

using namespace gdi;

HFONT CreateFontIndirect(const LOGFONT* log) {
  if (!log) return nullptr;
  return (HFONT)Register(MakeFont(*log));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                 DWORD pitchAndFamily, LPCSTR face) {
  LOGFONT lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with zero before narrowing, since a plain cast would turn a value such as 256 into 0.
  lf.lfItalic = (BYTE)(italic != 0);
  lf.lfUnderline = (BYTE)(underline != 0);
  lf.lfStrikeOut = (BYTE)(strikeOut != 0);
  lf.lfCharSet = (BYTE)charSet;
  lf.lfOutPrecision = (BYTE)outPrecision;
  lf.lfClipPrecision = (BYTE)clipPrecision;
  lf.lfQuality = (BYTE)quality;
  lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC metrics) {
  auto d = FindDc(dc);
  if (!d || !metrics || !d->s.font) return FALSE;
  *metrics = d->s.font->tm;
  return TRUE;
}

int GetTextFace(HDC dc, int size, LPSTR face) {
  auto d = FindDc(dc);
  if (!d || !d->s.font) return 0;
  // This is the name the caller asked for, not the family substituted for it.
  const char* name = d->s.font->log.lfFaceName;
  int n = (int)std::strlen(name);
  if (!face) return n + 1;
  if (size <= 0) return 0;
  // One byte is reserved for the terminator, which the return value counts. A name of 8 characters
  // with size 5 copies 4 and returns 5.
  int copy = std::min(n, size - 1);
  std::memcpy(face, name, (size_t)copy);
  face[copy] = 0;
  return copy + 1;
}

BOOL GetCharWidth32(HDC dc, UINT first, UINT last, LPINT widths) {
  auto d = FindDc(dc);
  if (!d || !widths || !d->s.font || last < first) return FALSE;
  // The array is indexed from first, so it needs last - first + 1 elements. A character without a
  // glyph reports width 0.
  for (UINT c = first; c <= last; ++c) widths[c - first] = GetGlyph(*d->s.font, c)->advance;
  return TRUE;
}

DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                      const MAT2* matrix) {
  auto d = FindDc(dc);
  if (!d || !d->s.font || !metrics) return GDI_ERROR;
  if (matrix) {
    // FIXED splits a number into a whole part and a fraction, so both must match for the value to
    // be an exact integer.
    auto is = [](const FIXED& f, int v) { return f.value == v && f.fract == 0; };
    // Differs from Windows: only the identity matrix is supported.
    if (!is(matrix->eM11, 1) || !is(matrix->eM12, 0) || !is(matrix->eM21, 0) || !is(matrix->eM22, 1)) return GDI_ERROR;
  }
  // Differs from Windows: glyph indices (GGO_GLYPH_INDEX) are not supported.
  if (format & GGO_GLYPH_INDEX) return GDI_ERROR;
  std::shared_ptr<const Glyph> g = GetGlyph(*d->s.font, ch);
  if (!g->present) return GDI_ERROR;
  bool ink = g->width > 0 && g->rows > 0;
  // A glyph without ink (a space) reports a 1 x 1 box at the pen, as Windows does.
  metrics->gmBlackBoxX = ink ? (UINT)g->width : 1;
  metrics->gmBlackBoxY = ink ? (UINT)g->rows : 1;
  metrics->gmptGlyphOrigin = {ink ? g->left : 0, ink ? g->top : 0};
  metrics->gmCellIncX = (SHORT)g->advance;
  metrics->gmCellIncY = 0;
  int levels;
  switch (format) {
    // The metrics are filled in before the format is examined, so this request needs nothing
    // further.
    case GGO_METRICS: return 1;
    case GGO_BITMAP: levels = 1; break;
    case GGO_GRAY2_BITMAP: levels = 4; break;
    case GGO_GRAY4_BITMAP: levels = 16; break;
    // The number is the highest value a pixel can take, so this format yields 0 to 64 inclusive.
    case GGO_GRAY8_BITMAP: levels = 64; break;
    default: return GDI_ERROR;
  }
  if (!ink) return 0;
  // Rows are padded to 4 bytes in both layouts. A width of 10 takes 4 bytes at one bit per pixel
  // and 12 at one byte per pixel.
  DWORD pitch = levels == 1 ? (DWORD)(((g->width + 31) / 32) * 4) : (DWORD)((g->width + 3) & ~3);
  DWORD need = pitch * (DWORD)g->rows;
  // Without a buffer the call is a size query; callers ask first and then pass a buffer at least
  // that large.
  if (!buffer || size == 0) return need;
  if (size < need) return GDI_ERROR;
  BYTE* out = static_cast<BYTE*>(buffer);
  std::memset(out, 0, need);
  for (int y = 0; y < g->rows; ++y)
    for (int x = 0; x < g->width; ++x) {
      int v = g->coverage[(size_t)y * g->width + x];
      if (levels == 1) {
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Coverage below 128
        // leaves the bit clear.
        if (v >= 128) out[y * pitch + x / 8] |= (BYTE)(0x80 >> (x & 7));
      } else {
        out[y * pitch + x] = (BYTE)((v * levels + 127) / 255);
      }
    }
  return need;
}

// Renders a sample picture for the eye: a tiled background, a masked sprite over it, a Japanese line
// in glyph text with its shadow, word-wrapped text, and a stretched, a fitted and a rotated copy.
//
//   gfx_render_sample OUTPUT.bmp
#include "gfx/surface.h"

#include <cstdio>

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

void MakeTile(CSurface& tile) {
  tile.Create(24, 32, 32, CLR_INVALID);
  tile.FillSolidRect(0, 0, 32, 32, RGB(40, 70, 50));
  tile.FillSolidRect(0, 0, 16, 16, RGB(55, 90, 65));
  tile.FillSolidRect(16, 16, 16, 16, RGB(55, 90, 65));
}

// A round firefly on magenta, which becomes transparent when the key is set.
void MakeSprite(CSurface& sprite) {
  sprite.Create(24, 64, 64, CLR_INVALID);
  sprite.FillSolidRect(0, 0, 64, 64, kMagenta);
  CBrush glow(RGB(250, 230, 90));
  CPen edge(PS_SOLID, 2, RGB(120, 90, 20));
  sprite.BeginDraw();
  sprite.SelectBrush(&glow);
  sprite.SelectPen(&edge);
  sprite.Ellipse(6, 6, 58, 58);
  sprite.EndDraw();
  sprite.FillSolidRect(28, 20, 8, 24, RGB(60, 40, 20));
  sprite.SetKeyColor(kMagenta);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gfx_render_sample OUTPUT.bmp\n");
    return 2;
  }
  CSurface canvas(24, 640, 400, CLR_INVALID);
  CSurface tile, sprite;
  MakeTile(tile);
  MakeSprite(sprite);
  canvas.TileFrom(&tile, 0, 0, 640, 400, 0, 0, SRCCOPY);
  canvas.BltFrom(&sprite, 20, 20, 0, 0, 0, 0, SRCCOPY);
  canvas.BltFrom(&sprite, 100, 36, 0, 0, 0, 0, SRCCOPY);
  canvas.StretchFrom(&sprite, 180, 10, 96, 96, 0, 0, 64, 64, SRCCOPY);

  canvas.DrawGlyphText("ほたるびカルタ　いろはにほへと", 0, 120, 640, 60, "ＭＳ 明朝", 40, 700, RGB(255, 250, 220),
                       RGB(20, 20, 20));
  canvas.DrawGlyphTextBottom("ゃゅょ・ーあ", 0, 180, 320, 40, "ＭＳ ゴシック", 30, RGB(200, 240, 255), RGB(0, 0, 60));
  canvas.DrawGlyphTextByAdvance("ゃゅょ・ーあ", 320, 180, 320, 40, "ＭＳ ゴシック", 30, RGB(255, 200, 200),
                                CLR_INVALID);

  RECT box{20, 240, 320, 390};
  canvas.FillSolidRect(&box, RGB(245, 240, 225));
  RECT text{28, 248, 312, 382};
  canvas.DrawTextFont(CString("いぬもあるけばぼうにあたる。出しゃばると思わぬ災難にあうこと、また、"
                              "何かやっているうちに思わぬ幸運にあうことのたとえ。"),
                      &text, DT_WORDBREAK | DT_NOPREFIX, RGB(30, 30, 30), 120, CString("ＭＳ Ｐゴシック"));

  canvas.FitFrom(&sprite, 340, 240, 140, 70, SRCCOPY);
  CSurface plain(24, 64, 64, CLR_INVALID);
  plain.FillSolidRect(0, 0, 64, 64, RGB(90, 140, 220));
  plain.FillSolidRect(8, 8, 48, 12, RGB(250, 250, 250));
  canvas.RotateFrom(&plain, 500, 250, 64, 64, 0, 0, 30, nullptr);
  return canvas.SaveFile(argv[1]) ? 0 : 1;
}

// picturegen: draws the program's single bitmaps, its icon and its hand cursor.
//
//   picturegen OUTPUT_FOLDER
//
// Writes OUTPUT_FOLDER/<id>.bmp for every picture, hotarubi.ico (icon 128) and hand.cur (cursor 139).
#include "assets/pictures/pictures.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picturegen OUTPUT_FOLDER\n");
    return 2;
  }
  std::string missing;
  if (!pictures::FontsPresent(&missing)) {
    std::fprintf(stderr, "picturegen: the font %s is not installed (fontconfig would substitute another)\n",
                 missing.c_str());
    return 1;
  }
  std::string folder = argv[1];
  pictures::Backdrops backdrops;
  // Backgrounds first: later pictures are blended onto them.
  pictures::DrawTitlePictures(folder, backdrops);
  pictures::DrawMatchPictures(folder, backdrops);
  pictures::DrawCardPictures(folder, backdrops);
  pictures::DrawResultPictures(folder, backdrops);
  pictures::DrawStudyPictures(folder, backdrops);
  pictures::DrawWindowPictures(folder);
  return 0;
}

// The program's single pictures, grouped by the screen that shows them. Each group writes its
// bitmaps as <id>.bmp into the output folder.
#pragma once

#include "assets/pictures/paint.h"

#include <memory>
#include <string>

namespace pictures {

// Pictures that others are drawn over; kept so that edges can be blended with what lies beneath.
struct Backdrops {
  std::unique_ptr<Canvas> title;      // 171, the title screen's pattern
  std::unique_ptr<Canvas> tatami;     // 173, the match and study table
  std::unique_ptr<Canvas> panel;      // 221, the match side panel
  std::unique_ptr<Canvas> history;    // 177, the score history frame
};

// Shared motifs.
void DrawBoard(cairo_t* cr, double x, double y);                    // the side panel's 158 x 225 board
void DrawProgramIcon(cairo_t* cr, double size, bool active);        // a firefly card, size x size

void DrawTitlePictures(const std::string& folder, Backdrops& backdrops);    // 171 133 170 267 219 157
void DrawMatchPictures(const std::string& folder, Backdrops& backdrops);    // 173 221 135 297 274 275 293 158 ...
void DrawCardPictures(const std::string& folder, Backdrops& backdrops);     // 205 208 214 215 217 218
void DrawResultPictures(const std::string& folder, Backdrops& backdrops);   // 136 137 177 178 179
void DrawStudyPictures(const std::string& folder, Backdrops& backdrops);    // 235 237 239 241 242 269 296
void DrawWindowPictures(const std::string& folder);                         // 314 315, icon 128, cursor 139

}  // namespace pictures

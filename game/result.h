// The result screen after a match: the result filed in Score.dat, the win or lose picture with its
// jingle, "お わ り", the placing, and the score history panel of the deck's table.
#pragma once

#include "engine/scene.h"
#include "platform/base/cstring.h"
#include "util/score.h"

#include <cstdint>
#include <vector>

// The whole screen, through the scene's engine (nothing without one). won is player >= computer.
void ShowResult(CScene* scene, BOOL won, int player, int computer, int gameId);
// The same with the score file named: tests file their results in a folder of their own.
void ShowResultWith(CScene* scene, const CString& scorePath, BOOL won, int player, int computer, int gameId);

// What step 7 of the screen shows for insertion position p and placing number n.
struct ResultPlacing {
  int badge;          // bitmap 179 (best score) or 178 (a high placing), 0 for none
  CString text;       // the placing line when there is no badge, else empty
  int firstLine;      // the first table line the history panel shows
};
ResultPlacing PlacingFor(int position, BOOL won, int placing);

// The group number of every used record of a table (records up to the first with time 0, at most
// 1000): equal scores share a number, and so do a score and its mirror (12-6 and 6-12), counted from
// the record that opened the group.
std::vector<int> HistoryGroupNumbers(const ScoreRecord* table, int count);

// One line of the history panel.
struct HistoryLine {
  int record;         // index in the table
  int y;
  bool highlight;     // the line of the result just played
  CString text;
};
// The lines for records first .. first + 9 with the new result at `position`; dates in local time.
std::vector<HistoryLine> HistoryLines(const ScoreRecord* table, int count, int position, int first);
// "%4dばん %s %4d%s %4d%s   ひにち %s" for one record.
CString HistoryLineText(int group, const ScoreRecord& record);

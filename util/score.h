// Score.dat: four tables of 1000 results of 12 bytes, 48000 bytes little-endian, in the program's folder.
#pragma once

#include "platform/base/cstring.h"

#include <cstdint>

constexpr int kScoreTableRecords = 1000;
constexpr int kScoreRecordBytes = 12;
constexpr int kScoreTableBytes = kScoreTableRecords * kScoreRecordBytes;
constexpr int kScoreFileBytes = 4 * kScoreTableBytes;

// One result. time 0 marks an empty record; the used records of a table run from record 0.
struct ScoreRecord {
  int32_t time;            // seconds since 1970-01-01 00:00 UTC when the match ended
  int32_t playerCards;
  int32_t computerCards;

  static ScoreRecord Read(const uint8_t* bytes);
  void Write(uint8_t* bytes) const;
};

// The table of a game id (20, 30, 40, 50 -> 0..3), or -1.
int ScoreTableOfGame(int gameId);

struct ScoreInsertion {
  int position;            // where the result went, -1 when it was not inserted
  int placing;             // the number of runs of equal scores up to it, 1 for an empty table
};

// Files a result in the table of gameId and rewrites the file. won is P >= C.
// A file that exists but cannot be read is left alone: the result is not inserted (position -1).
ScoreInsertion InsertScore(BOOL won, int playerCards, int computerCards, int gameId);
// The same for the file at path; an empty path inserts into an empty table and writes nothing.
ScoreInsertion InsertScoreAt(const CString& path, BOOL won, int playerCards, int computerCards, int gameId,
                             int32_t now);
// The path of Score.dat beside the program, empty when the program's folder is unknown.
CString ScoreFilePath();

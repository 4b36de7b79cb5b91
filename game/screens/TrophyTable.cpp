/*
 * Holds the trophies' wording and places as two constant tables read by index, and composes the
 * award text. The order of the rows carries meaning: the Trophy Room pairs row, strip frame and
 * saved key by number, so a row moved in one table alone would put the wrong words or place to a
 * trophy.
 */
#include "game/screens/TrophyTable.h"

const TrophyText TrophyTable[kTrophyCount] = {
    {"SEVEN AT ONCE!", "For popping seven Mopplets as one group!"},
    {"EIGHT AT ONCE!", "For popping eight or more Mopplets as one group!"},
    {"MOPPLET BINGO!", "For popping across the whole board with one color!"},
    {"TEN GRAND!", "For popping 10,000 Mopplets!"},
    {"HUNDRED GRAND!", "For popping 100,000 Mopplets!"},
    {"MILLION MOPPLET MAN!", "For popping 1,000,000 Mopplets!"},
    {"BIG BOY", "For sparing all Fat Mopplets in a game!"},
    {"FAT BLASTER", "For popping 1,000 Fat Mopplets!"},
    {"REACTOR!", "For causing a seven-step cascade!"},
    {"MOPPBOMBER!", "For popping 1,000 Super Mopplets!"},
    {"SPEED FREAK!", "For clearing two Speed Levels without getting a lock!"},
    {"MOPP 10!", "For reaching level 10 in Classic or Speed Mopplet!"},
    {"SPEED MASTER!", "For clearing two Speed Levels without getting a warning!"},
    {"LOCKMASTER!", "For removing three or more locks in one sweep!"},
    {"SPEED DEMON!", "For passing Speed Level 5 without getting a lock!"},
    {"TRIPLE COMBO!", "For making a triple combo!"},
    {"QUAD COMBO!", "For making a quadruple combo!"},
    {"TRIPLE BOOMER", "For exploding three Super Mopplets at once!"},
    {"QUAD BOOMER", "For exploding four Super Mopplets at once!"},
    {"FLAWLESS!", "For playing an entire game without a bad move!"},
    {"PUZZLER", "For reaching level 10 in Vaze Rarudu!"},
    {"PSYCHIC", "For solving all puzzles through level 10 in Vaze Rarudu!"},
    {"MENTALIST MASTER", "For reaching level 20 in Vaze Rarudu!"},
    {"MENTALIST SUPREMO", "For solving all Vaze Rarudu puzzles!"},
    {"TROPHY COLLECTOR!", "For obtaining every other trophy!"},
    {"BRAINIAC", "For playing an entire game without using hints!"},
};

// A negative x lets a picture begin left of the screen edge. Where pictures overlap, the later
// entry is drawn on top and wins the pointer.
const TrophyPlace TrophyPositions[kTrophyCount] = {
    {-19, 75},  {62, 39},   {56, 121},  {98, 303},  {100, 209}, {218, 220}, {-28, 284},
    {657, 129}, {371, 412}, {288, 409}, {451, 371}, {560, 163}, {447, 225}, {-19, 179},
    {471, 103}, {20, 375},  {131, 406}, {218, 355}, {332, 299}, {175, 100}, {541, 299},
    {645, 356}, {545, 392}, {630, 245}, {328, 128}, {579, 60},
};

// Passes the values on unchanged, including the -1 defaults, which DateString and TimeString
// receive. Both temporary strings live until FormatString has returned, so their c_str pointers
// hold long enough.
String TrophyReceivedText(int month, int day, int year, int hour, int minute)
{
    return FormatString("Received %s at %s", DateString(month, day, year).c_str(),
                        TimeString(hour, minute).c_str());
}

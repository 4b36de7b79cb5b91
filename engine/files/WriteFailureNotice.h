// Tells the player when their data could not be written: the settings, the profile list, a profile's
// trophies and counters, the high scores (everything under "Profiles"), whether the write failed or was
// held back because the file could not be read (and so must not be replaced by what little was read). The
// first such failure of a run shows one box naming the data folder, the file and the system's reason, and
// saying that the progress of the run will not be kept; later ones are only logged, so a read-only or full
// folder brings no box at every step. What the program keeps for itself (cached, the hardware test's
// results) is only logged. A saved game has a box of its own, the more specific message, which the game
// shows. A data folder of another user's is not used at all; the run's box names it in place of the first
// failure it brings.
#pragma once

#include <atomic>

class WriteFailureNotice
{
public:
    static constexpr const char* kCaption = "Data Folder Error";

    // A write of name (the engine's name of the file) failed with the system's error number; the caller has
    // logged it. Any thread: a box asked for away from the main thread is shown by the main thread's pump.
    void Report(const char* name, int error);
    // A write of name was held back because the file could not be read in this run (the system's error
    // number); the file is kept as it is.
    void ReportUnreadable(const char* name, int error);
    // The data folder was passed over for belonging to another user: the run's box says so (the folder and
    // whose it is) in place of any failed write's. Nothing when no folder was passed over.
    void ReportRefusedFolder();
    // Whether this run's box has been shown.
    bool Told() const { return mTold; }
    // Starts a new run (the application does as it is built): the next failure brings the box again.
    void Reset() { mTold = false; }

    // True for the names of the player's data.
    static bool IsPlayerData(const char* name);

private:
    // The one box of a run; the opening line says what went wrong, the rest is shared.
    void Tell(const char* opening, const char* name, int error, const char* closing);

    std::atomic<bool> mTold{false};
};

extern WriteFailureNotice gWriteFailureNotice;

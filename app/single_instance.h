// One copy of the game per saved-data folder. Two copies on one folder would each save the
// record they loaded, and the last writer would silently undo the other's progress (a record
// is one image with no way to merge two of them). So the first copy holds a lock on the
// folder for as long as it runs; a second copy says the game is already running, asks the
// first to bring its window forward, and ends without touching the saved data.
#pragma once

#include <string>

namespace app {

struct InstanceCheck {
    bool first = true;  // this copy holds the folder (or the folder cannot be locked at all)
    int other_pid = 0;  // the copy that holds it, when this one is not the first
};

// Takes the lock of `data_dir` for the rest of the program's life. Call once, before anything
// reads or writes saved data.
InstanceCheck claim_data_folder(const std::string& data_dir);

// Asks the copy holding the folder to bring its window forward.
void ask_to_come_forward(int pid);

// Whether another copy asked this one to come forward since the last call (the frame loop
// raises the window).
bool take_come_forward_request();

}  // namespace app

// The watch on the zone file the C library reads (clock.cpp's ReloadZone acts on what it sees).
#pragma once

#include <string>

namespace zone_watch {

// The file the C library takes the local zone from for the TZ in force, or "" when it takes none
// (TZ empty, or a rule such as JST-9 that names no file).
std::string ZoneFile();
// Watches ZoneFile() (and, when it is a link, what it links to) through their folders, since
// tools replace the file by a rename. Replaces any earlier watch; nothing is watched without a
// zone file.
void Start();
int Fd(); // -1 when nothing is watched
// Reads what the watch holds without blocking; true when a watched file was written, replaced,
// linked elsewhere or removed (the watch is then made again, for what the names lead to now).
bool TakeChanges();

} // namespace zone_watch

#pragma once

#include <QString>

#include <vector>

// The kinds of broken sound file a player must survive, each made on the spot.
struct BadFile {
    const char* name;
    // Makes the file at path (or, for a missing one, nothing); false if it could not.
    bool (*make)(const QString& path);
    // What the one line that reports it must say.
    const char* reason;
};

const std::vector<BadFile>& badFiles();

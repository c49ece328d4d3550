#pragma once

#include <string>

#include "error.hpp"

// What a window's host does for the commands that hand files between the
// document and the core (the document never names a path): the core's
// command table holds those commands, gates them and decodes their
// arguments like any other, and calls these for the file work.
namespace kinloom {

class AppState;

class HostServices {
public:
    virtual ~HostServices() = default;

    // A new, empty backup file in the user's Downloads folder: its path.
    virtual Result<std::string> reserve_backup_file() = 0;
    // Removes a reserved file that was never completed.
    virtual void remove_file(const std::string& path) = 0;

    // The one backup file the document is handing over: started anew,
    // appended to (Base64), dropped, or its path for the core to read.
    virtual Status begin_upload() = 0;
    virtual Status append_upload(const std::string& base64) = 0;
    virtual void discard_upload() = 0;
    virtual Result<std::string> uploaded_path() = 0;
};

}  // namespace kinloom

#include "session_bus.h"

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

void preventSessionBusAutolaunch() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return;
    // The user's bus as libdbus looks for it before it autolaunches: a socket of this user's.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) {
        const std::string path = std::string(runtime) + "/bus";
        struct stat bus {};
        if (lstat(path.c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode) && bus.st_uid == getuid())
            return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

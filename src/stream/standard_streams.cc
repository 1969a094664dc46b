#include "stream/standard_streams.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace kaz {

standard_streams open_standard_streams() {
    standard_streams streams;
#ifndef _WIN32
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        streams.closed[descriptor] = true;
        // The lowest free descriptor is this one: every lower one is open.
        int opened = open("/dev/null", descriptor == 0 ? O_WRONLY : O_RDONLY);
        if (opened >= 0 && opened != descriptor) close(opened);
    }
#endif
    return streams;
}

}  // namespace kaz

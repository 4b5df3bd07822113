// Folder flush through the system's own calls (POSIX); elsewhere a no-op.
#include "platform/folder_sync.h"

#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

int lm_sync_folder_of(const char* file_path)
{
#ifdef _WIN32
    (void)file_path;
    return 0;
#else
    std::string folder = file_path ? file_path : "";
    const auto slash = folder.rfind('/');
    // Keeps the text before the last slash: "a/b.txt" gives "a", "/b.txt" gives "/", and a bare
    // "b.txt" gives ".", the current folder.
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -1;
    // The folder's own descriptor is flushed so that its entries become durable. The result of
    // close is not counted.
    const int rc = ::fsync(fd);
    ::close(fd);
    return rc == 0 ? 0 : -1;
#endif
}

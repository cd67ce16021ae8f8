#include "filesystem/PrivateSource/systemopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ZFileSystem
{
int OpenSystemFile(const std::string& irNativePath, int iFlags)
{
    int lDescriptor;
    do lDescriptor = ::open(irNativePath.c_str(), iFlags | O_CLOEXEC, NEW_FILE_MODE);
    while (lDescriptor < 0 && errno == EINTR);
    if (lDescriptor < 0) return -1;

    struct stat lStatus;
    if (::fstat(lDescriptor, &lStatus) == 0 && S_ISDIR(lStatus.st_mode))
    {
        ::close(lDescriptor);
        errno = EISDIR;
        return -1;
    }
    return lDescriptor;
}
}  // namespace ZFileSystem

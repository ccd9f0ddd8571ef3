#include "platform/InstanceLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct flock wholeFile(short type) {
    struct flock region {};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0;
    return region;
}

} // namespace

InstanceLock::InstanceLock(const QString& path) {
    // Never through a link planted in the folder, and never inherited by a program Keyquill starts.
    m_descriptor =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_descriptor < 0)
        return;
    struct flock region = wholeFile(F_WRLCK);
    if (::fcntl(m_descriptor, F_OFD_SETLK, &region) == 0) {
        m_state = State::held;
        return;
    }
    if (errno == EAGAIN || errno == EACCES)
        m_state = State::heldByAnother;
    ::close(m_descriptor);
    m_descriptor = -1;
}

InstanceLock::~InstanceLock() {
    // Closing the only descriptor of the opening ends the lock.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool InstanceLock::isHeldByAnother(const QString& path) {
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    // Only asked: a lock taken here, however briefly, could turn a launch at the same moment away.
    struct flock region = wholeFile(F_WRLCK);
    const bool held = ::fcntl(descriptor, F_OFD_GETLK, &region) == 0 && region.l_type != F_UNLCK;
    ::close(descriptor);
    return held;
}

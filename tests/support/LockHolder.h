// A process of its own that holds a lock file (flock), running as the user given, until the object goes: a
// copy of the game of this user or of another one, as far as the instance lock can tell.
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{

class LockHolder
{
public:
    // The file is made when missing, and given to the user when made for another.
    LockHolder(const std::string& path, uid_t user)
    {
        int ready[2] = {-1, -1};
        if (pipe2(ready, O_CLOEXEC) != 0)
            return;
        if (pipe2(mRelease, O_CLOEXEC) != 0)
        {
            close(ready[0]);
            close(ready[1]);
            return;
        }
        mPid = fork();
        if (mPid == 0)
        {
            // Opened first, as the test's folders are closed to the other user.
            const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0 || (user != geteuid() && fchown(fd, user, user) != 0) ||
                setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0 ||
                flock(fd, LOCK_EX | LOCK_NB) != 0)
                _exit(1);
            const char held = 1;
            if (write(ready[1], &held, 1) != 1)
                _exit(1);
            close(mRelease[1]);
            char end;
            while (read(mRelease[0], &end, 1) > 0)
            {
            }
            _exit(0);
        }
        close(ready[1]);
        char held = 0;
        mHeld = mPid > 0 && read(ready[0], &held, 1) == 1;
        close(ready[0]);
        close(mRelease[0]);
    }
    ~LockHolder()
    {
        if (mRelease[1] >= 0)
            close(mRelease[1]);
        if (mPid > 0)
            waitpid(mPid, nullptr, 0);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool Held() const { return mHeld; }

private:
    pid_t mPid = -1;
    int mRelease[2] = {-1, -1};
    bool mHeld = false;
};

} // namespace testing_support

// Real flushes for the tests about what a write leaves on disk: the suites otherwise run without them.
#pragma once

#include "platform/Files.h"

namespace testing_support
{

class DurableWrites
{
public:
    DurableWrites() : mBefore(plat::SetDurableWritesForTests(true)) {}
    ~DurableWrites() { plat::SetDurableWritesForTests(mBefore); }
    DurableWrites(const DurableWrites&) = delete;
    DurableWrites& operator=(const DurableWrites&) = delete;

private:
    bool mBefore;
};

} // namespace testing_support

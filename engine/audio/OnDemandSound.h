// A sound that loads its file at its first play and unloads it after two minutes without plays; while
// loaded it counts down as an object of the application's background manager.
#pragma once

#include "engine/Object.h"
#include "engine/audio/Sound.h"
#include "engine/base/String.h"

#include <cstdint>

class OnDemandSound : public Sound, public Object
{
public:
    OnDemandSound();
    ~OnDemandSound() override;

    // Remembers what to load; nothing is loaded yet.
    void SetFile(const String& name, int copies);
    // Loads on the first play (and registers the countdown); every play restarts the expiry.
    void Prepare() override;
    void Update() override { Countdown(); }
    void Countdown();

    static constexpr int32_t kExpiry = 12000;

    String mFileName;
    int32_t mExpiry = 0;
    int32_t mCopies = 0;
    // A sound still playing when its time runs out stays loaded mKeepAlive x 100 updates more.
    int32_t mKeepAlive = 150;
};

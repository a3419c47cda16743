// A master playback volume: a level 0..100 and a mute state.
#pragma once

class IVolumeDevice {
public:
    virtual ~IVolumeDevice() = default;
    virtual int GetVolume() = 0;
    virtual void SetVolume(int level) = 0;
    virtual int GetMute() = 0;
    virtual void SetMute(int mute) = 0;
};

// The media engine module's entry points: opens a device behind the plain
// stream interface the command interpreter holds, and counts its prerolls.
#include "platform/media_device.h"
#include "platform/media_stream.h"

extern "C" __attribute__((visibility("default"))) int zelko_media_open(const char* path,
                                                                       const platform::media::Output* output,
                                                                       platform::media::Stream** out)
{
    std::unique_ptr<platform::media::Device> device;
    const int code = platform::media::Device::open(path, *output, device);
    *out = device.release();
    return code;
}

extern "C" __attribute__((visibility("default"))) std::uint64_t zelko_media_prerolls()
{
    return platform::media::Device::prerolls();
}

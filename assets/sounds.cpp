// Sounds: bells rung into 16-bit PCM and written as WAVE files.
#include "assets/art.h"

namespace art {

// ------------------------------------------------------------ sound

// samples are interleaved when there is more than one channel.
bool writeWave(const QString& path, const std::vector<int16_t>& samples, int rate, int channels)
{
    QByteArray out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.append(char(v & 0xff));
        out.append(char(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.append("RIFF", 4);
    u32(36 + dataBytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    u32(16);
    u16(1);  // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    out.append("data", 4);
    u32(dataBytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}


// Soft FM bells: a bright strike that mellows into a near-sine, each with a
// smooth attack and exponential decay.
std::vector<double> ring(const std::vector<Bell>& bells, int rate, int count)
{
    constexpr double tau = 2 * std::numbers::pi;
    std::vector<double> mix(size_t(count), 0.0);
    for (const Bell& b : bells) {
        const int first = int(std::lround(b.start * rate));
        for (int i = first; i < count; ++i) {
            const double t = double(i - first) / rate;
            const double attack = t < 0.01 ? 0.5 - 0.5 * std::cos(std::numbers::pi * t / 0.01) : 1.0;
            const double env = attack * std::exp(-t / b.decay);
            const double index = 1.4 * std::exp(-t / 0.22) + 0.25;
            const double tone = std::sin(tau * b.freq * t + index * std::sin(tau * 2 * b.freq * t));
            // A slightly detuned twin gives the ring a slow shimmer.
            const double twin = std::sin(tau * (b.freq + 0.9) * t);
            mix[size_t(i)] += b.gain * env * (0.8 * tone + 0.2 * twin);
        }
    }
    return mix;
}

// A raised-cosine tail that ends on exact silence, so the sound never clicks off.
void fadeOut(std::vector<double>& mix, int fade)
{
    const int count = int(mix.size());
    for (int i = count - fade; i < count; ++i) {
        const double u = double(i - (count - fade)) / (fade - 1);
        mix[size_t(i)] *= 0.5 + 0.5 * std::cos(std::numbers::pi * u);
    }
}

// Scales so the loudest sample sits at peak (a fraction of full scale).
std::vector<int16_t> toPcm(const std::vector<double>& mix, double peak)
{
    double top = 0;
    for (double v : mix)
        top = std::max(top, std::abs(v));
    const double scale = top > 0 ? peak * 32767.0 / top : 0;
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        out[i] = int16_t(std::lround(mix[i] * scale));
    return out;
}

std::vector<int16_t> chime(const std::vector<Bell>& bells, int rate, int count, double peak)
{
    std::vector<double> mix = ring(bells, rate, count);
    fadeOut(mix, rate * 6 / 10);
    return toPcm(mix, peak);
}

}  // namespace art

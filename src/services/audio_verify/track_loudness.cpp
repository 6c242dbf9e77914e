/*
 * Feeds the decoded samples of a track to libebur128 for loudness and to a TruePeakMeter for
 * peaks, then formats the results as tag text. create builds both, addFrames passes each block to
 * both, and the results are read once the track is through. albumIntegrated reads the states of
 * several tracks together, so these objects must outlive their own track's measurement.
 */
#include "services/audio_verify/track_loudness.h"

#include <algorithm>
#include <cmath>
#include <ebur128.h>

namespace {

ebur128_state* stateOf(void* state)
{
    return static_cast<ebur128_state*>(state);
}

} // namespace

std::shared_ptr<TrackLoudness> TrackLoudness::create(unsigned channels, unsigned long sampleRate)
{
    if (channels == 0 || sampleRate == 0)
        return nullptr;
    // The constructor is private, out of reach of std::make_shared. If the init below fails, the
    // destructor finds a null m_state and skips it.
    std::shared_ptr<TrackLoudness> loudness(new TrackLoudness);
    // Not the histogram mode: it rounds each block to a tenth of a LU, and the tags are given
    // to a hundredth.
    loudness->m_state = ebur128_init(channels, sampleRate, EBUR128_MODE_I);
    if (!loudness->m_state)
        return nullptr;
    loudness->m_channels = channels;
    loudness->m_truePeak = std::make_unique<TruePeakMeter>(channels, sampleRate);
    return loudness;
}

TrackLoudness::~TrackLoudness()
{
    if (m_state) {
        // ebur128_destroy takes the address of a typed pointer and nulls it, so it gets a local
        // copy.
        ebur128_state* state = stateOf(m_state);
        ebur128_destroy(&state);
    }
}

void TrackLoudness::addFrames(const int* interleaved, std::size_t frames)
{
    ebur128_add_frames_int(stateOf(m_state), interleaved, frames);
    m_truePeak->addFrames(interleaved, frames);
}

std::optional<double> TrackLoudness::integrated() const
{
    double lufs = 0;
    // Silence succeeds with minus infinity; the negated comparison turns that, and a NaN, into no
    // value.
    if (ebur128_loudness_global(stateOf(m_state), &lufs) != EBUR128_SUCCESS || !(lufs > -HUGE_VAL))
        return std::nullopt;
    return lufs;
}

double TrackLoudness::truePeak() const
{
    double peak = 0;
    for (unsigned c = 0; c < m_channels; ++c)
        peak = std::max(peak, m_truePeak->peak(c));
    return peak;
}

std::optional<double>
TrackLoudness::albumIntegrated(const std::vector<std::shared_ptr<const TrackLoudness>>& tracks)
{
    std::vector<ebur128_state*> states;
    for (const auto& t : tracks) {
        if (t && t->m_state)
            states.push_back(stateOf(t->m_state));
    }
    double lufs = 0;
    if (states.empty() ||
        ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS ||
        !(lufs > -HUGE_VAL))
        return std::nullopt;
    return lufs;
}

QString ReplayGain::gainText(double integratedLufs)
{
    // Rounded first, so that a gain of nearly nothing reads "0.00 dB", not "-0.00 dB".
    const double gain = std::round((referenceLufs - integratedLufs) * 100.0) / 100.0;
    // A loudness of -17.998 rounds to -0.0, which equals 0.0 and is replaced by it.
    return QString::number(gain == 0.0 ? 0.0 : gain, 'f', 2) + QStringLiteral(" dB");
}

QString ReplayGain::peakText(double linearPeak)
{
    return QString::number(linearPeak, 'f', 6);
}

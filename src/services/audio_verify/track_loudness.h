#pragma once

#include "services/audio_verify/true_peak_meter.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// The loudness of one decoded track per EBU R128: integrated loudness and true peak. It keeps
// the measurement's state, since an album's loudness is measured over all its tracks together
// (their gated blocks pooled), which no average of the tracks' figures gives.
class TrackLoudness
{
public:
    // None when the measurement cannot be set up for this layout.
    static std::shared_ptr<TrackLoudness> create(unsigned channels, unsigned long sampleRate);
    ~TrackLoudness();
    TrackLoudness(const TrackLoudness&) = delete;
    TrackLoudness& operator=(const TrackLoudness&) = delete;

    // Interleaved frames of full-scale 32-bit samples.
    void addFrames(const int* interleaved, std::size_t frames);

    // LUFS; none for silence (nothing above the absolute gate).
    std::optional<double> integrated() const;
    // Linear, 1.0 is full scale: the highest true peak over the channels.
    double truePeak() const;

    // The tracks' loudness taken together; none when empty or silent.
    static std::optional<double>
    albumIntegrated(const std::vector<std::shared_ptr<const TrackLoudness>>& tracks);

private:
    TrackLoudness() = default;
    void* m_state = nullptr; // an ebur128_state, whose header declares it without a tag
    unsigned m_channels = 0;
    std::unique_ptr<TruePeakMeter> m_truePeak;
};

// The loudness tags as players read them: gain to the reference level of -18 LUFS.
struct ReplayGain
{
    static constexpr double referenceLufs = -18.0;
    // "-6.52 dB"
    static QString gainText(double integratedLufs);
    // "0.988547"
    static QString peakText(double linearPeak);
};

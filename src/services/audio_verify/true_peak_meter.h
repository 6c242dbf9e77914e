#pragma once

#include <vector>

// The true peak of interleaved full-scale 32-bit audio, oversampled as EBU R128 asks (four
// times below 96 kHz, twice below 192 kHz) with libebur128's interpolation filter (49 taps,
// Hann-windowed sinc), the larger of it and the sample peak. Its own because libebur128's
// filter runs tap by tap, sample by sample: this one filters whole blocks, which the compiler
// turns into vector instructions, and takes a fraction of the time.
class TruePeakMeter
{
public:
    TruePeakMeter(unsigned channels, unsigned long sampleRate);

    void addFrames(const int* interleaved, std::size_t frames);
    // Linear, 1.0 is full scale, per channel.
    double peak(unsigned channel) const;

private:
    unsigned m_channels;
    unsigned m_factor;
    std::size_t m_history;                    // samples each phase looks back
    std::vector<std::vector<float>> m_phases; // coefficients of each output phase, newest sample first
    std::vector<std::vector<float>> m_input;  // per channel: the history, then the block
    std::vector<float> m_output;
    std::vector<double> m_peaks;
};

/*
 * Finds the highest true peak of each channel over a stream of blocks. The constructor splits one
 * low-pass filter into m_factor phases; addFrames runs them over each channel and raises its
 * stored peak, which peak returns. The end of each block stays in m_input as history for the next,
 * so the blocks of one track must arrive in order, and a new track needs a new meter.
 */
#include "services/audio_verify/true_peak_meter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr unsigned kTaps = 49;
// M_PI is not standard: mingw's <cmath> leaves it out under -std=c++20.
constexpr double kPi = std::numbers::pi;

} // namespace

TruePeakMeter::TruePeakMeter(unsigned channels, unsigned long sampleRate)
    : m_channels(channels), m_factor(sampleRate < 96000    ? 4
                                     : sampleRate < 192000 ? 2
                                                           : 1),
      m_history((kTaps + m_factor - 1) / m_factor), m_phases(m_factor), m_input(channels),
      m_peaks(channels, 0.0)
{
    // Tap j feeds phase j % factor and looks back j / factor input samples.
    for (auto& phase : m_phases)
        phase.assign(m_history, 0.0f);
    // At factor 4 a phase has (49 + 3) / 4 = 13 slots. The centre tap, 24, has m = 0, where the
    // sinc is taken as 1, and lands in phase 0, slot 6. Tap 48 fills slot 12 of phase 0; the other
    // phases keep a zero there.
    for (unsigned j = 0; j < kTaps; ++j) {
        const double m = double(j) - (kTaps - 1) / 2.0;
        double c = std::abs(m) > 1e-6 ? std::sin(m * kPi / m_factor) / (m * kPi / m_factor) : 1.0;
        c *= 0.5 * (1.0 - std::cos(2.0 * kPi * j / (kTaps - 1)));
        m_phases[j % m_factor][j / m_factor] = float(c);
    }
    for (auto& input : m_input)
        input.assign(m_history, 0.0f);
}

void TruePeakMeter::addFrames(const int* interleaved, std::size_t frames)
{
    if (frames == 0)
        return;
    // Divides by 2^31, so the lowest int becomes -1.0.
    constexpr float scale = 1.0f / 2147483648.0f;
    m_output.resize(frames);
    for (unsigned c = 0; c < m_channels; ++c) {
        std::vector<float>& input = m_input[c];
        input.resize(m_history + frames);
        float samplePeak = 0.0f;
        for (std::size_t n = 0; n < frames; ++n) {
            const float v = float(interleaved[n * m_channels + c]) * scale;
            input[m_history + n] = v;
            samplePeak = std::max(samplePeak, std::abs(v));
        }
        float peak = samplePeak;
        if (m_factor > 1) {
            const float* x = input.data() + m_history;
            for (const std::vector<float>& phase : m_phases) {
                float* y = m_output.data();
                std::fill(y, y + frames, 0.0f);
                // Tap by tap over the whole block: each pass is one multiply-add per sample
                // with no dependence between samples, which vectorises.
                for (std::size_t k = 0; k < m_history; ++k) {
                    const float h = phase[k];
                    if (h == 0.0f)
                        continue;
                    // k stays below m_history, so xk reaches back into the history but not before
                    // the start of input.
                    const float* xk = x - k;
                    for (std::size_t n = 0; n < frames; ++n)
                        y[n] += h * xk[n];
                }
                for (std::size_t n = 0; n < frames; ++n)
                    peak = std::max(peak, std::abs(y[n]));
            }
        }
        m_peaks[c] = std::max(m_peaks[c], double(peak));
        // The last samples are the next block's history.
        std::copy(input.end() - std::ptrdiff_t(m_history), input.end(), input.begin());
        input.resize(m_history);
    }
}

double TruePeakMeter::peak(unsigned channel) const
{
    return channel < m_peaks.size() ? m_peaks[channel] : 0.0;
}

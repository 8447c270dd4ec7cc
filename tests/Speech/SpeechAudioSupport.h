/*
 * Builds sample buffers at platform::kSpeechSampleRate and scores the words recognised from them.
 * The append functions add to the end of the caller's vector, so calls in sequence lay pieces one
 * after another. lesson() and references(rounds) walk the same table in the same order, which
 * keeps audio and expected words in step when both get the same number of rounds; wordErrorRate()
 * then compares those words with a recogniser's text.
 */
#pragma once

// Recordings for the speech tests: Debian's pocketsphinx test recordings (real speech) joined
// with silences, and synthetic tones.

#include "Veltrane/Platform/SpeechRecognizer.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstdint>
#include <vector>

namespace speechtests {

inline QString librivox(const char* number) {
    return QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-%1.wav")
        .arg(QLatin1String(number));
}

// The five recordings' reference words, in file order.
inline const std::vector<std::pair<const char*, const char*>>& references() {
    // The order matters to callers: SpeechFilterTests picks the words of 0880 and 0930 by their
    // positions 1 and 4.
    static const std::vector<std::pair<const char*, const char*>> list = {
        {"0870", "and mister john dashwood had then leisure to consider how much there might be prudently in his "
                 "power to do for them"},
        {"0880", "he was not an ill disposed young man"},
        {"0890", "unless to be rather cold hearted and rather selfish is to be ill disposed"},
        {"0920", "had he married a more amiable woman he might have been made still more respectable than he was"},
        {"0930", "he might even have been made amiable himself"},
    };
    return list;
}

inline void appendSilence(std::vector<std::int16_t>& samples, double seconds) {
    samples.insert(samples.end(), std::size_t(seconds * platform::kSpeechSampleRate), 0);
}

inline void appendTone(std::vector<std::int16_t>& samples, double seconds, double amplitude = 0.1) {
    // The count is cut to whole samples. Amplitude is a share of full scale, so 0.1 peaks near
    // 3277, and above 1 the value no longer fits 16 bits. The phase starts at zero on each call.
    const std::size_t n = std::size_t(seconds * platform::kSpeechSampleRate);
    for (std::size_t i = 0; i < n; ++i)
        samples.push_back(std::int16_t(std::lrint(
            32767 * amplitude * std::sin(2 * M_PI * 440 * double(i) / platform::kSpeechSampleRate))));
}

// The recordings `rounds` times over, each followed by `gap` seconds of silence.
inline std::vector<std::int16_t> lesson(int rounds, double gap) {
    std::vector<std::int16_t> samples;
    for (int r = 0; r < rounds; ++r)
        for (const auto& [number, words] : references()) {
            const std::vector<std::int16_t> speech = platform::readSpeechSamples(librivox(number));
            samples.insert(samples.end(), speech.begin(), speech.end());
            appendSilence(samples, gap);
        }
    return samples;
}

inline QString references(int rounds) {
    QStringList words;
    for (int r = 0; r < rounds; ++r)
        for (const auto& [number, text] : references())
            words.append(QString::fromUtf8(text));
    return words.join(QLatin1Char(' '));
}

// Word error rate: word-level edit distance over the reference's length.
inline double wordErrorRate(const QString& reference, const QString& hypothesis) {
    const QStringList r = reference.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList h = hypothesis.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Two rows of the edit distance table are enough, as a cell needs just its left, upper and
    // upper-left neighbours.
    std::vector<int> previous(std::size_t(h.size() + 1)), current(std::size_t(h.size() + 1));
    for (qsizetype j = 0; j <= h.size(); ++j)
        previous[std::size_t(j)] = int(j);
    for (qsizetype i = 1; i <= r.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= h.size(); ++j)
            current[std::size_t(j)] = std::min({previous[std::size_t(j)] + 1, current[std::size_t(j - 1)] + 1,
                                                previous[std::size_t(j - 1)] + (r[i - 1] == h[j - 1] ? 0 : 1)});
        // After the swap the finished row is in previous, which is why the result is read from
        // there.
        std::swap(previous, current);
    }
    // For "a b c" heard as "a c" this is 1 / 3. Many added words can take it above 1; an empty
    // reference gives 0.
    return r.isEmpty() ? 0 : double(previous[std::size_t(h.size())]) / double(r.size());
}

} // namespace speechtests

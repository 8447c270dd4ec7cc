/*
 * Fills a local table voice by voice and hands it to a bank only once complete, so cancellation or
 * a failing voice leaves no partial bank behind.
 */
#include "Veltrane/Audio/ZavePercussionBank.h"

#include "Veltrane/Audio/ZavePCMVoices.h"
#include "Veltrane/Audio/ZaveWoodKit.h"

ZavePercussionBank ZavePercussionBank::make(ZaveBuiltInDrumKit kit, double sampleRate, const ZaveCancelToken& cancel) {
    // Comes first so that an unusable rate throws before any voice is rendered.
    const ZaveAudioFormat format = zavepcm::mono(sampleRate);
    ZavePercussionTable values;
    for (ZavePercussionVoice voice : percussionvoice::allCases) {
        cancel.check();
        auto& levels = values[voice];
        for (double gain : gains) {
            cancel.check();
            levels.emplace(gain, ZavePCMVoices::percussion(voice, gain, format, kit));
        }
    }
    ZavePercussionBank bank;
    bank.values = std::move(values);
    if (kit == ZaveBuiltInDrumKit::wood)
        bank.builtInSampleKit = ZaveWoodKit::prepared();
    return bank;
}

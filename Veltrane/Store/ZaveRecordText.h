#pragma once

// The document's record lists written and read as JSON text directly, one record at a time,
// without a tree of values per record. Each writes the very bytes its toJson() gives (same
// keys, values and order) and reads as its fromJson() does, with the same errors; a record
// with a writer only is read through its tree.
//
// Include this before anything writes or reads these records as text (writeTo/readFrom), so
// that every use sees the same coding.

#include "Common/JsonStream.h"
#include "Veltrane/AudioLibrary/ZaveAudioLibrary.h"
#include "Veltrane/Charts/ZaveChartLibrary.h"
#include "Veltrane/Drums/ZaveDrumKit.h"
#include "Veltrane/Drums/ZaveGroove.h"
#include "Veltrane/Guitar/ZaveStrumPattern.h"
#include "Veltrane/Harmony/ZaveComposition.h"
#include "Veltrane/Model/ZaveAsset.h"
#include "Veltrane/Practice/ZaveRoutine.h"
#include "Veltrane/Speech/LessonSpeechCoverage.h"
#include "Veltrane/Speech/ZaveRecording.h"
#include "Veltrane/Store/ZaveLessonRecords.h"
#include "Veltrane/Store/ZavePracticeTask.h"

#define ZAVE_RECORD_TEXT(T)                                                                                            \
    template <>                                                                                                        \
    struct common::json::TextCodec<T> {                                                                                \
        static void write(TextWriter& w, const T& v);                                                                  \
        static T read(TextReader& r);                                                                                  \
    }

ZAVE_RECORD_TEXT(ZaveAsset);
ZAVE_RECORD_TEXT(ZaveImportRecord);
ZAVE_RECORD_TEXT(ZavePracticeTask);
ZAVE_RECORD_TEXT(ZaveLessonQuestion);
ZAVE_RECORD_TEXT(LessonTaskDraft);
ZAVE_RECORD_TEXT(LessonProposal);
ZAVE_RECORD_TEXT(LessonWrapUpDraft);
ZAVE_RECORD_TEXT(KeptLessonWrapUp);
ZAVE_RECORD_TEXT(LessonSpeechSection);
ZAVE_RECORD_TEXT(LessonSpeechCoverage);
ZAVE_RECORD_TEXT(ZaveTranscript);
ZAVE_RECORD_TEXT(ZaveRecording);
ZAVE_RECORD_TEXT(ZavePracticeGuide);
ZAVE_RECORD_TEXT(ZaveRoutineStep);
ZAVE_RECORD_TEXT(ZaveRoutine);
ZAVE_RECORD_TEXT(ZaveDrumKit::Sample);
ZAVE_RECORD_TEXT(ZaveDrumKit);
ZAVE_RECORD_TEXT(ZaveGrooveMeasure);
ZAVE_RECORD_TEXT(ZaveGroove);
ZAVE_RECORD_TEXT(ZaveStrumPattern);
ZAVE_RECORD_TEXT(ZaveAudioInfo);
ZAVE_RECORD_TEXT(ZaveAudioRegion);
ZAVE_RECORD_TEXT(ZaveAudioItem);
ZAVE_RECORD_TEXT(ZaveAudioLibrary);
ZAVE_RECORD_TEXT(ZaveChart);
ZAVE_RECORD_TEXT(ZaveChartLibrary);

#undef ZAVE_RECORD_TEXT

// Written straight, read through its tree (it is small): the composition kept in every saved
// setup, with its harmony, progression steps and gate.
template <>
struct common::json::TextCodec<ZaveComposition> {
    static void write(TextWriter& w, const ZaveComposition& v);
};

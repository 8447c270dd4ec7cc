#pragma once

// Where a take's audio comes from: the microphone, or the app's own output mix.

enum class ZaveRecordingSource { microphone, appAudio };

#pragma once

#include <QString>

#include <optional>

// How much audio a file holds, and how much its header says it holds, as FFmpeg reads them.
class QVAudioLength {
public:
    // Seconds of the file's main audio stream counted from its packets, which are read but
    // not decoded: what the file really holds, whatever its header claims. Unset when FFmpeg
    // cannot open the file or finds no audio stream in it.
    static std::optional<double> heldSecondsIn(const QString& path);
    // Seconds the file's main audio stream states: the length its header or its timestamps
    // give it (the file's own length where the stream gives none and the file holds no
    // video). Unset where it states none (a length only estimated from the bitrate), or
    // FFmpeg cannot open the file or finds no audio stream in it.
    static std::optional<double> statedSecondsIn(const QString& path);
};

#pragma once

#include <QImage>
#include <QRect>
#include <QString>

// The artwork of the console look, drawn once per process: the ivory keycap and the two
// panel textures. The keycap is cut from its artwork ("ConsoleCreamKey") by a fixed crop and
// is then stretched through cap insets, so a key of any size costs no new bitmap.
class ZaveConsoleMaterials {
public:
    enum class Cap { ivory, green, dark };

    // Bitmaps are drawn at this many pixels per point.
    static constexpr double scale = 3.0;
    // Cap insets of the keycap in points: top, leading, bottom, trailing.
    static constexpr double insetTop = 8, insetLeading = 10, insetBottom = 11, insetTrailing = 10;

    // The named artwork ("ConsoleCreamKey", "ConsoleCharcoalPanel", "ConsoleCreamPanel"), or
    // a null image for a name there is none of.
    static QImage artwork(const QString& name);
    // The crop rectangle of the keycap inside its artwork of `size` pixels.
    static QRect keycapCrop(QSize size);
    // The cropped keycap; a null image when the artwork is missing.
    static const QImage& keycap();
    // The keycap desaturated and multiplied for green and dark caps.
    static const QImage& keycap(Cap cap);
};

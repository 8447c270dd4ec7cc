#pragma once

// Draws a lesson diagram into a 1200-pixel-wide image: the picture in the material preview
// and the PNG attached to a lesson. Stateless; runs on the caller's thread.

#include "Veltrane/Teacher/TeacherDiagram.h"

#include <QImage>

#include <optional>

class QPainter;

class TeacherPreviewRenderer {
public:
    // The image (1200 × height), or nothing when the diagram has no JSON form (a duration that
    // is not a finite number) or a chord chart cannot be laid out.
    static std::optional<QImage> render(const TeacherDiagram& diagram);

    // The PNG a lesson keeps of a drawn diagram, as small as the picture allows: its colours in
    // a palette of at most 256 (a diagram is a few inks on a page; the shades of anti-aliased
    // edges go to the nearest colour kept), compressed as far as zlib goes, at the image's own
    // size. Empty when the image cannot be written.
    static QByteArray keptPng(const QImage& image);
    // The same for a PNG drawn elsewhere: the palette form when it is the smaller, else the bytes
    // as given (also when they do not read as an image).
    static QByteArray keptPng(const QByteArray& png);

    // The two steps of render: the page height of a description read back from its JSON form,
    // and the drawing itself into a y-down painter of that height.
    static std::optional<double> canvasHeight(const common::json::Value& description);
    static void paint(const common::json::Value& description, double height, QPainter& painter);
};

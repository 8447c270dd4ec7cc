#pragma once

// The text faces a window used, kept beside the settings so that the next start can make them
// while its main thread would otherwise wait for the QML types. A face (Qt's font engine, and
// its shaping tables once text is shaped with it) is kept per thread, and making one costs
// about a millisecond: the shell's first frame needs thirty or so.

#include <QFont>
#include <QList>
#include <QString>

class QQuickItem;

class ZaveTextFaces {
public:
    // One face: what Qt's font cache tells faces apart by, and the characters shown in it
    // (their script picks the face for each run of text; shaping them warms the face's tables).
    struct Face {
        QFont font;
        QString characters;
        // The same face (whatever else the fonts differ in) with the same characters.
        bool operator==(const Face& other) const;
    };

    // At most this many faces are kept, and this many characters of each.
    static constexpr int maxFaces = 64;
    static constexpr int maxCharacters = 96;
    // Where they are kept: a file in the settings' folder.
    static QString filePath();

    // The faces of the text items under `root` (Text, TextInput, TextEdit; hidden ones too, as
    // their text is laid out all the same), in the order the items were made, each once,
    // bounded as above. A text fitted to its size adds the size it was drawn at, not those it
    // tried on the way.
    static QList<Face> usedUnder(QQuickItem* root);

    // The faces kept by the last remember(); none when nothing was kept or the file is not one
    // this version wrote (damaged, cut short, foreign).
    static QList<Face> remembered();
    // Keeps `faces` (bounded as above), unless they are kept already; false when they could not
    // be written.
    static bool remember(const QList<Face>& faces);

    // Makes the face on this thread: its engine, and its shaping of the characters. The bundled
    // fonts must be registered first (ZaveStyle::fontsRegistered()).
    static void make(const Face& face);
};

#pragma once

// The step grid and articulation palette's view of the session: the lanes shown, the beats
// of the selected measure with their subdivisions, one row per step (lane by cell), the
// sounding step and the current tool, and the grid's actions (tap, drag painting, the held
// step's menu, subdivisions, keyboard moves). A change of the measure's hits announces only
// the steps that changed; the sounding step is one number the steps compare against.

#include "Veltrane/Drums/screens/DrumRowsModel.h"
#include "Veltrane/Model/DrumLane.h"
#include "Veltrane/Model/VTMusicalTimeline.h"
#include "Veltrane/Session/SessionViewModel.h"

#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

enum class ZaveArticulation;

class ZaveRhythmGridModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // Shows the floor and stick lanes even when nothing uses them.
    Q_PROPERTY(bool showsExtraLanes READ showsExtraLanes WRITE setShowsExtraLanes NOTIFY showsExtraLanesChanged)
    // False without a selected measure that passes validation.
    Q_PROPERTY(bool available READ available NOTIFY layoutChanged)
    Q_PROPERTY(QStringList laneIDs READ laneIDs NOTIFY layoutChanged)
    Q_PROPERTY(QStringList laneTitles READ laneTitles NOTIFY layoutChanged)
    // Per beat of the selected measure: its number of cells (2, 3 or 4).
    Q_PROPERTY(QVariantList beats READ beats NOTIFY layoutChanged)
    // Per cell of the selected measure, in time order: its count syllable.
    Q_PROPERTY(QStringList counts READ counts NOTIFY layoutChanged)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY layoutChanged)
    Q_PROPERTY(int durationTicks READ durationTicks NOTIFY layoutChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY layoutChanged)
    // Rows {laneIndex, laneID, cellIndex, pulse, subdivision, startTick, endTick, beginsBeat,
    // beginsGroup, articulation, symbol, offGrid, selected, label, value}: lane by lane.
    Q_PROPERTY(DrumRowsModel* steps READ steps CONSTANT)
    // The start tick of the cell that sounds now, or -1; its beat, or -1.
    Q_PROPERTY(int soundingTick READ soundingTick NOTIFY soundingChanged)
    Q_PROPERTY(int soundingPulse READ soundingPulse NOTIFY soundingChanged)
    // The step the keyboard moves from: the session's selected step when the grid shows it.
    Q_PROPERTY(int cursor READ cursor NOTIFY cursorChanged)
    // The raw value of the session's current tool.
    Q_PROPERTY(QString tool READ tool NOTIFY toolChanged)

public:
    explicit ZaveRhythmGridModel(QObject* parent = nullptr);

    bool showsExtraLanes() const { return m_showsExtraLanes; }
    void setShowsExtraLanes(bool shows);
    bool available() const { return m_available; }
    QStringList laneIDs() const;
    QStringList laneTitles() const;
    QVariantList beats() const { return m_beats; }
    QStringList counts() const { return m_counts; }
    int cellCount() const { return static_cast<int>(m_cells.size()); }
    int durationTicks() const { return m_durationTicks; }
    QString accessibleName() const { return m_accessibleName; }
    DrumRowsModel* steps() const { return m_steps; }
    int soundingTick() const { return m_soundingTick; }
    int soundingPulse() const { return m_soundingPulse; }
    int cursor() const { return m_cursor; }
    QString tool() const;

    // The count syllable of a cell, given how many cells its beat has.
    static QString countSyllable(qint64 subdivision, qint64 cellsInBeat, qint64 pulse);
    // "(•) Ghost": a hold-menu title.
    static QString menuTitle(ZaveArticulation articulation);

    // A tap on a step: the session paints it with the current tool.
    Q_INVOKABLE void paint(int step);
    // Whether the step holds the current tool's articulation (a drag from it erases).
    Q_INVOKABLE bool holdsTool(int step) const;
    // A drag entering a step: paints it, or erases it, only where that changes it.
    Q_INVOKABLE void dragPaint(int step, bool erase);
    // The held step's menu: {title, articulation} for each articulation its lane can sound,
    // then "Clear step" with an empty articulation.
    Q_INVOKABLE QVariantList menuItems(int step) const;
    // A menu choice: selects the step, then writes the articulation (empty: clears it).
    Q_INVOKABLE void applyMenu(int step, const QString& articulation);
    Q_INVOKABLE void setBeatSubdivisions(int pulse, int count);
    // Keyboard moves: the selected step moves by lanes and cells, stopping at the edges.
    Q_INVOKABLE void moveCursor(int lanes, int cells);
    // Makes the step the selected one (a focus move, no edit).
    Q_INVOKABLE void selectStep(int step);
    Q_INVOKABLE void chooseTool(const QString& articulation);
    // The palette's tools by number key: 1 is the first of `tools`.
    Q_INVOKABLE void chooseToolNumber(const QStringList& tools, int number);

signals:
    void showsExtraLanesChanged();
    void layoutChanged();
    void soundingChanged();
    void cursorChanged();
    void toolChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refresh();
    void refreshSounding();
    void refreshCursor();
    std::optional<VTMeasureCell> cellOf(int step) const;
    std::optional<DrumLane> laneOf(int step) const;

    DrumRowsModel* m_steps;
    bool m_showsExtraLanes = false;
    bool m_available = false;
    std::vector<DrumLane> m_lanes;
    std::vector<VTMeasureCell> m_cells;
    QVariantList m_beats;
    QStringList m_counts;
    int m_durationTicks = 0;
    QString m_measureID;
    QString m_accessibleName;
    int m_soundingTick = -1;
    int m_soundingPulse = -1;
    int m_cursor = -1;
};

#pragma once

// The drum-staff preview's view of the session's groove (or, without one, of a groove made from
// the timeline): the staff rows that fit a width, each one bar's range of beats, and a canvas
// item that has the drum library's notation renderer draw one row. Both follow every edit.

#include "Veltrane/Session/SessionViewModel.h"

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace batterlo {
struct Groove;
}

class ZaveGrooveStaffModel : public SessionViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The width the rows are fitted to; 320 until the view says otherwise.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY rowsChanged)
    // Rows {bar, lower, upper, label}, bar by bar.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // Rows × 200.
    Q_PROPERTY(double height READ height NOTIFY rowsChanged)
    // Rises with every new groove, so canvases redraw.
    Q_PROPERTY(int revision READ revision NOTIFY rowsChanged)

public:
    explicit ZaveGrooveStaffModel(QObject* parent = nullptr);
    ~ZaveGrooveStaffModel() override;

    double width() const { return m_width; }
    void setWidth(double width);
    QVariantList rows() const { return m_rows; }
    double height() const { return 200.0 * m_rows.size(); }
    int revision() const { return m_revision; }
    const batterlo::Groove* groove() const { return m_groove.get(); }

signals:
    void rowsChanged();

protected:
    void follow(ZaveSession* session) override;

private:
    void refreshGroove();
    void refreshRows();

    std::unique_ptr<batterlo::Groove> m_groove;
    double m_width = 320;
    QVariantList m_rows;
    int m_revision = 0;
};

// One staff row: the model's groove, bar `bar`, beats [lower, upper), drawn 184 points high.
class ZaveStaffCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZaveGrooveStaffModel* model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(int bar MEMBER m_bar NOTIFY changed)
    Q_PROPERTY(int lower MEMBER m_lower NOTIFY changed)
    Q_PROPERTY(int upper MEMBER m_upper NOTIFY changed)

public:
    explicit ZaveStaffCanvas(QQuickItem* parent = nullptr);
    ZaveGrooveStaffModel* model() const { return m_model; }
    void setModel(ZaveGrooveStaffModel* model);
    void paint(QPainter* painter) override;

signals:
    void changed();

private:
    ZaveGrooveStaffModel* m_model = nullptr;
    int m_bar = 0;
    int m_lower = 0;
    int m_upper = 0;
};
